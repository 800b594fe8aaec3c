#pragma once

#include "analysis/ScoreGrid.h"
#include "app/AreaOwners.h"
#include "audio/WaveformAreas.h"
#include "app/SetupData.h"
#include "common/MessageSink.h"
#include "transcription/Transcription.h"
#include "transcription/TranscriptionFile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace harkwell {

// The bars written in the analyze dialog, kept with the tune they belong to
// in its work file: each at the first frame of the stretch it was written
// for, saved as soon as it changes, so that the next Analyze of that stretch,
// and the next run, show it again.
class KeptBars {
public:
    KeptBars(std::string workDir, MessageSink& messages) : workDir_(std::move(workDir)), messages_(messages) {}

    // The tune now worked on: its work file is found, or begun.
    void OpenTune(const std::string& tunePath, std::uint32_t sampleRate, std::uint64_t frames);
    bool HasTune() const { return open_; }

    // The start of the kept bar that a stretch beginning at `start` shows:
    // one within half a sixteenth of it (`sixteenthFrames` long); none else.
    std::optional<std::uint32_t> KeptStart(std::uint32_t start, double sixteenthFrames) const;
    // The grid of the bar kept at `start`, in a bar of `barLength`
    // sixteenths; none when no bar begins there.
    std::optional<ScoreGrid> Bar(std::uint32_t start, int barLength = ScoreGrid::kPositions) const;

    // Keeps the grid as the bar at `start`, beside the settings of the work,
    // and saves the work file at once. False after a message.
    bool Keep(std::uint32_t start, const ScoreGrid& grid, const SetupData& setup);

    // The rest of the tune's work, kept beside its bars: the settings and the
    // areas of the three lists as shown, with those of the stretches the
    // panels do not show. False after a message.
    bool SaveWork(const SetupData& setup, const std::array<const WaveformAreas*, kWorkAreaLists>& areas,
                  MessageSink& sink);
    // Whether the tune opened last had work kept from before.
    bool HadWork() const { return open_ && file_.state == WorkFileState::Read; }
    // The kept settings into `setup`, its path left as it is; the areas the
    // three lists show (none for a tune never worked on).
    ShownAreaLists Restore(SetupData& setup);
    // The areas of line.dat, the last run's lists, with the names and owners
    // the tune's work file keeps for them; what the three lists show.
    ShownAreaLists RestoreShown(const AreaLists& file);

    // How the tune is heard, kept with its work: the defaults for a tune
    // without a work file. The speed is the settings' play speed.
    ListeningSettings Listening(const SetupData& setup) const;
    // Keeps the listening settings with the tune's work and saves the work
    // file at once; false after a message, or when the tune has no work file
    // (its key could not be read), which keeps them for this run only.
    bool KeepListening(const ListeningSettings& listening, const SetupData& setup);
    // Whether the work file has a place to be saved to.
    bool HasWorkFile() const { return open_ && !file_.path.empty(); }

    // Which stretch's areas each panel's list shows.
    AreaOwners& Owners() { return owners_; }

    // Another copy of the program works in the folder: nothing is written.
    void KeepFilesAsTheyAre() { writable_ = false; }

    const TuneWorkFile& File() const { return file_; }
    // The work as it stands: the kept bars with the settings now in force.
    Transcription Current(const SetupData& setup) const;

private:
    // The settings of the work (separators, instrument, speed) into its file's record.
    void TakeSettings(const SetupData& setup);

    std::string workDir_;
    MessageSink& messages_;
    TuneWorkFile file_;
    AreaOwners owners_;
    bool open_ = false;
    bool writable_ = true;
};

// A grid as a written bar at `start`: a note or chord at each position where
// one starts, with its length; rests are the positions no note covers.
WrittenBar BarFromGrid(std::uint32_t start, const ScoreGrid& grid);
// A written bar back into a grid of a bar of `barLength` sixteenths; what
// lies past the bar is cut.
ScoreGrid GridFromBar(const WrittenBar& bar, int barLength = ScoreGrid::kPositions);

// The bar of the time signature and tempo in force at `position`.
BarShape BarShapeAt(const SeparatorTable& table, std::int32_t position);
// Frames of a sixteenth of the separator in force at `position`.
double SixteenthFramesAt(const SeparatorTable& table, std::int32_t position);

}  // namespace harkwell
