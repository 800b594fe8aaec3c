/*
 * Binds the work files to a working folder. The constructor reads setup.ini and checks that
 * line.dat can be opened, RestoreLastWork brings back the tune and the areas at start-up, and
 * SaveWork and SaveAtClose write them back. areasWritable_, and SetupFile's own flag, keep a file
 * that could not be read, or not copied aside, from being written over. Finish ends all writing:
 * the SetupFile is told to forget and then destroyed, so its destructor writes nothing.
 */
#include "app/WorkFiles.h"

#include "app/WorkFileDamage.h"
#include "common/Files.h"

#include "transcription/TranscriptionFile.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

namespace harkwell {

WorkFiles::WorkFiles(const std::string& workDir, SetupData& setup, MessageSink& messages)
    : messages_(messages),
      setup_(setup),
      areaPath_(WorkFilePath(workDir, "line.dat")),
      workFolder_(WorkFolder(workDir)),
      setupFile_(std::make_unique<SetupFile>(WorkFilePath(workDir, "setup.ini"), setup, messages)),
      guessSetting_(WorkFilePath(workDir, std::string(GuessSettingFile::kFileName)), messages)
{
    // Whether or not the last tune comes back, an unreadable line.dat is
    // told at once: it holds areas that writing over it would lose.
    std::string cause;
    // A missing line.dat is no trouble; only one that exists yet cannot be opened is reported and
    // kept from being written.
    if (!OpenForReading(areaPath_, &cause) && FileExists(areaPath_)) {
        areasWritable_ = false;
        ReportUnreadableWorkFile(messages_, FileDetail(areaPath_, cause));
    }
}

std::optional<AreaLists> WorkFiles::RestoreLastWork(TuneWork& tune, std::ostream& log)
{
    // An empty tunePath in setup.ini sends the lookup to the record, which may also give an empty
    // path; nothing is then opened or logged.
    const std::string lastTune = setup_.tunePath.empty() ? TuneOfRecord(log) : setup_.tunePath;
    std::string cause;
    // Opening the file first keeps a missing tune away from the reader, so the user sees nothing
    // and only `log` hears why.
    if (!OpenForReading(lastTune, &cause)) {
        if (!lastTune.empty())
            log << "harkwell: the last tune was not loaded: " << FileDetail(lastTune, cause) << '\n';
        return std::nullopt;
    }
    switch (tune.Reload(lastTune)) {
    case TuneWork::Reloaded::Yes: break;
    case TuneWork::Reloaded::Refused:
        log << "harkwell: the last tune was not loaded: " << FileDetail(lastTune, "not a sound file it could read")
            << '\n';
        break;
    case TuneWork::Reloaded::Stopped:
        log << "harkwell: the last tune was not loaded: " << FileDetail(lastTune, "its loading was cancelled")
            << '\n';
        break;
    }
    // Empty lists rather than nullopt: the tune may have come back, but a line.dat already
    // reported unreadable is not read.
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
        // False when no copy could be kept, so line.dat is then never written over.
        areasWritable_ = KeepWorkFileReadInPart(
            messages_, areaPath_, std::to_string(AreaCount(read.lists)) + " areas were kept", std::time(nullptr));
        break;
    }
    // The lists come back even after an unreadable or partial read, holding whatever was kept.
    return std::move(read.lists);
}

void WorkFiles::SaveAtClose(const TuneWork& tune, const std::array<const WaveformAreas*, kAreaListCount>& areas)
{
    if (finished_) return;
    // The program is closing: a failed save has said so, and the old file stays whole.
    (void)SaveWork(tune, areas, messages_);
    // Finish comes after the save, so the SetupFile's destructor cannot write setup.ini a second
    // time.
    Finish();
}

bool WorkFiles::SaveWork(const TuneWork& tune, const std::array<const WaveformAreas*, kAreaListCount>& areas,
                         MessageSink& sink)
{
    if (finished_) return true;
    bool saved = true;
    // Without a tune this run, line.dat is written only when none exists yet, so areas of an
    // earlier run's tune survive.
    if (areasWritable_ && (tune.HadTune() || !FileExists(areaPath_))) saved = SaveAreaFile(sink, areaPath_, areas);
    // setup.ini's own sink is the window's; a failure here goes where the caller asked.
    const SetupFile& setupFile = *setupFile_;
    if (!setupFile.SaveTo(sink)) saved = false;
    // A run without a tune leaves setup.ini's path, and so the record, as they were.
    if (tune.HadTune() && !SaveLastTuneRecord(sink)) saved = false;
    return saved;
}

std::string WorkFiles::TuneOfRecord(std::ostream& log) const
{
    const std::string record = workFolder_ + "/" + std::string(kLastTuneRecord);
    std::string cause;
    FilePtr file = OpenForReading(record, &cause);
    if (!file) {
        if (FileExists(record)) log << "harkwell: the last tune was not found: " << FileDetail(record, cause) << '\n';
        return {};
    }
    // Only the first 1024 bytes are read, so a longer record is cut there.
    char text[1024];
    std::string name(text, std::fread(text, 1, sizeof text, file.get()));
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    // A name inside the work folder, never a path to elsewhere.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos) {
        log << "harkwell: the last tune was not found: " << FileDetail(record, "it names no work file") << '\n';
        return {};
    }
    const std::optional<Transcription> work = LoadWorkFile(workFolder_ + "/" + name, cause);
    if (!work || work->tunePath.empty()) {
        log << "harkwell: the last tune was not found: "
            << FileDetail(workFolder_ + "/" + name, work ? "it names no tune" : cause) << '\n';
        return {};
    }
    return work->tunePath;
}

bool WorkFiles::SaveLastTuneRecord(MessageSink& sink) const
{
    const std::string record = workFolder_ + "/" + std::string(kLastTuneRecord);
    if (lastTuneWork_.empty()) {
        // No work file names the tune: an older record would bring back another tune.
        std::error_code error;
        // A remove error, or no record to remove, is ignored and counts as success.
        std::filesystem::remove(record, error);
        return true;
    }
    std::error_code error;
    // A failure to make the folder is not reported here; WriteWholeFile then fails and reports
    // through `sink`.
    std::filesystem::create_directories(workFolder_, error);
    // Only the file name is written: TuneOfRecord looks it up inside workFolder_ and refuses any
    // name with '/'.
    const std::string name = std::filesystem::path(lastTuneWork_).filename().string() + "\n";
    return WriteWholeFile(sink, record,
                          std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
}

void WorkFiles::Finish()
{
    if (finished_) return;
    finished_ = true;
    // Both files are told to keep what is on disk, then setup.ini's object is dropped while
    // writing is off.
    guessSetting_.KeepFileAsItIs();
    setupFile_->Forget();
    setupFile_.reset();
}

}  // namespace harkwell
