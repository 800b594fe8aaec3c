#pragma once

#include "transcription/TuneMeasures.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace harkwell {

// The sizes of the score window's page, in pixels.
struct ScorePageSizes {
    int width = 860;              // of the page
    int margin = 10;              // left and right of the systems
    int clefWidth = 44;           // the clefs at the start of every system
    int signatureWidth = 22;      // a time signature before a bar's notes
    int barPadding = 12;          // between a bar line and the bar's first head
    double sixteenthWidth = 11;   // a sixteenth's natural width
    int minimumBarWidth = 60;     // the notes of a short bar
    int headroom = 30;            // above a staff: bar numbers and tempo marks
    int staffHeight = 112;        // the grand staff
    int systemGap = 14;           // below a staff
};

// A bar on the page.
struct PlacedBar {
    std::size_t measure = 0;    // its index in the plan
    int number = 1;
    std::size_t system = 0;
    double left = 0;            // its bar line
    double width = 0;           // to the next bar line
    double notesLeft = 0;       // where its first sixteenth's heads stand
    double notesWidth = 0;      // the sixteenths take this much, evenly
    int sixteenths = 16;
    bool showsSignature = false;  // its time signature is written before it
    int numerator = 4;
    int denominator = 4;
    std::optional<int> tempo;   // quarters a minute, written above it where it changes
    bool written = false;       // it holds a written bar

    // Where the heads of a position (0..sixteenths) stand.
    double PositionX(int position) const { return notesLeft + notesWidth * position / sixteenths; }
};

// A line of bars across the page.
struct PlacedSystem {
    int top = 0;          // of its headroom
    int staffTop = 0;     // of its grand staff
    std::size_t firstBar = 0;
    std::size_t endBar = 0;  // one past its last bar
};

// Which bar goes where on the page: the tune's measures in order, on systems
// that each begin with the clefs. A bar is as wide as its sixteenths want
// (never narrower than the minimum), with room for a time signature where one
// is written; bars go on a system while they fit, and every system but the
// last is stretched to the page's width. The time signature is written on
// the first bar and where it changes, the tempo likewise.
class ScoreLayout {
public:
    ScoreLayout(const MeasurePlan& plan, std::uint32_t sampleRate, ScorePageSizes sizes = {});

    const std::vector<PlacedBar>& Bars() const { return bars_; }
    const std::vector<PlacedSystem>& Systems() const { return systems_; }
    const ScorePageSizes& Sizes() const { return sizes_; }
    int Height() const { return height_; }

    // The bar under a point of the page (its staff or its headroom), or none.
    std::optional<std::size_t> BarAt(double x, double y) const;
    // The systems that the band top..bottom of the page crosses: first and one past the last.
    std::pair<std::size_t, std::size_t> SystemsIn(double top, double bottom) const;

private:
    ScorePageSizes sizes_;
    std::vector<PlacedBar> bars_;
    std::vector<PlacedSystem> systems_;
    int height_ = 0;
};

}  // namespace harkwell
