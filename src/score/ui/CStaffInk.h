#pragma once

#include "score/StaffLayout.h"

#include <QImage>
#include <QRectF>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QPainter;

namespace harkwell {

// The staff's artwork put on paper: clefs, lines, chords with their signs,
// heads, stems, flags, dots and ledger lines, and rests, each at the place a
// StaffLayout gives it. Every window that shows a staff draws with it, so
// the bar being written and the whole tune look alike.
class CStaffInk {
public:
    // One note of a chord: its pitch and colour (0x00BBGGRR).
    struct Head {
        int pitch;
        std::uint32_t colour;
    };

    // Both clefs, their left edge at `x`; a clef whose staff is off the range sits out of sight.
    void PaintClefs(QPainter& painter, const StaffLayout& layout, double x);
    // The ten staff lines from x0 to x1.
    void PaintLines(QPainter& painter, const StaffLayout& layout, double x0, double x1);
    // The notes that start together with one value, on one stem; `left` is the
    // left edge of the chord's column of heads. The signs drawn go into `signs`.
    void PaintChord(QPainter& painter, const StaffLayout& layout, double left, std::int32_t time,
                    const std::vector<Head>& heads, int type, SignsInForce& signs);
    // A rest of the type code, its glyph's left edge at `x`; dotted types with a dot.
    void PaintRest(QPainter& painter, const StaffLayout& layout, double x, int type, std::uint32_t colour);
    // Draws a glyph of the staff's artwork into a rectangle, in a colour.
    void DrawGlyph(QPainter& painter, const std::string& name, const QRectF& target, std::uint32_t colour);
    // Glyphs are kept scaled to their whole-pixel sizes and put on whole
    // pixels: a page of many staves draws far quicker, a shade less finely.
    void KeepScaledGlyphs() { keepScaled_ = true; }

private:
    const QImage& Tinted(const std::string& name, std::uint32_t colour);

    // Glyphs by name, and as tinted for a colour.
    std::map<std::string, QImage> glyphs_;
    std::map<std::pair<std::string, std::uint32_t>, QImage> tinted_;
    bool keepScaled_ = false;
    struct ScaledKey {
        std::string name;
        std::uint32_t colour;
        int width;
        int height;
        friend auto operator<=>(const ScaledKey&, const ScaledKey&) = default;
    };
    std::map<ScaledKey, QImage> scaled_;
};

}  // namespace harkwell
