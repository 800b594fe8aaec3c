#include "app/SetupFile.h"

#include "app/WorkFileDamage.h"
#include "common/ErrorReport.h"
#include "common/Files.h"

#include <ctime>
#include <vector>

namespace harkwell {

SetupFile::SetupFile(std::string path, SetupData& setup, MessageSink& sink)
    : path_(std::move(path)), setup_(setup), sink_(sink)
{
    setup_ = SetupData();
    Read();
}

void SetupFile::Read()
{
    std::string cause;
    FilePtr file = OpenForReading(path_, &cause);
    if (!file) {
        // Missing gives the defaults silently; something that is not a file at
        // all is named, or the user never learns why. A file that is there but
        // cannot be read holds settings that writing over it would lose.
        if (const std::string notFile = NotRegularFileCause(path_); !notFile.empty()) {
            ReportGeneralError(sink_, GeneralError::CantOpenFile, FileDetail(path_, notFile));
        } else if (FileExists(path_)) {
            writable_ = false;
            ReportUnreadableWorkFile(sink_, FileDetail(path_, cause));
        }
        return;
    }
    // One byte more than the record tells a file longer than it.
    std::vector<std::uint8_t> bytes(SetupData::kFileSize + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    const bool shortFile = bytes.size() < SetupData::kFileSize;
    const bool longFile = bytes.size() > SetupData::kFileSize;
    if (shortFile) ReportGeneralError(sink_, GeneralError::DataSizeTooLarge);
    if (longFile) bytes.resize(SetupData::kFileSize);
    // Fields that are missing or wrong have taken their defaults.
    const bool intact = SetupData::Parse(bytes, setup_);
    if (!intact || shortFile || longFile)
        writable_ = KeepWorkFileReadInPart(sink_, path_, "the settings that could be read were kept", std::time(nullptr));
}

// A failed write has been shown; a destructor can do no more.
SetupFile::~SetupFile() { (void)Save(); }

bool SetupFile::SaveTo(MessageSink& sink) const
{
    if (!writable_) return true;
    const SetupData::Bytes bytes = setup_.Serialize();
    return WriteWholeFile(sink, path_, bytes);
}

std::string WorkFilePath(const std::string& workDir, const std::string& name)
{
    if (!workDir.empty() && workDir.back() == '/') return workDir + name;
    return workDir + "/" + name;
}

}  // namespace harkwell
