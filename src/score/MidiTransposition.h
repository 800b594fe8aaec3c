#pragma once

#include <cstdint>

namespace harkwell {

// A move of heard pitch carried by MIDI: whole semitones added to each note,
// and the rest (at most half a semitone either way) as a pitch bend over the
// General MIDI bend range of two semitones each way.
struct MidiTransposition {
    static constexpr int kCentreBend = 8192;
    static constexpr double kBendRangeSemitones = 2.0;

    int semitones = 0;
    int bend = kCentreBend;  // 0..16383

    // The transposition by `semitones`, cents included (+3.25: three
    // semitones and 25 cents up). Not-a-number moves nothing.
    static MidiTransposition Of(double semitones);

    // The note moved, kept within 0..127.
    int Note(int note) const;
    // The pitch-bend message's two data bytes: the low seven bits, then the high.
    std::uint8_t BendLow() const { return static_cast<std::uint8_t>(bend & 0x7F); }
    std::uint8_t BendHigh() const { return static_cast<std::uint8_t>((bend >> 7) & 0x7F); }
    bool MovesNothing() const { return semitones == 0 && bend == kCentreBend; }
};

}  // namespace harkwell
