#pragma once

#include "app/SetupData.h"
#include "common/MessageSink.h"

#include <string>

namespace harkwell {

// Binds the settings record to setup.ini: reads it when made, from the file
// or from the defaults, and writes it back whole when destroyed. A file read
// only in part is copied aside first, and the user told so.
class SetupFile {
public:
    SetupFile(std::string path, SetupData& setup, MessageSink& sink);
    ~SetupFile();
    SetupFile(const SetupFile&) = delete;
    SetupFile& operator=(const SetupFile&) = delete;

    // Writes the record now; false after a message. A file that was there
    // but could not be read, or could not be copied aside when read only in
    // part, is left as it is (true: the user was told when it was read).
    [[nodiscard]] bool Save() const { return SaveTo(sink_); }
    // The same, with its messages shown through `sink`.
    [[nodiscard]] bool SaveTo(MessageSink& sink) const;
    // Nothing is written when this goes: the record was saved, or the user chose not to.
    void Forget() { writable_ = false; }

private:
    void Read();

    std::string path_;
    SetupData& setup_;
    MessageSink& sink_;
    bool writable_ = true;
};

// The path of a file in the working folder: no second "/" when the folder ends in one.
std::string WorkFilePath(const std::string& workDir, const std::string& name);

}  // namespace harkwell
