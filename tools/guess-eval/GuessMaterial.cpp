/*
 * Builds and checks test sounds for note guessing. GuessMaterial renders notes through a
 * SoundFont, all struck at one onset and released together. InharmonicTone synthesises decaying
 * tones with partials stretched by a stiffness factor, on the same timing. Both produce TestPiece
 * samples peak-levelled to half of full scale. The remaining functions move pieces through 16-bit
 * mono WAV files, give the analysis window after the onset, draw random three-note chords in a
 * range, and test a NoteGuess against the notes played.
 */
#include "GuessMaterial.h"

#include "audio/WaveData.h"
#include "audio/WaveFileWriter.h"
#include "common/StderrMessageSink.h"
#include "platform/FluidSynthRenderer.h"
#include "score/GeneralMidi.h"
#include "score/MidiOutPort.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>

namespace harkwell {

namespace {

constexpr int kVelocity = 100;
// Half of 16-bit full scale.
constexpr double kLevel = 0.5 * 32767.0;

std::vector<std::int16_t> Levelled(const std::vector<double>& sound)
{
    double peak = 0.0;
    for (double x : sound) peak = std::max(peak, std::abs(x));
    std::vector<std::int16_t> samples(sound.size(), 0);
    // Peak-normalises: with a peak of 0.2, a sample of 0.1 becomes lround(8191.75) = 8192; an
    // all-zero sound stays zero.
    if (peak > 0.0)
        for (std::size_t i = 0; i < sound.size(); ++i)
            samples[i] = static_cast<std::int16_t>(std::lround(sound[i] / peak * kLevel));
    return samples;
}

}  // namespace

TuneSamples TestPiece::Tune() const
{
    // The samples as raw bytes, described as mono, 16 bits, at the piece's rate.
    return {reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * sizeof(std::int16_t),
            static_cast<std::int32_t>(sampleRate), 1, 16};
}

bool WritePiece(const TestPiece& piece, const std::string& path)
{
    StderrMessageSink sink;
    WaveFileWriter writer(sink);
    if (writer.Open(path, piece.sampleRate, 16, 1) != WaveFileStatus::Done) return false;
    // The write result is kept so Close runs even when the write failed; the result is true only
    // when both succeed.
    const bool written = writer.Write(reinterpret_cast<const std::uint8_t*>(piece.samples.data()),
                                      piece.samples.size() * sizeof(std::int16_t)) == WaveWriteResult::Appended;
    return writer.Close() == WaveFileStatus::Done && written;
}

bool ReadPiece(const std::string& path, TestPiece& piece)
{
    StderrMessageSink sink;
    const std::optional<WaveData> tune = WaveData::LoadMono(path, sink);
    // Only 16-bit files are accepted; on failure the piece is left unchanged.
    if (!tune || tune->Format().bitsPerSample != 16) return false;
    const auto bytes = tune->Samples();
    piece.samples.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < piece.samples.size(); ++i)
        piece.samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    piece.sampleRate = tune->Format().samplesPerSec;
    return true;
}

GuessMaterial::GuessMaterial(std::string soundFont, std::uint32_t sampleRate)
    : renderer_(std::make_unique<FluidSynthRenderer>(std::move(soundFont))), sampleRate_(sampleRate)
{
}

GuessMaterial::~GuessMaterial() = default;

bool GuessMaterial::Render(int program, std::span<const int> notes, TestPiece& piece)
{
    // Seconds to frames, truncated.
    const auto at = [this](double seconds) { return static_cast<std::uint32_t>(seconds * sampleRate_); };
    std::vector<TimedMidiMessage> messages{{0, PackShortMessage(kProgramChangeStatus, program, 0)}};
    // Every note starts at kOnsetSeconds and all are released together at kHeldSeconds.
    for (int note : notes) messages.push_back({at(kOnsetSeconds), PackShortMessage(kNoteOnStatus, note, kVelocity)});
    for (int note : notes) messages.push_back({at(kHeldSeconds), PackShortMessage(kNoteOffStatus, note, 0)});
    std::vector<float> stereo;
    if (!renderer_->Render(messages, sampleRate_, at(kLengthSeconds), stereo)) return false;
    std::vector<double> left(stereo.size() / 2);
    // Only the left channel is kept.
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
    piece.samples = Levelled(left);
    piece.sampleRate = sampleRate_;
    return true;
}

