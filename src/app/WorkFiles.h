#pragma once

#include "app/AreaFile.h"
#include "app/GuessSettingFile.h"
#include "app/SetupData.h"
#include "app/SetupFile.h"
#include "app/TuneWork.h"
#include "common/MessageSink.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace harkwell {

// The work's files in the working folder: setup.ini (read when made),
// harkwell.ini, line.dat with the areas, and the record `work/last-tune`
// naming the last tune's work file. They bring the last work back at
// start-up and keep it at close.
class WorkFiles {
public:
    WorkFiles(const std::string& workDir, SetupData& setup, MessageSink& messages);
    WorkFiles(const WorkFiles&) = delete;
    WorkFiles& operator=(const WorkFiles&) = delete;

    GuessSettingFile& GuessSetting() { return guessSetting_; }

    // The record's name in the work folder.
    static constexpr std::string_view kLastTuneRecord = "last-tune";

    // Reads the last tune into `tune`, and the areas of line.dat. The last
    // tune is the one setup.ini names; when it names none (the path was too
    // long for it), the one whose work file the record names, with its path
    // whole.
    // The window opens empty without a word when the tune's file cannot be
    // opened (nothing then); why a tune did not come back goes to `log`.
    // A line.dat read only in part is first copied aside, and the user told
    // what was kept and where the copy is.
    std::optional<AreaLists> RestoreLastWork(TuneWork& tune, std::ostream& log);

    // The work file of the tune now worked on (empty when it has none): the
    // record names it at the next save, so that the tune comes back however
    // long its path.
    void NameLastTuneWork(std::string workFilePath) { lastTuneWork_ = std::move(workFilePath); }

    // At close: line.dat, then setup.ini and the record. line.dat is rewritten only when this
    // run had a tune, so a tune that could not be found at start-up does not
    // take its areas with it. A work file that was there but could not be
    // read is never written over. Nothing is written after this.
    void SaveAtClose(const TuneWork& tune, const std::array<const WaveformAreas*, kAreaListCount>& areas);

    // What SaveAtClose writes, without ending: a failed write may be tried
    // again. Its messages go to `sink`; true when every file was written.
    [[nodiscard]] bool SaveWork(const TuneWork& tune, const std::array<const WaveformAreas*, kAreaListCount>& areas,
                                MessageSink& sink);
    // Nothing is written after this.
    void Finish();
    bool Finished() const { return finished_; }

private:
    // The tune the record names, or empty after a line on `log`.
    std::string TuneOfRecord(std::ostream& log) const;
    // Names the last tune's work file in the record, or removes a record
    // when the tune has none. False after a message.
    bool SaveLastTuneRecord(MessageSink& sink) const;

    MessageSink& messages_;
    SetupData& setup_;
    std::string areaPath_;
    std::string workFolder_;
    std::string lastTuneWork_;
    // False when line.dat is there but could not be read, or could not be
    // copied aside before it would be written over.
    bool areasWritable_ = true;
    bool finished_ = false;
    std::unique_ptr<SetupFile> setupFile_;
    GuessSettingFile guessSetting_;
};

}  // namespace harkwell
