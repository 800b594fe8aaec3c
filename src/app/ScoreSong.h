#pragma once

#include "analysis/ScoreGrid.h"
#include "areas/SeparatorTable.h"
#include "score/MidiRenderer.h"
#include "score/MidiTrackData.h"
#include "score/MidiTransposition.h"
#include "transcription/TuneMeasures.h"

#include <cstdint>
#include <vector>

namespace harkwell {

// The written bar as a song plays it: the tempo of the bar's place in the
// tune at the chosen speed, its instrument and its notes.
struct ScoreBar {
    const ScoreGrid* grid = nullptr;
    std::int32_t microsecondsPerQuarter = 500000;
    std::int32_t program = 0;
    // How the bar sounds moved from what is written (the written notes stay).
    MidiTransposition transposition{};
};

// Microseconds per quarter note of the separator in force at `position`
// (frames of the tune), played at `playSpeed`.
std::int32_t ScoreTempo(const SeparatorTable& table, std::int32_t position, std::uint32_t sampleRate,
                        double playSpeed);

// The bar into a track at division 960: the tempo, the program on channel 0,
// then every note of the grid with its length, a sixteenth 240 ticks; the
// track ends with the bar, as long as its time signature makes it. A
// transposition moves each note, and its cents bend the channel from the
// start to the end, where the bend goes back to the centre.
void BuildBarTrack(MidiTrackData& track, const ScoreBar& bar);

// The bar's messages at frames of a sound at `sampleRate`, its first
// sixteenth at `firstFrame`: the program first, then each note's start and
// end on the tempo's grid, rounded to the nearest frame. At one frame a note
// ends before the next one starts, so a repeated key sounds again.
std::vector<TimedMidiMessage> ScheduleBar(const ScoreBar& bar, std::uint32_t sampleRate, std::uint32_t firstFrame);

// The frame, counted as by ScheduleBar, at which the bar's tick falls.
std::uint32_t FrameOfTick(const ScoreBar& bar, std::uint32_t sampleRate, std::uint32_t firstFrame, std::int64_t tick);

// A stretch of the written score as a song of one tempo at division 960:
// the tune's frames become ticks, 1920 to a second of the tune, and the
// tempo carries the play speed, so each note sounds where it lies in the tune.
struct ScoreNote {
    int key = 60;
    std::int64_t on = 0;   // ticks from the passage's start
    std::int64_t off = 0;
};
struct ScorePassage {
    std::vector<ScoreNote> notes;  // in the order of their starts
    std::int64_t endTick = 0;      // the passage ends with its last note
    std::int32_t microsecondsPerQuarter = 500000;
    std::int32_t program = 0;
    MidiTransposition transposition{};  // as the bar's
};

// The notes of the written bars from measure `first` on, from its first frame.
ScorePassage PassageFrom(const MeasurePlan& plan, std::size_t first, std::uint32_t sampleRate, double playSpeed,
                         std::int32_t program);

// The passage into a track: the tempo, the program on channel 0, the notes.
void BuildPassageTrack(MidiTrackData& track, const ScorePassage& passage);

// The passage's messages at frames of a sound at `sampleRate` from
// `firstFrame`, ordered as ScheduleBar orders them.
std::vector<TimedMidiMessage> SchedulePassage(const ScorePassage& passage, std::uint32_t sampleRate,
                                              std::uint32_t firstFrame);

}  // namespace harkwell