TestPiece InharmonicTone(std::span<const int> notes, double stiffness, std::uint32_t sampleRate, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> colour(0.3, 1.0);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * std::numbers::pi);
    const auto frames = static_cast<std::size_t>(GuessMaterial::kLengthSeconds * sampleRate);
    const auto onset = static_cast<std::size_t>(GuessMaterial::kOnsetSeconds * sampleRate);
    std::vector<double> sound(frames, 0.0);
    const double nyquist = 0.45 * sampleRate;
    for (int note : notes) {
        // Equal temperament from A4: note 69 is 440 Hz and note 81 is 880 Hz.
        const double f0 = 440.0 * std::exp2((note - 69) / 12.0);
        for (int m = 1; m <= 40; ++m) {
            // Partial m is raised by sqrt(1 + stiffness·m²): with stiffness 0.0004 the tenth lies
            // near 10.2 f0. Since f only grows with m, the first partial above 0.45 of the rate
            // ends the loop.
            const double f = m * f0 * std::sqrt(1.0 + stiffness * m * m);
            if (f > nyquist) break;
            // A random brightness from 0.3 to 1, divided by m so higher partials are weaker; the
            // seeded generator makes the same arguments give the same tone.
            const double amplitude = colour(random) / m;
            const double decay = 1.5 + 0.4 * m;  // upper partials die away sooner
            const double start = phase(random);
            for (std::size_t i = onset; i < frames; ++i) {
                // Silence before the onset; each partial starts there with a random phase.
                const double t = double(i - onset) / sampleRate;
                sound[i] += amplitude * std::exp(-decay * t) * std::sin(2.0 * std::numbers::pi * f * t + start);
            }
        }
    }
    return {Levelled(sound), sampleRate};
}

AnalysisRange HeldRange(const TestPiece& piece, double seconds)
{
    // Runs from the onset for `seconds`: 0.2 s at 44100 Hz spans 8820 frames.
    const auto onset = static_cast<std::int64_t>(GuessMaterial::kOnsetSeconds * piece.sampleRate);
    return {0, onset, onset + static_cast<std::int64_t>(seconds * piece.sampleRate)};
}

std::vector<std::array<int, 3>> ThreeNoteChords(std::size_t count, std::uint32_t seed, int lowest, int highest)
{
    // Each shape lists semitones above the root.
    static constexpr std::array<std::array<int, 3>, 12> kShapes{{
        {0, 4, 7}, {0, 3, 7}, {0, 3, 8}, {0, 4, 9}, {0, 5, 9}, {0, 5, 8},
        {0, 7, 16}, {0, 7, 15}, {0, 5, 7}, {0, 3, 6}, {0, 4, 10}, {0, 2, 7},
    }};
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> shape(0, kShapes.size() - 1);
    std::vector<std::array<int, 3>> chords;
    while (chords.size() < count) {
        const std::array<int, 3>& s = kShapes[shape(random)];
        // A shape whose top note cannot fit is skipped; otherwise the root is drawn so the top
        // stays at or below highest. For 48 to 72 with {0, 7, 16}, roots run from 48 to 56.
        if (highest - s[2] < lowest) continue;
        const int root = std::uniform_int_distribution<int>(lowest, highest - s[2])(random);
        chords.push_back({root + s[0], root + s[1], root + s[2]});
    }
    return chords;
}

bool FirstGuessIs(const NoteGuess& guess, int note)
{
    // False for an empty guess.
    return !guess.notes.empty() && guess.notes.front().note == note;
}

bool AllAmongFirstGuesses(const NoteGuess& guess, std::span<const int> notes)
{
    // Every wanted note must appear among the first n guesses, where n is the number wanted, or
    // all guesses if there are fewer. Three distinct notes must therefore fill the first three
    // guesses, and an empty list always passes.
    const std::size_t first = std::min(guess.notes.size(), notes.size());
    return std::all_of(notes.begin(), notes.end(), [&](int note) {
        return std::any_of(guess.notes.begin(), guess.notes.begin() + static_cast<std::ptrdiff_t>(first),
                           [note](const NoteSalience& n) { return n.note == note; });
    });
}

}  // namespace harkwell
