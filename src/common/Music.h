#pragma once

#include "common/MessageSink.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace harkwell {

inline constexpr int kNoteCount = 128;
// Concert pitch: the frequency of A4, note 69.
inline constexpr double kStandardA4Hz = 440.0;
using NoteFrequencyTable = std::array<double, kNoteCount>;

// Beats per minute of a tempo in microseconds per quarter note. A tempo below
// 1000 microseconds reports "General Error" and gives 0.
int TempoToBpm(MessageSink& sink, std::int32_t microsecondsPerQuarter);

// "C", "C#", ... "B" for a MIDI note number (its pitch class).
std::string_view NoteName(int note);

// The frequency half a semitone between two neighbouring notes (their geometric mean).
double NoteBoundary(double f1, double f2);

// The concert pitch notes are read against: `a4Hz` when it is a frequency
// (finite, above 0), else the standard 440 Hz.
double ConcertPitchOrStandard(double a4Hz);

// The frequency of a note, fractions of a semitone allowed, at a concert pitch.
double NoteHz(double note, double a4Hz = kStandardA4Hz);

// Equal temperament, `a4Hz` at note 69.
void FillNoteFrequencyTable(NoteFrequencyTable& table, double a4Hz = kStandardA4Hz);

// numerator * 256 + denominator.
constexpr int PackTimeSignature(int numerator, int denominator) { return numerator * 256 + denominator; }

// The four data bytes of a time-signature meta-event: numerator, denominator as
// a power of two, 18 clocks per click, 8 thirty-seconds per quarter. Callers
// refuse denominators below 2.
void PackTimeSignatureMeta(int packed, std::uint8_t out[4], int& length);

}  // namespace harkwell
