#pragma once

#include "GuessMaterial.h"

#include "analysis/BarGuess.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace harkwell {

class FluidSynthRenderer;

// Three bars of music written for one instrument, to measure the bar guess on
// the middle one: the notes as written, and what they sound like.
enum class Texture { Melody, Chords, TwoVoices };
const char* TextureName(Texture texture);

// A written note: its start and length in sixteenths from the first bar's start.
struct ComposedNote {
    int start = 0;
    int length = 1;
    int note = 60;
    int velocity = 96;
};

struct ComposedBars {
    int program = 0;
    double bpm = 120.0;
    int sixteenthsPerBar = 16;
    // The whole piece played this many cents off A4 = 440 Hz, by a pitch bend
    // before the first note (the synth's bend reaches two semitones either way).
    double detuneCents = 0.0;
    std::vector<ComposedNote> notes;

    // The notes that start in bar `bar` (0 for the first), at positions from the bar's start.
    std::vector<DraftNote> StartsIn(int bar) const;
    // The piece as a standard MIDI file: one track, 480 ticks a quarter.
    std::vector<std::uint8_t> MidiFile() const;
};

// An instrument family and the notes it plays: programs to choose from, the
// range of a melody, of chords and of a bass line, and the textures it is
// written in.
struct Family {
    std::string name;
    std::vector<int> programs;
    int melodyLow, melodyHigh;
    int chordLow, chordHigh;
    int bassLow, bassHigh;
    std::vector<Texture> textures;
};
const std::vector<Family>& Families();

// Writes three bars of a texture for the family, at a random tempo from 70 to 140 bpm.
ComposedBars WriteBars(const Family& family, Texture texture, std::mt19937& random);

// The bars as sounded by a SoundFont: mono, levelled to half of full scale,
// the first bar starting after a short silence.
class BarRenderer {
public:
    static constexpr double kLeadSeconds = 0.3;
    static constexpr double kTailSeconds = 1.5;

    BarRenderer(std::string soundFont, std::uint32_t sampleRate);
    ~BarRenderer();

    [[nodiscard]] bool Render(const ComposedBars& bars, TestPiece& piece);
    // Where bar `bar` lies in the rendered piece.
    std::int64_t BarFirst(const ComposedBars& bars, int bar) const;
    std::int64_t BarFrames(const ComposedBars& bars) const;

private:
    std::uint32_t FrameAt(const ComposedBars& bars, double sixteenths) const;

    std::unique_ptr<FluidSynthRenderer> renderer_;
    std::uint32_t sampleRate_;
};

}  // namespace harkwell
