#include "app/WorkFiles.h"

#include "app/WorkFileDamage.h"
#include "common/Files.h"

#include <ctime>

namespace harkwell {

WorkFiles::WorkFiles(const std::string& workDir, SetupData& setup, MessageSink& messages)
    : messages_(messages),
      setup_(setup),
      areaPath_(WorkFilePath(workDir, "line.dat")),
      setupFile_(std::make_unique<SetupFile>(WorkFilePath(workDir, "setup.ini"), setup, messages)),
      guessSetting_(WorkFilePath(workDir, std::string(GuessSettingFile::kFileName)), messages)
{
    // Whether or not the last tune comes back, an unreadable line.dat is
    // told at once: it holds areas that writing over it would lose.
    std::string cause;
    if (!OpenForReading(areaPath_, &cause) && FileExists(areaPath_)) {
        areasWritable_ = false;
        ReportUnreadableWorkFile(messages_, FileDetail(areaPath_, cause));
    }
}

std::optional<AreaLists> WorkFiles::RestoreLastWork(TuneWork& tune, std::ostream& log)
{
    std::string cause;
    if (!OpenForReading(setup_.tunePath, &cause)) {
        if (!setup_.tunePath.empty())
            log << "harkwell: the last tune was not loaded: " << FileDetail(setup_.tunePath, cause) << '\n';
        return std::nullopt;
    }
    switch (tune.Reload(setup_.tunePath)) {
    case TuneWork::Reloaded::Yes: break;
    case TuneWork::Reloaded::Refused:
        log << "harkwell: the last tune was not loaded: " << FileDetail(setup_.tunePath, "not a sound file it could read")
            << '\n';
        break;
    case TuneWork::Reloaded::Stopped:
        log << "harkwell: the last tune was not loaded: " << FileDetail(setup_.tunePath, "its loading was cancelled")
            << '\n';
        break;
    }
    if (!areasWritable_) return AreaLists{};
    AreaFileRead read = ReadAreaFile(messages_, areaPath_);
    switch (read.read) {
    case ReadExtent::Missing:
    case ReadExtent::Whole: break;
    case ReadExtent::Unreadable:
        areasWritable_ = false;
        ReportUnreadableWorkFile(messages_, read.cause);
        break;
    case ReadExtent::InPart:
        areasWritable_ = KeepWorkFileReadInPart(
            messages_, areaPath_, std::to_string(AreaCount(read.lists)) + " areas were kept", std::time(nullptr));
        break;
    }
    return std::move(read.lists);
}

void WorkFiles::SaveAtClose(const TuneWork& tune, const std::array<const WaveformAreas*, kAreaListCount>& areas)
{
    if (finished_) return;
    // The program is closing: a failed save has said so, and the old file stays whole.
    (void)SaveWork(tune, areas, messages_);
    Finish();
}

bool WorkFiles::SaveWork(const TuneWork& tune, const std::array<const WaveformAreas*, kAreaListCount>& areas,
                         MessageSink& sink)
{
    if (finished_) return true;
    bool saved = true;
    if (areasWritable_ && (tune.HadTune() || !FileExists(areaPath_))) saved = SaveAreaFile(sink, areaPath_, areas);
    // setup.ini's own sink is the window's; a failure here goes where the caller asked.
    const SetupFile& setupFile = *setupFile_;
    if (!setupFile.SaveTo(sink)) saved = false;
    return saved;
}

void WorkFiles::Finish()
{
    if (finished_) return;
    finished_ = true;
    setupFile_->Forget();
    setupFile_.reset();
}

}  // namespace harkwell
