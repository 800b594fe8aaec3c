#pragma once

#include "transcription/Transcription.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace harkwell {

// One measure of the exported score, on the tune's own bar lines.
struct Measure {
    int number = 1;                // counted from 1, the same in every export
    std::int64_t start = 0;        // tune frame of its first sixteenth
    std::int64_t frames = 0;       // its length in frames
    std::size_t separator = 0;     // the separator that governs it
    int sixteenths = 16;           // its length in sixteenths
    int numerator = 4;             // its time signature as written
    int denominator = 4;
    int beatSixteenths = 4;        // the beats that long notes are tied across
    bool partial = false;          // cut short by the next separator
    double sixteenthFrames = 0;    // frames of each sixteenth ...
    int tailFrom = 16;             // ... before this position; a partial measure's
    double tailSixteenthFrames = 0;  // last sixteenth may be longer or shorter
    const WrittenBar* bar = nullptr;  // the written bar that begins here, if any

    // The tune frame at which the position (0..sixteenths) falls.
    double FrameOf(int position) const;
    // True when the last sixteenth is cut or stretched, so it has a tempo of its own.
    bool HasOwnTail() const { return tailFrom < sixteenths && tailSixteenthFrames != sixteenthFrames; }
    // Quarter notes per minute of the sixteenths from `position` on, at the tune's rate.
    double QuarterTempo(int position, std::uint32_t sampleRate) const;
};

// Every measure of the tune from frame 0 to its end, as the separators draw
// the bar lines: a full bar of the separator, or the part of one that the
// next separator cuts off. A cut measure holds the whole sixteenths that fit
// (at least one); its last sixteenth takes up the frames left over, so that
// every position falls on its frame. A tune of unknown length ends with its
// last written bar.
struct MeasurePlan {
    std::vector<Measure> measures;
    std::vector<std::uint32_t> strayBars;  // starts of written bars that begin on no bar line
};

// nullopt with `cause` when the work has no measure or more than kMaxMeasures.
inline constexpr std::size_t kMaxMeasures = 100000;
std::optional<MeasurePlan> PlanMeasures(const Transcription& work, std::string& cause);

// A note, chord or rest of one staff, as the score writes it.
struct StaffEvent {
    int pos = 0;
    int len = 0;
    std::vector<int> keys;    // empty: a rest
    bool tiedFromBefore = false;
    bool tiedToNext = false;
};

// The lengths in sixteenths that one symbol writes (dotted and double dotted
// included); rests are not double dotted.
bool IsSingleNoteLength(int sixteenths);
bool IsSingleRestLength(int sixteenths);

// A measure's notes and rests as written on a staff: notes keep only the keys
// for which `onStaff` is true, free positions become rests, and every note or
// rest that one symbol cannot write, or that crosses a beat where engravers
// tie (in 4/4 the middle of the bar too, unless it starts the bar), is split
// into tied pieces. A cut measure's last sixteenth is a piece of its own when
// its tempo differs.
std::vector<StaffEvent> StaffEvents(const Measure& measure, const std::function<bool(int)>& onStaff);

// The pieces a stretch of `len` sixteenths from `pos` is written in.
std::vector<std::pair<int, int>> SplitForNotation(const Measure& measure, int pos, int len, bool rest);

}  // namespace harkwell
