/*
 * Turns a written bar or passage into MIDI in two forms. One is a track of delta-timed events for
 * the MIDI output (BuildBarTrack, BuildPassageTrack). The other is a list of short messages
 * stamped with sample frames (ScheduleBar, SchedulePassage), for mixing beside a wave. Every form
 * uses one channel and full velocity, and opens with the program and, when the transposition is
 * not centred, a pitch bend; tracks also end by putting the bend back at the centre. ScoreTempo
 * and PassageFrom derive tempos from the tune's timing and the play speed, and FrameOfTick
 * converts ticks to frames at 960 ticks per quarter.
 */
#include "app/ScoreSong.h"

#include "score/MidiOutPort.h"

#include <algorithm>
#include <cmath>

namespace harkwell {

namespace {

constexpr std::int32_t kVelocity = 127;
constexpr std::int32_t kChannel = 0;
// Shared by FrameOfTick and PassageFrom's tick mapping, so that ticks convert to frames and back
// consistently.
constexpr double kTicksPerQuarter = 960.0;

// The channel's bend from the start, when the transposition has cents.
void AddStartBend(MidiTrackData& track, const MidiTransposition& transposition)
{
    // A centred transposition needs no bend event.
    if (transposition.bend == MidiTransposition::kCentreBend) return;
    auto event = std::make_unique<MidiEvent>(0);
    event->kind = event_kind::kPitchBend;
    event->channel = kChannel;
    // Played as (status, note, value): the low seven bits first.
    event->note = transposition.BendLow();
    event->value = transposition.BendHigh();
    (void)track.InsertEvent(track.Count() - 1, 1, std::move(event));  // a full table has said so
}

// The track's end, with the bend back at the centre for what plays next.
void EndTrack(MidiTrackData& track, const MidiTransposition& transposition, std::int32_t delta)
{
    if (transposition.bend != MidiTransposition::kCentreBend) {
        auto event = std::make_unique<MidiEvent>(delta);
        event->kind = event_kind::kPitchBend;
        event->channel = kChannel;
        // The centre is split as BendLow and BendHigh split a bend: the low seven bits, then the
        // rest.
        event->note = MidiTransposition::kCentreBend & 0x7F;
        event->value = MidiTransposition::kCentreBend >> 7;
        // When the bend takes the remaining delta, the end follows it at once; if appending fails,
        // the end keeps the delta, so the track's length still holds.
        if (track.AppendEvent(std::move(event))) delta = 0;
    }
    track.AppendEndOfTrack(delta);
}

std::uint32_t PackBend(const MidiTransposition& transposition)
{
    return PackShortMessage(0xE0 | kChannel, transposition.BendLow(), transposition.BendHigh());
}

}  // namespace

std::int32_t ScoreTempo(const SeparatorTable& table, std::int32_t position, std::uint32_t sampleRate,
                        double playSpeed)
{
    // The negated comparison also catches a NaN speed; either bad input yields 500000 µs per
    // quarter.
    if (sampleRate == 0 || !(playSpeed > 0)) return 500000;
    const int k = table.SeparatorAt(position);
    const double quarterSeconds = table.baseLength[static_cast<std::size_t>(k)] / static_cast<double>(sampleRate) *
                                  (1.0 / (table.NoteValueOf(k) * 0.5));
    // For example, a base length of 22050 at 44100 Hz is 0.5 s; with a note value of 2 the factor
    // is 1, giving 500000 µs per quarter, and speed 2 gives 250000. The value is truncated to
    // whole microseconds before the speed divides it.
    const double atSpeed = std::trunc(quarterSeconds * 1000000.0) * (1.0 / playSpeed);
    return static_cast<std::int32_t>(std::trunc(atSpeed));
}

void BuildBarTrack(MidiTrackData& track, const ScoreBar& bar)
{
    track.AppendTempo(bar.microsecondsPerQuarter);
    track.AddProgramChange(kChannel, bar.program);
    AddStartBend(track, bar.transposition);
    std::int32_t delta = 0;
    for (int p = 0; p < bar.grid->BarLength(); ++p) {
        const ScoreGrid::Position& position = bar.grid->At(p);
        const std::int32_t duration = bar.grid->LengthAt(p) * ScoreGrid::kSixteenthTicks;
        // After the first note of a position the delta is 0, so the notes of a chord start
        // together.
        for (int i = 0; i < position.count; ++i) {
            const int entry = position.entries[static_cast<std::size_t>(i)];
            if (entry < 0) break;  // a rest or a hold
            track.AddNote(kChannel, delta, bar.transposition.Note(entry), kVelocity, duration);
            delta = 0;
        }
        // Every position adds one sixteenth, rest or not, so a note's delta counts the sixteenths
        // since the previous note.
        delta += ScoreGrid::kSixteenthTicks;
    }
    // The delta left after the last position places the end at the bar's full length.
    EndTrack(track, bar.transposition, delta);
}

std::uint32_t FrameOfTick(const ScoreBar& bar, std::uint32_t sampleRate, std::uint32_t firstFrame, std::int64_t tick)
{
    // For example, tick 960 at 500000 µs per quarter is 0.5 s, which at 48000 Hz is 24000 frames
    // after firstFrame; the result is clamped into the uint32 range.
    const double seconds = static_cast<double>(tick) * bar.microsecondsPerQuarter / kTicksPerQuarter * 1e-6;
    const double frame = static_cast<double>(firstFrame) + std::round(seconds * sampleRate);
    return static_cast<std::uint32_t>(std::clamp(frame, 0.0, static_cast<double>(UINT32_MAX)));
}

namespace {

// By frame; at one frame the program, then the ends, then the starts.
void OrderMessages(std::vector<TimedMidiMessage>& messages)
{
    const auto rank = [](std::uint32_t packed) {
        const std::uint32_t kind = packed & 0xF0;
        // Releases come before starts, so a key ending where it starts again is released first;
        // the stable sort keeps an early bend ahead of the note-ons of its frame.
        return kind == 0xC0 ? 0 : kind == 0x80 ? 1 : 2;
    };
    std::stable_sort(messages.begin(), messages.end(), [&](const TimedMidiMessage& a, const TimedMidiMessage& b) {
        return a.frame != b.frame ? a.frame < b.frame : rank(a.packed) < rank(b.packed);
    });
}

}  // namespace

std::vector<TimedMidiMessage> ScheduleBar(const ScoreBar& bar, std::uint32_t sampleRate, std::uint32_t firstFrame)
{
    std::vector<TimedMidiMessage> messages;
    // A bar without a grid schedules nothing, not even its program.
    if (bar.grid == nullptr) return messages;
    messages.push_back({firstFrame, PackShortMessage(0xC0 | kChannel, bar.program & 0x7F, 0)});
    if (bar.transposition.bend != MidiTransposition::kCentreBend) messages.push_back({firstFrame, PackBend(bar.transposition)});
    for (int p = 0; p < bar.grid->BarLength(); ++p) {
        const ScoreGrid::Position& position = bar.grid->At(p);
        // Ticks are 64-bit so that a long bar cannot overflow before conversion.
        const std::int64_t on = std::int64_t{p} * ScoreGrid::kSixteenthTicks;
        const std::int64_t off = on + std::int64_t{bar.grid->LengthAt(p)} * ScoreGrid::kSixteenthTicks;
        for (int i = 0; i < position.count; ++i) {
            const int entry = position.entries[static_cast<std::size_t>(i)];
            if (entry < 0) break;  // a rest or a hold
            const int key = bar.transposition.Note(entry);
            messages.push_back({FrameOfTick(bar, sampleRate, firstFrame, on), PackShortMessage(0x90 | kChannel, key, kVelocity)});
            messages.push_back({FrameOfTick(bar, sampleRate, firstFrame, off), PackShortMessage(0x80 | kChannel, key, 0)});
        }
    }
    OrderMessages(messages);
    return messages;
}

ScorePassage PassageFrom(const MeasurePlan& plan, std::size_t first, std::uint32_t sampleRate, double playSpeed,
                         std::int32_t program)
{
    ScorePassage passage;
    // The program is clamped even for the empty passage returned next.
    passage.program = std::clamp(program, 0, 127);
    if (first >= plan.measures.size() || sampleRate == 0 || !(playSpeed > 0)) return passage;
    // A quarter lasts 0.5 s divided by the speed: speed 2 gives 250000 µs.
    passage.microsecondsPerQuarter = static_cast<std::int32_t>(std::trunc(500000.0 / playSpeed));
    const double origin = static_cast<double>(plan.measures[first].start);
    const auto tickOf = [&](double frame) {
        // Counts a quarter as half a second of tune from the first measure's start: 22050 frames
        // past the origin at 44100 Hz is 0.5 s, or 960 ticks. With the tempo above, the passage
        // plays at the tune's time scaled by the speed.
        return std::llround((frame - origin) / sampleRate * 2 * kTicksPerQuarter);
    };
    for (std::size_t m = first; m < plan.measures.size(); ++m) {
        const Measure& measure = plan.measures[m];
        // A measure without a bar adds no notes, yet its time still passes, since ticks come from
        // frames.
        if (measure.bar == nullptr) continue;
        for (const WrittenNote& note : measure.bar->notes) {
            const int end = std::min(note.pos + note.len, measure.sixteenths);
            // Notes are cut at their measure's end; a note that starts outside the measure, or is
            // left empty, is skipped.
            if (note.pos < 0 || note.pos >= end) continue;
            for (const int key : note.keys)
                passage.notes.push_back({std::clamp(key, 0, 127), tickOf(measure.FrameOf(note.pos)),
                                         tickOf(measure.FrameOf(end))});
        }
    }
    // The stable sort keeps the keys of one chord in their written order.
    std::stable_sort(passage.notes.begin(), passage.notes.end(),
                     [](const ScoreNote& a, const ScoreNote& b) { return a.on < b.on; });
    // The end is the latest release of any note, which need not be the last note's.
    for (const ScoreNote& note : passage.notes) passage.endTick = std::max(passage.endTick, note.off);
    return passage;
}

void BuildPassageTrack(MidiTrackData& track, const ScorePassage& passage)
{
    track.AppendTempo(passage.microsecondsPerQuarter);
    track.AddProgramChange(kChannel, passage.program);
    AddStartBend(track, passage.transposition);
    std::int64_t last = 0;
    for (const ScoreNote& note : passage.notes) {
        // Each delta counts from the previous note's start, as in BuildBarTrack; a length of at
        // least one tick keeps every note sounding.
        track.AddNote(kChannel, static_cast<std::int32_t>(note.on - last), passage.transposition.Note(note.key), kVelocity,
                      static_cast<std::int32_t>(std::max<std::int64_t>(note.off - note.on, 1)));
        last = note.on;
    }
    // The end lies at the passage's latest release, never before the last note's start.
    EndTrack(track, passage.transposition, static_cast<std::int32_t>(std::max<std::int64_t>(passage.endTick - last, 0)));
}

std::vector<TimedMidiMessage> SchedulePassage(const ScorePassage& passage, std::uint32_t sampleRate,
                                              std::uint32_t firstFrame)
{
    std::vector<TimedMidiMessage> messages;
    // Timed as a bar of the passage's tempo is.
    const ScoreBar timing{nullptr, passage.microsecondsPerQuarter, passage.program};
    // Unlike ScheduleBar, an empty passage still yields its program change and any bend.
    messages.push_back({firstFrame, PackShortMessage(0xC0 | kChannel, passage.program & 0x7F, 0)});
    if (passage.transposition.bend != MidiTransposition::kCentreBend)
        messages.push_back({firstFrame, PackBend(passage.transposition)});
    for (const ScoreNote& note : passage.notes) {
        const int key = passage.transposition.Note(note.key);
        messages.push_back({FrameOfTick(timing, sampleRate, firstFrame, note.on),
                            PackShortMessage(0x90 | kChannel, key, kVelocity)});
        messages.push_back({FrameOfTick(timing, sampleRate, firstFrame, note.off),
                            PackShortMessage(0x80 | kChannel, key, 0)});
    }
    OrderMessages(messages);
    return messages;
}

}  // namespace harkwell
