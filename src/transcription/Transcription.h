#pragma once

#include "areas/SeparatorTable.h"
#include "audio/ListeningSettings.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harkwell {

// The version of the tune's work file that this program writes and reads.
inline constexpr int kWorkFileVersion = 1;

// Every object of the work file keeps the members this program does not know
// in `unknown` (null when there are none), so that a read-modify-write hands
// them on unchanged.

// A note or chord of a written bar: `pos` and `len` in sixteenths within the
// bar, `keys` MIDI note numbers 0..127 sounding together. Positions that no
// note covers are rests.
struct WrittenNote {
    int pos = 0;
    int len = 1;
    std::vector<int> keys;
    nlohmann::ordered_json unknown;

    friend bool operator==(const WrittenNote&, const WrittenNote&) = default;
};

// A written bar: `start` is the tune frame where the bar begins, the notes in
// the order of their positions and never overlapping.
struct WrittenBar {
    std::uint32_t start = 0;
    std::vector<WrittenNote> notes;
    nlohmann::ordered_json unknown;

    friend bool operator==(const WrittenBar&, const WrittenBar&) = default;
};

// A separator: from `start` on, bars of time signature `time` (an index into
// kTimeSignatureTable) whose base note `base` (an index into kNoteValueTable)
// lasts `baseLength` frames.
struct WorkSeparator {
    std::uint32_t start = 0;
    int time = 0;
    int base = 1;
    std::int32_t baseLength = kDefaultBaseLength;
    nlohmann::ordered_json unknown;

    friend bool operator==(const WorkSeparator&, const WorkSeparator&) = default;
};

// The area a copied-down area or an analysed piece belongs to, by its frames.
struct AreaOwner {
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    friend bool operator==(const AreaOwner&, const AreaOwner&) = default;
};

// An area of one of the three lists, its name whole.
struct WorkArea {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t colour = 0;  // 0x00BBGGRR, as the waveform paints it
    std::string name;          // UTF-8, any length
    std::optional<AreaOwner> owner;  // lists 1 and 2: the area of the list before it holds this one
    nlohmann::ordered_json unknown;

    friend bool operator==(const WorkArea&, const WorkArea&) = default;
};

// The area lists: 0 the tune's areas, 1 the copied-down areas, 2 the analysed pieces.
inline constexpr std::size_t kWorkAreaLists = 3;
inline constexpr std::array<std::string_view, kWorkAreaLists> kWorkAreaListNames{"tune", "copied", "pieces"};

// How the tune is heard (Play Setting): loop, gap, engine, transpose and
// the recording's A4. Its speed is not kept here but in the work's `speed`,
// and stays at its default.
struct WorkListening {
    // Provided, not defaulted: GCC 12 at -O3 takes the zeroing of a value-
    // initialised work for an unfinished JSON value and warns.
    WorkListening() {}

    ListeningSettings settings;
    // The file's values that were of no use and fell back to their defaults,
    // each as "member: value"; never written.
    std::vector<std::string> fallbacks;
    nlohmann::ordered_json unknown;

    friend bool operator==(const WorkListening& a, const WorkListening& b)
    {
        return a.settings == b.settings && a.unknown == b.unknown;
    }
};

// Everything kept of one tune's work.
struct Transcription {
    std::string tunePath;              // whole, UTF-8, any length
    std::uint32_t sampleRate = 44100;  // of the tune as loaded
    std::uint64_t frames = 0;          // of the tune as loaded; 0 when not known
    std::string contentKey;            // TuneContentKey of the tune file
    double speed = 1.0;                // the play speed
    WorkListening listening;
    int instrument = 0;                // General MIDI program 0..127
    std::vector<WorkSeparator> separators{WorkSeparator{}};
    std::vector<WrittenBar> bars;  // in the order of their starts, no two at one frame
    std::array<std::vector<WorkArea>, kWorkAreaLists> areas;
    nlohmann::ordered_json unknown;

    friend bool operator==(const Transcription&, const Transcription&) = default;

    // The written bar that begins at the frame, or null.
    const WrittenBar* BarAt(std::uint32_t start) const;
    // Puts the bar in, in the place of one with the same start.
    void KeepBar(WrittenBar bar);
};

// Names in the work file: "4/4", "3/4", "2/4", "6/8"; "eighth", "quarter", "half", "whole".
std::string_view TimeSignatureName(int time);
std::optional<int> TimeSignatureFromName(std::string_view name);
std::string_view BaseNoteName(int base);
std::optional<int> BaseNoteFromName(std::string_view name);

// The bar's shape under a time signature: sixteenths in a bar, sixteenths in
// a beat (6/8 counts two dotted quarters), the signature's numerator and
// denominator.
int SixteenthsPerBar(int time);
int SixteenthsPerBeat(int time);
int TimeNumerator(int time);
int TimeDenominator(int time);

// Frames of one bar of the separator, as the bar lines of the tune are drawn
// (SeparatorTable::BarLength): the quarter-note length, truncated, times the beats.
std::int64_t BarFrames(const WorkSeparator& separator);

// The separators to and from the table that the windows edit.
std::vector<WorkSeparator> SeparatorsFromTable(const SeparatorTable& table);
// Separators past the table's capacity are dropped.
SeparatorTable SeparatorsToTable(const std::vector<WorkSeparator>& separators);

}  // namespace harkwell
