/*
 * Writes short random pieces for instrument families and turns them into MIDI files and rendered
 * sound. WriteBars draws the program, tempo, key and notes from one generator, building a melody,
 * chords, or a bass with a melody above it. Events turns the notes into MIDI messages timed in
 * sixteenths; MidiFile writes these as a one-track file, and BarRenderer::Render plays them
 * through a SoundFont into levelled mono samples. BarFirst and BarFrames use the same
 * sixteenth-to-frame mapping as the rendering, so callers can find any bar in the sound.
 */
#include "BarMaterial.h"

#include "platform/FluidSynthRenderer.h"
#include "score/GeneralMidi.h"
#include "score/MidiOutPort.h"
#include "score/MidiTransposition.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace harkwell {

namespace {

// Semitones above the tonic for the seven degrees of a major scale.
constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
// MIDI pitch-bend status on channel 0.
constexpr int kPitchBendStatus = 0xE0;

// The notes of a major key within a range, low to high.
std::vector<int> ScaleNotes(int tonic, int low, int high)
{
    std::vector<int> notes;
    for (int n = low; n <= high; ++n)
        if (std::find(kMajor.begin(), kMajor.end(), ((n - tonic) % 12 + 12) % 12) != kMajor.end()) notes.push_back(n);
    return notes;
}

// Inclusive at both ends.
int Pick(std::mt19937& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

// One beat's rhythm, in sixteenths: eighths and sixteenths mostly.
std::vector<int> BeatCell(std::mt19937& random)
{
    // Each cell fills exactly four sixteenths, so a melody of n beats lasts 4n sixteenths; {2, 2}
    // appears twice, which doubles its chance.
    static const std::vector<std::vector<int>> kCells{{2, 2}, {2, 2}, {2, 1, 1}, {1, 1, 2}, {1, 1, 1, 1}, {3, 1}, {4}, {1, 2, 1}};
    return kCells[static_cast<std::size_t>(Pick(random, 0, static_cast<int>(kCells.size()) - 1))];
}

// A melody over `bars` bars: a walk through the scale, now and then a leap.
void WriteMelody(std::vector<ComposedNote>& notes, std::mt19937& random, const std::vector<int>& scale, int bars, int beatsPerBar)
{
    // Starts in the middle half of the scale list, such as indices 4 to 12 of 16 notes.
    int at = Pick(random, static_cast<int>(scale.size()) / 4, 3 * static_cast<int>(scale.size()) / 4);
    int time = 0;
    for (int beat = 0; beat < bars * beatsPerBar; ++beat) {
        for (int length : BeatCell(random)) {
            // One step in ten is a leap of up to five scale notes; the rest move up to two, and
            // the clamp holds the walk at the ends of the range.
            const int step = Pick(random, 0, 9) == 0 ? Pick(random, -5, 5) : Pick(random, -2, 2);
            at = std::clamp(at + step, 0, static_cast<int>(scale.size()) - 1);
            notes.push_back({time, length, scale[static_cast<std::size_t>(at)], Pick(random, 80, 110)});
            time += length;
        }
    }
}

// Triads of the key on each beat, or on every other beat, voiced within the range.
void WriteChords(std::vector<ComposedNote>& notes, std::mt19937& random, const std::vector<int>& scale, int bars, int beatsPerBar)
{
    // Roots stop five notes below the top, so root + 4, the triad's highest note, stays inside the
    // list.
    const int span = scale.size() > 5 ? static_cast<int>(scale.size()) - 5 : 0;
    int time = 0;
    while (time < bars * beatsPerBar * 4) {
        // A half note one time in three, else a quarter, in sixteenths; all three notes of a chord
        // share its start, length and velocity.
        const int length = Pick(random, 0, 2) == 0 ? 8 : 4;
        const int root = Pick(random, 0, span);
        const int velocity = Pick(random, 80, 105);
        // Scale-list degrees 0, 2 and 4 stack thirds within the key.
        for (int degree : {0, 2, 4}) notes.push_back({time, length, scale[static_cast<std::size_t>(root + degree)], velocity});
        time += length;
    }
}

// A bass line of quarters and halves.
void WriteBass(std::vector<ComposedNote>& notes, std::mt19937& random, const std::vector<int>& scale, int bars, int beatsPerBar)
{
    int time = 0;
    while (time < bars * beatsPerBar * 4) {
        // The same lengths as the chords; each bass note is drawn from anywhere in the range, not
        // walked.
        const int length = Pick(random, 0, 2) == 0 ? 8 : 4;
        notes.push_back({time, length, scale[static_cast<std::size_t>(Pick(random, 0, static_cast<int>(scale.size()) - 1))],
                         Pick(random, 85, 110)});
        time += length;
    }
}

// MIDI variable-length quantity: seven bits a byte, most significant group first, high bit set on
// all but the last. 200 gives 0x81 0x48, and 0 gives a single 0x00 because the loop runs once.
void PutVariableLength(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    std::array<std::uint8_t, 5> groups{};
    int count = 0;
    do {
        groups[static_cast<std::size_t>(count++)] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count-- > 0) bytes.push_back(static_cast<std::uint8_t>(groups[static_cast<std::size_t>(count)] | (count > 0 ? 0x80 : 0)));
}

// Writes the low `size` bytes, most significant first: 500000 with size 3 gives 0x07 0xA1 0x20.
void PutBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size)
{
    for (int i = size - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A note's on and off, in sixteenths from the first bar's start; the off a
// little before the next start, as a player lifts a finger.
struct Event {
    // Sixteenths from the first bar's start; fractional for note-offs.
    double time;
    // MidiFile reads the status from the low byte and the data bytes from the next two.
    std::uint32_t packed;
};

std::vector<Event> Events(const ComposedBars& bars)
{
    // Program change and bend are added first at time 0; the stable sort keeps them ahead of any
    // note-on at 0.
    std::vector<Event> events{{0.0, PackShortMessage(kProgramChangeStatus, bars.program, 0)}};
    if (bars.detuneCents != 0.0) {
        // Cents to semitones for MidiTransposition: 50 cents becomes 0.5.
        const MidiTransposition bend = MidiTransposition::Of(bars.detuneCents / 100.0);
        events.push_back({0.0, PackShortMessage(kPitchBendStatus, bend.BendLow(), bend.BendHigh())});
    }
    for (const ComposedNote& n : bars.notes) {
        events.push_back({double(n.start), PackShortMessage(kNoteOnStatus, n.note, n.velocity)});
        // Off at 92% of the length, so a note repeated at the same pitch is released before it is
        // struck again; a one-sixteenth note ends at 0.92.
        events.push_back({n.start + 0.92 * n.length, PackShortMessage(kNoteOffStatus, n.note, 0)});
    }
    // Stable, so events at equal times keep the order they were added in.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    return events;
}

}  // namespace

const char* TextureName(Texture texture)
{
    switch (texture) {
    case Texture::Melody: return "melody";
    case Texture::Chords: return "chords";
    case Texture::TwoVoices: return "two voices";
    }
    // Reached only for a value outside the enum.
    return "";
}

std::vector<DraftNote> ComposedBars::StartsIn(int bar) const
{
    std::vector<DraftNote> starts;
    // Bar 1 with 16 sixteenths takes starts 16 to 31 and reports them as 0 to 15.
    const int from = bar * sixteenthsPerBar;
    for (const ComposedNote& n : notes)
        if (n.start >= from && n.start < from + sixteenthsPerBar) starts.push_back({n.start - from, n.length, n.note});
    // Sorted by position, then pitch, so a chord's notes come low to high.
    std::sort(starts.begin(), starts.end(), [](const DraftNote& a, const DraftNote& b) {
        return a.position != b.position ? a.position < b.position : a.note < b.note;
    });
    return starts;
}

std::vector<std::uint8_t> ComposedBars::MidiFile() const
{
    // Ticks per quarter note, so a sixteenth is 120 ticks.
    constexpr std::uint32_t kDivision = 480;
    std::vector<std::uint8_t> track;
    // Microseconds per quarter for the tempo meta event: 120 bpm gives 500000.
    const auto tempo = static_cast<std::uint32_t>(60000000.0 / bpm);
    track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03});
    PutBigEndian(track, tempo, 3);
    std::uint32_t last = 0;
    for (const Event& e : Events(*this)) {
        // Sixteenths to ticks, rounded: an off at 0.92 sixteenths lands at tick 110; each delta is
        // measured from the previous event in sorted order.
        const auto tick = static_cast<std::uint32_t>(std::lround(e.time * kDivision / 4));
        PutVariableLength(track, tick - last);
        last = tick;
        const int status = static_cast<int>(e.packed & 0xFF);
        track.push_back(static_cast<std::uint8_t>(status));
        track.push_back(static_cast<std::uint8_t>((e.packed >> 8) & 0x7F));
        // A program change has one data byte; the other messages here have two.
        if ((status & 0xF0) != kProgramChangeStatus) track.push_back(static_cast<std::uint8_t>((e.packed >> 16) & 0x7F));
    }
    // End-of-track meta event at delta 0.
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    // Header chunk: length 6, format 0, one track, then the division.
    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    PutBigEndian(file, kDivision, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    // The track chunk's length counts the event bytes that follow it.
    PutBigEndian(file, static_cast<std::uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

const std::vector<Family>& Families()
{
    // Each entry gives the name, the programs, the melody, chord and bass ranges as MIDI note
    // numbers, and the textures.
    static const std::vector<Family> kFamilies{
        {"piano", {0}, 60, 88, 48, 76, 36, 55, {Texture::Melody, Texture::Chords, Texture::TwoVoices}},
        {"guitar", {24, 25}, 52, 79, 40, 71, 40, 52, {Texture::Melody, Texture::Chords, Texture::TwoVoices}},
        {"bass", {32, 33}, 28, 55, 28, 55, 28, 55, {Texture::Melody}},
        {"strings", {48}, 55, 84, 48, 79, 36, 55, {Texture::Melody, Texture::Chords, Texture::TwoVoices}},
        {"brass", {56, 61}, 55, 82, 48, 74, 36, 53, {Texture::Melody, Texture::Chords}},
        {"flute", {73}, 60, 93, 60, 93, 60, 93, {Texture::Melody}},
        {"electric piano", {4}, 60, 88, 48, 76, 36, 55, {Texture::Melody, Texture::Chords, Texture::TwoVoices}},
    };
    return kFamilies;
}

ComposedBars WriteBars(const Family& family, Texture texture, std::mt19937& random)
{
    ComposedBars bars;
    // The order of draws (program, tempo, tonic, then notes) fixes which piece a seed gives;
    // adding or removing a draw changes every later piece from the same generator.
    bars.program = family.programs[static_cast<std::size_t>(Pick(random, 0, static_cast<int>(family.programs.size()) - 1))];
    bars.bpm = Pick(random, 70, 140);
    const int tonic = Pick(random, 0, 11);
    constexpr int kBars = 3;
    // Four beats at the default 16 sixteenths a bar.
    const int beats = bars.sixteenthsPerBar / 4;
    switch (texture) {
    case Texture::Melody:
        WriteMelody(bars.notes, random, ScaleNotes(tonic, family.melodyLow, family.melodyHigh), kBars, beats);
        break;
    case Texture::Chords:
        WriteChords(bars.notes, random, ScaleNotes(tonic, family.chordLow, family.chordHigh), kBars, beats);
        break;
    case Texture::TwoVoices:
        WriteBass(bars.notes, random, ScaleNotes(tonic, family.bassLow, family.bassHigh), kBars, beats);
        // The melody's lowest note stays at least five semitones above the top of the bass range.
        WriteMelody(bars.notes, random, ScaleNotes(tonic, std::max(family.melodyLow, family.bassHigh + 5), family.melodyHigh),
                    kBars, beats);
        break;
    }
    return bars;
}

BarRenderer::BarRenderer(std::string soundFont, std::uint32_t sampleRate)
    : renderer_(std::make_unique<FluidSynthRenderer>(std::move(soundFont))), sampleRate_(sampleRate)
{
}

BarRenderer::~BarRenderer() = default;

std::uint32_t BarRenderer::FrameAt(const ComposedBars& bars, double sixteenths) const
{
    // A sixteenth lasts 15/bpm seconds: at 120 bpm, bar 1 (16 sixteenths) starts 0.3 + 2.0 s in,
    // which is frame 101430 at 44100 Hz.
    return static_cast<std::uint32_t>(std::lround((kLeadSeconds + sixteenths * 15.0 / bars.bpm) * sampleRate_));
}

std::int64_t BarRenderer::BarFirst(const ComposedBars& bars, int bar) const
{
    return FrameAt(bars, double(bar * bars.sixteenthsPerBar));
}

std::int64_t BarRenderer::BarFrames(const ComposedBars& bars) const
{
    // Frames in one bar, taken from the first two bars: 88200 at 120 bpm and 44100 Hz.
    return BarFirst(bars, 1) - BarFirst(bars, 0);
}

bool BarRenderer::Render(const ComposedBars& bars, TestPiece& piece)
{
    std::vector<TimedMidiMessage> messages;
    for (const Event& e : Events(bars)) messages.push_back({FrameAt(bars, e.time), e.packed});
    // Three bars in sixteenths; the render runs to their end plus kTailSeconds so the last notes
    // can ring out.
    const double end = 3.0 * bars.sixteenthsPerBar;
    const auto frames = FrameAt(bars, end) + static_cast<std::uint32_t>(kTailSeconds * sampleRate_);
    std::vector<float> stereo;
    if (!renderer_->Render(messages, sampleRate_, frames, stereo)) return false;
    double peak = 0.0;
    for (float x : stereo) peak = std::max(peak, double(std::abs(x)));
    piece.samples.assign(stereo.size() / 2, 0);
    piece.sampleRate = sampleRate_;
    // Left and right are averaged, divided by the stereo peak and set to half of full scale;
    // silent output stays all zeros.
    if (peak > 0.0)
        for (std::size_t i = 0; i < piece.samples.size(); ++i)
            piece.samples[i] = static_cast<std::int16_t>(std::lround((stereo[2 * i] + stereo[2 * i + 1]) / 2.0 / peak * 0.5 * 32767.0));
    return true;
}

}  // namespace harkwell
