/*
 * Turns a move in semitones into whole semitones for notes and a pitch bend for the fraction,
 * clamping notes to 0..127 and the bend to 0..16383.
 */
#include "score/MidiTransposition.h"

#include <algorithm>
#include <cmath>

namespace harkwell {

MidiTransposition MidiTransposition::Of(double semitones)
{
    MidiTransposition moved;
    if (!std::isfinite(semitones)) return moved;
    const double whole = std::round(std::clamp(semitones, -127.0, 127.0));
    const double rest = std::clamp(semitones, -127.0, 127.0) - whole;
    moved.semitones = static_cast<int>(whole);
    // For 3.25: whole 3, rest 0.25, bend 8192 + 1024 = 9216.
    const long bend = kCentreBend + std::lround(rest / kBendRangeSemitones * kCentreBend);
    moved.bend = static_cast<int>(std::clamp(bend, 0L, 16383L));
    return moved;
}

int MidiTransposition::Note(int note) const
{
    return std::clamp(note + semitones, 0, 127);
}

}  // namespace harkwell
