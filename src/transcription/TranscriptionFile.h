#pragma once

#include "common/MessageSink.h"
#include "transcription/Transcription.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace harkwell {

// The tune's work file: JSON, versioned by its member "harkwell", one file per
// tune in the folder `work/` beside setup.ini. The README describes its members.

// The work as the file's JSON document, the members it keeps unknown included.
nlohmann::ordered_json WorkFileJson(const Transcription& work);

// The work from a document; nullopt, with `cause` telling which member is
// wrong and why, when any member cannot be trusted.
std::optional<Transcription> TranscriptionFromJson(const nlohmann::ordered_json& document, std::string& cause);

enum class WorkFileState {
    Read,     // read and trusted
    Missing,  // there is no file
    Refused,  // it could not be trusted: said so, set aside under a ".broken-" name
};

struct WorkFileRead {
    WorkFileState state = WorkFileState::Missing;
    Transcription work;    // the defaults unless Read
    std::string setAside;  // where a refused file went; empty when it could not be moved
};

// Reads a work file as it is, moving nothing: nullopt, with `cause`, when
// there is none or it cannot be trusted.
std::optional<Transcription> LoadWorkFile(const std::string& path, std::string& cause);

// Reads a work file. One that cannot be trusted (broken JSON, wrong types,
// values out of range, a folder or anything but a regular file in its place,
// unreadable) is refused with a message naming it and the cause, and is
// renamed to "NAME.broken-YYYYMMDD-HHMMSS" beside itself, never overwritten.
WorkFileRead ReadWorkFile(const std::string& path, MessageSink& sink);

// Writes the work file whole through a temporary file renamed over it. Work
// that the reader would refuse is not written: false after a message, as
// after a failed write.
[[nodiscard]] bool WriteWorkFile(const std::string& path, const Transcription& work, MessageSink& sink);

// Where a refused file goes: "PATH.broken-YYYYMMDD-HHMMSS" of the local time
// now, with "-2", "-3"... appended when that name is taken.
std::string BrokenFileName(const std::string& path);

// The key of a tune file's content: 16 hex digits of an FNV-1a 64 hash of its
// size and of its first and last megabyte. nullopt, with `cause`, when it
// cannot be read.
std::optional<std::string> TuneContentKey(const std::string& tunePath, std::string* cause = nullptr);

// The folder of the work files: `work` inside the folder that holds setup.ini.
std::string WorkFolder(const std::string& settingsFolder);

// The work file's name for a tune: the tune's file name (its first 160 bytes,
// cut between characters), a dot, its content key and ".json".
std::string WorkFileName(std::string_view tunePath, std::string_view contentKey);

// A tune's work, as found in the work folder.
struct TuneWorkFile {
    std::string path;  // where it is saved
    Transcription work;
    WorkFileState state = WorkFileState::Missing;
};

// Finds and reads the work of the tune at `tunePath`: the file of its name and
// key, else, for a tune that was moved or renamed, a file of another name with
// the same key, which is then renamed after the tune with the new path inside.
// Without a trusted file the work is the defaults, with the tune's path and
// key. A tune that cannot be read for its key is said so; the work then has
// no path to be saved to.
TuneWorkFile OpenTuneWork(const std::string& settingsFolder, const std::string& tunePath, MessageSink& sink);

// Writes the tune's work to its path, making the work folder when missing.
[[nodiscard]] bool SaveTuneWork(const TuneWorkFile& tuneWork, MessageSink& sink);

}  // namespace harkwell
