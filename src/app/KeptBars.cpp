/*
 * Keeps the written bars and settings of one opened tune in its work file, and converts between a
 * stored bar and the editing grid. KeptStart and Bar give nothing, and Keep and KeepListening
 * return false, until OpenTune has run. Keep and KeepListening save the file at once and SaveWork
 * saves the area lists as well; a work file with an empty path keeps its changes for this run
 * only. BarFromGrid and GridFromBar convert between WrittenBar's note list and ScoreGrid's
 * positions, and the last two functions derive bar shape and sixteenth length from the separator
 * table.
 */
#include "app/KeptBars.h"

#include <algorithm>
#include <cmath>

namespace harkwell {

void KeptBars::OpenTune(const std::string& tunePath, std::uint32_t sampleRate, std::uint64_t frames)
{
    // Whatever OpenTuneWork found, sampleRate and frames are set to those of the tune as loaded.
    file_ = OpenTuneWork(workDir_, tunePath, messages_);
    file_.work.sampleRate = sampleRate;
    file_.work.frames = frames;
    open_ = true;
}

std::optional<std::uint32_t> KeptBars::KeptStart(std::uint32_t start, double sixteenthFrames) const
{
    if (!open_) return std::nullopt;
    // Only a bar that starts within half a sixteenth counts. With sixteenthFrames 1000, a start of
    // 10400 finds a bar at 10000 (distance 400 < 500) but not one at 9400 (distance 1000).
    const double reach = sixteenthFrames / 2;
    const WrittenBar* nearest = nullptr;
    for (const WrittenBar& bar : file_.work.bars) {
        const double distance = std::abs(static_cast<double>(bar.start) - static_cast<double>(start));
        // Both comparisons are strict, so when two bars are equally near, the one earlier in the
        // list wins.
        if (distance < reach &&
            (nearest == nullptr || distance < std::abs(static_cast<double>(nearest->start) - static_cast<double>(start))))
            nearest = &bar;
    }
    if (nearest == nullptr) return std::nullopt;
    return nearest->start;
}

std::optional<ScoreGrid> KeptBars::Bar(std::uint32_t start, int barLength) const
{
    const WrittenBar* bar = open_ ? file_.work.BarAt(start) : nullptr;
    if (bar == nullptr) return std::nullopt;
    return GridFromBar(*bar, barLength);
}

bool KeptBars::Keep(std::uint32_t start, const ScoreGrid& grid, const SetupData& setup)
{
    if (!open_) return false;
    file_.work.KeepBar(BarFromGrid(start, grid));
    TakeSettings(setup);
    // A tune whose work file has no place (its key could not be read) keeps its bars for this run.
    if (file_.path.empty()) return false;
    // With writing off, the bar stays in memory and the call reports success.
    if (!writable_) return true;
    return SaveTuneWork(file_, messages_);
}

bool KeptBars::SaveWork(const SetupData& setup, const std::array<const WaveformAreas*, kWorkAreaLists>& areas,
                        MessageSink& sink)
{
    // Nothing to save counts as success here, unlike in Keep.
    if (!open_ || file_.path.empty() || !writable_) return true;
    Transcription& work = file_.work;
    TakeSettings(setup);
    work.areas = owners_.WorkAreas(areas);
    return SaveTuneWork(file_, sink);
}

void KeptBars::TakeSettings(const SetupData& setup)
{
    file_.work.separators = SeparatorsFromTable(setup.separators);
    file_.work.instrument = setup.instrument;
    file_.work.speed = setup.playSpeed;
}

ListeningSettings KeptBars::Listening(const SetupData& setup) const
{
    ListeningSettings listening = open_ ? file_.work.listening.settings : ListeningSettings{};
    // The speed always comes from setup, replacing the one the work file kept.
    listening.speed = setup.playSpeed;
    return listening;
}

bool KeptBars::KeepListening(const ListeningSettings& listening, const SetupData& setup)
{
    if (!open_) return false;
    file_.work.listening.settings = listening;
    // The speed is the work's own member, from the settings.
    file_.work.listening.settings.speed = ListeningSettings{}.speed;
    TakeSettings(setup);
    if (file_.path.empty()) return false;
    if (!writable_) return true;
    return SaveTuneWork(file_, messages_);
}

Transcription KeptBars::Current(const SetupData& setup) const
{
    // Returns a copy with the current settings; the kept work itself is left unchanged.
    Transcription work = file_.work;
    work.separators = SeparatorsFromTable(setup.separators);
    work.instrument = setup.instrument;
    work.speed = setup.playSpeed;
    return work;
}

ShownAreaLists KeptBars::Restore(SetupData& setup)
{
    // When HadWork is false, the area lists are restored from empty lists and setup is left
    // untouched.
    if (!HadWork()) return owners_.Restore(WorkAreaLists{});
    const Transcription& work = file_.work;
    setup.separators = SeparatorsToTable(work.separators);
    setup.instrument = work.instrument;
    setup.playSpeed = work.speed;
    return owners_.Restore(work.areas);
}

ShownAreaLists KeptBars::RestoreShown(const AreaLists& file)
{
    return owners_.Restore(file, HadWork() ? file_.work.areas : WorkAreaLists{});
}

WrittenBar BarFromGrid(std::uint32_t start, const ScoreGrid& grid)
{
    WrittenBar bar;
    bar.start = start;
    for (int position = 0; position < grid.BarLength(); ++position) {
        const ScoreGrid::Position& at = grid.At(position);
        if (at.count == 0 || at.entries[0] < 0) continue;  // a rest, a hold or nothing
        WrittenNote note;
        note.pos = position;
        note.len = grid.LengthAt(position);
        // Every entry at the position becomes a key of one chord note, sorted so the stored order
        // does not depend on the order the keys were written in.
        for (int i = 0; i < at.count; ++i) note.keys.push_back(at.entries[static_cast<std::size_t>(i)]);
        std::sort(note.keys.begin(), note.keys.end());
        bar.notes.push_back(std::move(note));
    }
    return bar;
}

ScoreGrid GridFromBar(const WrittenBar& bar, int barLength)
{
    ScoreGrid grid;
    grid.SetBarLength(barLength);
    grid.SetCursor(0);
    // A whole bar of rest, then each note over it: the rest between notes stays.
    (void)grid.Write(ScoreGrid::kRest, grid.BarLength());
    for (const WrittenNote& note : bar.notes) {
        // Notes outside the bar or without keys are dropped. A length is clamped to at least 1 and
        // to the room left in the bar, so a note at 14 of a 16-long bar with len 5 gets 2.
        if (note.pos < 0 || note.pos >= grid.BarLength() || note.keys.empty()) continue;
        const int length = std::clamp(note.len, 1, grid.BarLength() - note.pos);
        grid.SetCursor(note.pos);
        for (const int key : note.keys) (void)grid.Write(key, length);
    }
    // The cursor goes back to the bar's start before the grid is returned.
    grid.SetCursor(0);
    return grid;
}

BarShape BarShapeAt(const SeparatorTable& table, std::int32_t position)
{
    // The time signature of the separator that covers `position` sets the bar and beat lengths in
    // sixteenths.
    const int time = table.timeSignature[static_cast<std::size_t>(table.SeparatorAt(position))];
    return {SixteenthsPerBar(time), SixteenthsPerBeat(time), SixteenthFramesAt(table, position)};
}

double SixteenthFramesAt(const SeparatorTable& table, std::int32_t position)
{
    const int index = table.SeparatorAt(position);
    const double eighths = table.NoteValueOf(index);
    // A zero or negative note value gives 0 instead of being divided by. Otherwise, for example, a
    // baseLength of 12000 with a base of 2 eighths gives 12000 / 2 / 2 = 3000 frames per
    // sixteenth.
    if (eighths <= 0) return 0;
    // A base note of `eighths` eighths lasts baseLength frames; a sixteenth is half an eighth.
    return table.baseLength[static_cast<std::size_t>(index)] / eighths / 2;
}

}  // namespace harkwell
