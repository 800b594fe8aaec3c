/*
 * Rips one CD track into a WAV file, either directly through ExtractTrack or on a worker thread
 * through TrackExtractor, and counts a disc's tracks for the interface. Extract opens the drive
 * through a TrackReader, selects the track, opens a WaveFileWriter that replaces the target only
 * on Close, and copies chunks until the track ends, the running flag is cleared or a write fails.
 * Progress is published through the atomics of ExtractionProgress and reset when ExtractTrack
 * returns. TrackExtractor shares running_ and busy_ between the caller and its worker, and Start
 * joins the previous, finished worker before launching another.
 */
#include "cd/TrackExtraction.h"

#include "audio/WaveFileWriter.h"
#include "cd/TrackReader.h"

#include <cerrno>
#include <filesystem>

namespace harkwell {

namespace {

// CD audio is 44100 frames per second of two 16-bit channels, 4 bytes a frame, so one 2352-byte
// sector holds 588 frames.
constexpr std::uint32_t kCdSampleRate = 44100;
constexpr std::uint16_t kCdBits = 16;
constexpr std::uint16_t kCdChannels = 2;

// Shows the caller's text first; only when the open failed with EACCES or EPERM does it add the
// permission advice naming the drive's device node, and an index outside the current drive list
// names "the drive" instead.
void ShowOpenFailure(CdReader& reader, const TrackReader& track, int driveIndex, const char* text,
                     MessageSink& messages)
{
    messages.Show(text, MessageKind::Plain);
    if (track.OpenError() != EACCES && track.OpenError() != EPERM) return;
    const auto paths = reader.DrivePaths();
    const std::string path =
        driveIndex >= 0 && driveIndex < static_cast<int>(paths.size()) ? paths[static_cast<std::size_t>(driveIndex)]
                                                                         : std::string("the drive");
    messages.Show(NoRightsMessage(path), MessageKind::Plain);
}

// Returns Failed after showing a message for each early refusal (empty path, drive not opened, no
// such track, data track), Stopped when the running flag is cleared before the track ends, and
// Succeeded only when the end was reached and the writer closed well.
ExtractionResult Extract(CdReader& reader, TrackReader& track, int driveIndex, int trackIndex,
                         const std::string& path, MessageSink& messages, const std::atomic<bool>& running,
                         ExtractionProgress& progress)
{
    if (path.empty()) {
        messages.Show(cd_text::kNoFileName, MessageKind::Plain);
        return ExtractionResult::Failed;
    }
    if (!track.OpenDrive(driveIndex)) {
        ShowOpenFailure(reader, track, driveIndex, cd_text::kNotCdDrive, messages);
        return ExtractionResult::Failed;
    }
    switch (track.SelectTrack(trackIndex)) {
    case TrackChoice::Selected: break;
    case TrackChoice::NoSuchTrack: messages.Show(cd_text::kNoDisc, MessageKind::Plain); return ExtractionResult::Failed;
    case TrackChoice::DataTrack:
        messages.Show(cd_text::kNotAudioTrack, MessageKind::Plain);
        return ExtractionResult::Failed;
    }
    // Total is set and done cleared before the file is opened, so a progress reader sees the new
    // track's length from the start, in the units TrackLength and Position use.
    progress.total.store(track.TrackLength());
    progress.done.store(0);

    // The track goes to a temporary file beside the path, which takes the
    // path's place only when the rip ends well: a failed or killed rip leaves
    // whatever was there as it was, and nothing of its own.
    WaveFileWriter writer(messages);
    if (writer.Open(path, kCdSampleRate, kCdBits, kCdChannels, WaveWriteMode::ReplaceOnClose) !=
        WaveFileStatus::Done) {
        messages.Show(cd_text::kCreateFailed, MessageKind::Plain);
        return ExtractionResult::Failed;
    }
    // whole turns false on a failed read or write; ended marks that ReadChunk gave an empty piece,
    // which tells the end of the track apart from a cleared running flag.
    bool whole = true;
    bool ended = false;
    while (running.load()) {
        const std::span<const std::uint8_t> piece = track.ReadChunk();
        // An empty piece ends the loop both at the true end and on a read error; Failed() tells
        // them apart, so a read error leaves ended true but whole false and returns Failed.
        if (piece.empty()) {
            whole = !track.Failed();
            ended = true;
            break;
        }
        // Done is stored before the write, so it can run one piece ahead of the file when that
        // write then fails.
        progress.done.store(track.Position());
        if (writer.Write(piece.data(), piece.size()) != WaveWriteResult::Appended) {
            whole = false;
            break;
        }
    }
    // A cut track must not pass for the whole one: it is never committed, and
    // the writer drops its temporary file when it goes.
    if (!whole) return ExtractionResult::Failed;
    // Leaving by the running flag returns without Close, so the target is never replaced and the
    // stop reports Stopped, not Failed.
    if (!ended) return ExtractionResult::Stopped;
    // Close is the step that replaces the target, so its failure still makes the whole rip Failed.
    if (writer.Close() != WaveFileStatus::Done) {
        messages.Show(cd_text::kCloseFailed, MessageKind::Plain);
        return ExtractionResult::Failed;
    }
    return ExtractionResult::Succeeded;
}

}  // namespace

std::string NoRightsMessage(const std::string& path)
{
    return "You may not open " + path +
           ". Ask for membership of the group that owns it (usually \"cdrom\": sudo usermod -aG cdrom $USER), "
           "then log out and in again.";
}

// Done is reset to zero after every outcome, so no reader sees a finished rip's position; total
// keeps the last track's length.
ExtractionResult ExtractTrack(CdReader& reader, int driveIndex, int track, const std::string& path,
                              MessageSink& messages, const std::atomic<bool>& running,
                              ExtractionProgress& progress)
{
    TrackReader trackReader(reader);
    const ExtractionResult result =
        Extract(reader, trackReader, driveIndex, track, path, messages, running, progress);
    progress.done.store(0);
    return result;
}

// The running flag is cleared before the join, so a running extraction ends after its current
// piece instead of reading the rest of the track.
TrackExtractor::~TrackExtractor()
{
    Stop();
    Join();
}

// threadMutex_ keeps Join and Start from touching worker_ at once; a Start called meanwhile waits
// for the whole join.
void TrackExtractor::Join()
{
    std::lock_guard lock(threadMutex_);
    if (worker_.joinable()) worker_.join();
}

// Returns false while busy_ is set. The worker clears running_ and busy_ before it calls the
// completion, so Running() already reads false inside the completion.
bool TrackExtractor::Start(Completion completion, int driveIndex, int track, std::string path)
{
    std::lock_guard lock(threadMutex_);
    if (busy_.load()) return false;
    if (worker_.joinable()) worker_.join();  // the last worker has ended; only its thread is left
    // running_ is set before the thread exists, so a Stop called right after Start returns is seen
    // by the worker's first loop check.
    running_.store(true);
    busy_.store(true);
    // The completion and path are moved into the lambda and owned by the worker; reader_,
    // messages_ and progress_ stay shared with this object, which the destructor's Join keeps
    // alive until the worker ends.
    worker_ = std::thread([this, completion = std::move(completion), driveIndex, track, path = std::move(path)] {
        const ExtractionResult result =
            ExtractTrack(reader_, driveIndex, track, path, messages_, running_, progress_);
        running_.store(false);
        busy_.store(false);
        if (completion) completion(result);
    });
    return true;
}

std::vector<std::string> ListCdDrives(CdReader& reader) { return reader.DrivePaths(); }

// Returns -1 after the open-failure message, 0 when first and last track both read 0, otherwise
// last - first + 1 held at no less than 0; tracks 1 to 12 give 12.
int CountTracks(CdReader& reader, int driveIndex, MessageSink& messages)
{
    TrackReader track(reader);
    if (!track.OpenDrive(driveIndex)) {
        ShowOpenFailure(reader, track, driveIndex, cd_text::kCannotCount, messages);
        return -1;
    }
    if (track.FirstTrack() == 0 && track.LastTrack() == 0) return 0;
    return std::max(0, track.LastTrack() - track.FirstTrack() + 1);
}

}  // namespace harkwell
