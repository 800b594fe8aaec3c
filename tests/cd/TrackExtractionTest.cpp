/*
 * Checks track extraction against a simulated CD drive, from the piece-by-piece reads of a
 * TrackReader to whole-file extraction through ExtractTrack and the threaded TrackExtractor. Each
 * fixture builds a SimulatedCdDrive over one disc whose track bytes are the reference, then
 * compares the WAV a rip writes, after its header, with those bytes. The drive's switches
 * (presence, disc, open error, media errors, position errors, busy commands, read hooks) steer
 * each case into one failure or recovery path. Refusals are checked by the messages they record
 * and by the file they must not leave.
 */
#include "cd/TrackExtraction.h"
#include "cd/TrackReader.h"

#include "fakes/RecordingMessageSink.h"
#include "fakes/SimulatedCdDrive.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <random>

namespace harkwell {
namespace {

using testing::RecordingMessageSink;
using testing::SimulatedCdDrive;
using testing::SimulatedDisc;
using testing::TempDir;

// 46 = 12 bytes of RIFF header + 8 + 18 for the "fmt " chunk + 8 for the "data" header; the
// offsets read below rest on this layout.
constexpr std::size_t kWavHeader = 46;  // RIFF, an 18-byte "fmt " chunk, the "data" header

// The sound bytes of a WAV file the extraction wrote, after checking its header.
std::vector<std::uint8_t> SoundOf(const std::string& path)
{
    const std::vector<std::uint8_t> file = testing::ReadBytes(path);
    // Checking the "data" tag at byte 38 also confirms that the "fmt " chunk is 18 bytes long,
    // since any other length would move the tag.
    if (file.size() < kWavHeader || std::memcmp(&file[38], "data", 4) != 0) {
        ADD_FAILURE() << "not a WAV file the writer makes: " << path;
        return {};
    }
    std::uint32_t dataSize, rate;
    std::uint16_t channels, bits;
    // The fields are copied raw, so the checks assume a little-endian host, the byte order WAV
    // uses.
    std::memcpy(&channels, &file[22], 2);
    std::memcpy(&rate, &file[24], 4);
    std::memcpy(&bits, &file[34], 2);
    std::memcpy(&dataSize, &file[42], 4);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(bits, 16);
    // The header's data size must equal the bytes that actually follow it, so a size left at zero
    // or a truncated file fails here.
    EXPECT_EQ(dataSize, file.size() - kWavHeader) << "the sizes are written";
    return {file.begin() + kWavHeader, file.end()};
}

// Three audio tracks of 100, 250 and 80 frames, a data track, the lead-out.
SimulatedDisc Disc() { return SimulatedDisc({{100, true}, {250, true}, {80, true}, {60, false}}); }

class ExtractionTest : public ::testing::Test {
protected:
    ExtractionResult Extract(int track, const std::string& name = "track.wav")
    {
        // An empty name leaves path_ empty, so ExtractTrack gets an empty path and the refusal
        // test skips its file check.
        path_ = name.empty() ? std::string() : dir_.File(name);
        return ExtractTrack(reader_, 0, track, path_, messages_, running_, progress_);
    }

    // drive_ is declared before reader_ because reader_ is built on it; member order fixes the
    // construction order.
    SimulatedCdDrive drive_{Disc()};
    CdReader reader_{drive_};
    RecordingMessageSink messages_;
    std::atomic<bool> running_{true};
    // Filled in by ExtractTrack as it runs; the tests read total and done after it returns.
    ExtractionProgress progress_;
    TempDir dir_;
    std::string path_;
};

TEST_F(ExtractionTest, TrackOf100FramesComesInPiecesAlignedOnTheirOverlap)
{
    ASSERT_TRUE(reader_.Start());
    {
        TrackReader track(reader_);
        ASSERT_TRUE(track.OpenDrive(0));
        ASSERT_EQ(track.SelectTrack(0), TrackChoice::Selected);
        EXPECT_EQ(track.TrackLength(), 100u);
        std::vector<std::size_t> pieces;
        std::vector<std::uint8_t> sound;
        for (auto piece = track.ReadChunk(); !piece.empty(); piece = track.ReadChunk()) {
            pieces.push_back(piece.size() / kFrameBytes);
            sound.insert(sound.end(), piece.begin(), piece.end());
        }
        EXPECT_FALSE(track.Failed());
        // The counts add up to 100, and their running ends are 27, 51, 75, 97 and 100 frames.
        EXPECT_EQ(pieces, (std::vector<std::size_t>{27, 24, 24, 22, 3}));
        EXPECT_EQ(sound, drive_.disc->TrackBytes(0));
        // Every piece after the first starts three frames back; the last asks for its overlap too.
        const auto reads = drive_.ReadRequests();
        std::vector<std::uint32_t> starts;
        for (const auto& read : reads) starts.push_back(read.second);
        // Each start is three frames before the previous piece's end: 27-3=24, 51-3=48, 75-3=72,
        // 97-3=94, and the last read returns only frames 97..99.
        EXPECT_EQ(starts, (std::vector<std::uint32_t>{0, 24, 48, 72, 94}));
    }
    reader_.Stop();
    // The handle count is read only after Stop, once the TrackReader scope has closed.
    EXPECT_EQ(drive_.OpenHandles(), 0) << "the library lets the drive go";
}

TEST_F(ExtractionTest, WritesTheWholeTrack)
{
    EXPECT_EQ(Extract(1), ExtractionResult::Succeeded);
    EXPECT_EQ(SoundOf(path_), drive_.disc->TrackBytes(1));
    EXPECT_TRUE(messages_.messages.empty());
    EXPECT_EQ(progress_.total.load(), 250u);
    EXPECT_EQ(progress_.done.load(), 0u) << "back to 0 at the end";
}

TEST_F(ExtractionTest, JitteryDriveStillGivesTheTrackByteForByte)
{
    // Each read starts up to 8 frames early or 2 late, and off by 4-byte steps;
    // the first read after an open lands where it was asked.
    std::mt19937 random(7);
    // The fixed seed makes the 500 position errors the same on every run.
    std::uniform_int_distribution<int> frames(-8, 2), steps(-20, 20);
    // The leading 0 is the error for the first read, so that read lands exactly.
    drive_.positionErrors = {0};
    for (int i = 0; i < 500; ++i)
        drive_.positionErrors.push_back(frames(random) * static_cast<int>(kFrameBytes) + 4 * steps(random));
    for (const int track : {0, 1}) {
        ASSERT_EQ(Extract(track, "jitter" + std::to_string(track) + ".wav"), ExtractionResult::Succeeded) << track;
        EXPECT_EQ(SoundOf(path_), drive_.disc->TrackBytes(track)) << track;
    }
    EXPECT_TRUE(messages_.messages.empty());
}

struct RefusalCase {
    const char* name;
    int track;
    const char* fileName;
    std::vector<std::string> messages;
};

class ExtractionRefusal : public ExtractionTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ExtractionRefusal, SaysWhyAndLeavesNoFile)
{
    const RefusalCase& c = GetParam();
    EXPECT_EQ(Extract(c.track, c.fileName), ExtractionResult::Failed);
    // Each message as the case has it; the writer's may add the file and the cause.
    const std::vector<std::string> texts = messages_.Texts();
    ASSERT_EQ(texts.size(), c.messages.size());
    // rfind(prefix, 0) == 0 is a starts-with test, which lets a message carry extra text after the
    // expected one.
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].rfind(c.messages[i], 0), 0u) << texts[i];
    if (!path_.empty()) {
        EXPECT_FALSE(std::filesystem::exists(path_));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ExtractionRefusal,
    ::testing::Values(RefusalCase{"NoFileName", 0, "", {cd_text::kNoFileName}},
                      RefusalCase{"TrackPastTheLast", 4, "a.wav", {cd_text::kNoDisc}},
                      RefusalCase{"NegativeTrack", -1, "a.wav", {cd_text::kNoDisc}},
                      RefusalCase{"DataTrack", 3, "a.wav", {cd_text::kNotAudioTrack}},
                      RefusalCase{"NoFolder", 0, "missing/a.wav",
                                  {"ファイルの作成に失敗しました。", cd_text::kCreateFailed}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ExtractionTest, SaysWhenThereIsNoDriveNoDiscOrNoRights)
{
    drive_.present = false;
    EXPECT_EQ(Extract(0), ExtractionResult::Failed);
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{cd_text::kNotCdDrive});

    drive_.present = true;
    drive_.disc.reset();
    messages_.messages.clear();
    EXPECT_EQ(Extract(0), ExtractionResult::Failed);
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{cd_text::kNoDisc});

    // The disc is still gone here, yet the open error is met first, so it decides the messages.
    drive_.openError = EACCES;
    messages_.messages.clear();
    EXPECT_EQ(Extract(0), ExtractionResult::Failed);
    // Refused access adds a rights message for the device path after the not-a-CD-drive message.
    EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{cd_text::kNotCdDrive, NoRightsMessage("/dev/sr0")}));
    EXPECT_NE(NoRightsMessage("/dev/sr0").find("cdrom"), std::string::npos);
}

TEST_F(ExtractionTest, MediaErrorInTheMiddleFailsTheRip)
{
    // Track 1 starts at block 100 after track 0's 100 frames, so block 230 is frame 130 of its
    // 250.
    drive_.mediaErrors = {100 + 130};
    EXPECT_EQ(Extract(1), ExtractionResult::Failed);
    EXPECT_TRUE(messages_.messages.empty()) << "the caller says it ended abnormally";
    EXPECT_FALSE(std::filesystem::exists(path_)) << "no cut track passes for the whole one";
}

TEST_F(ExtractionTest, FullDiskFailsTheRip)
{
    // Writes to /dev/full fail with no space left on Linux, so the rip fails while writing.
    path_ = "/dev/full";
    EXPECT_EQ(ExtractTrack(reader_, 0, 1, path_, messages_, running_, progress_), ExtractionResult::Failed);
    EXPECT_TRUE(std::filesystem::exists("/dev/full")) << "a device is never removed";
}

TEST_F(ExtractionTest, BusyDriveIsAskedAgain)
{
    // The first drive command answers busy; the extraction must retry it and still give every
    // byte.
    drive_.busyCommands = 1;
    EXPECT_EQ(Extract(0), ExtractionResult::Succeeded);
    EXPECT_EQ(SoundOf(path_), drive_.disc->TrackBytes(0));
}

TEST_F(ExtractionTest, CountsTheTracks)
{
    EXPECT_EQ(CountTracks(reader_, 0, messages_), 4);
    drive_.emptyToc = true;
    // An empty table of contents counts as zero tracks and adds no message; only the missing drive
    // below does.
    EXPECT_EQ(CountTracks(reader_, 0, messages_), 0);
    drive_.present = false;
    EXPECT_EQ(CountTracks(reader_, 0, messages_), -1);
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{cd_text::kCannotCount});
    // Without a drive the list is empty and no message is recorded, so the only text is still
    // kCannotCount.
    EXPECT_EQ(ListCdDrives(reader_), std::vector<std::string>{});
    drive_.present = true;
    EXPECT_EQ(ListCdDrives(reader_), std::vector<std::string>{"/dev/sr0"});
}

TEST(TrackExtractor, RunsOnAWorkerAndReportsOnce)
{
    SimulatedCdDrive drive(Disc());
    CdReader reader(drive);
    RecordingMessageSink messages;
    TempDir dir;
    std::promise<ExtractionResult> finished;
    // The worker's reads wait until the second start has been tried.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Every read blocks on the shared future, holding the worker in its first read while the test
    // tries a second Start.
    drive.onRead = [released](std::uint32_t) { released.wait(); };
    TrackExtractor extractor(reader, messages);
    ASSERT_TRUE(extractor.Start([&](ExtractionResult result) { finished.set_value(result); }, 0, 2,
                                dir.File("t.wav")));
    // The refused Start must not create its file, which the last check confirms.
    EXPECT_FALSE(extractor.Start(nullptr, 0, 0, dir.File("u.wav"))) << "one at a time";
    release.set_value();
    EXPECT_EQ(finished.get_future().get(), ExtractionResult::Succeeded);
    // Join comes after the result arrives, so the worker has finished before Running is checked.
    extractor.Join();
    EXPECT_FALSE(extractor.Running());
    EXPECT_EQ(SoundOf(dir.File("t.wav")), drive.disc->TrackBytes(2));
    EXPECT_FALSE(std::filesystem::exists(dir.File("u.wav")));
}

TEST(TrackExtractor, AStopLeavesTheTargetAsItWasAndNothingOfItsOwn)
{
    SimulatedCdDrive drive(Disc());
    CdReader reader(drive);
    RecordingMessageSink messages;
    TempDir dir;
    const std::string target = dir.File("t.wav");
    testing::WriteBytes(target, {'o', 'l', 'd'});
    std::promise<ExtractionResult> finished;
    TrackExtractor extractor(reader, messages);
    // The user stops while the fourth piece (frames 75..98 of the track) is being read.
    drive.onRead = [&](std::uint32_t lba) {
        // Block 172 is track 1's start (100) plus 72, the start of the fourth read; every later
        // read also calls Stop.
        if (lba >= 100 + 72) extractor.Stop();
    };
    ASSERT_TRUE(extractor.Start([&](ExtractionResult result) { finished.set_value(result); }, 0, 1, target));
    EXPECT_EQ(finished.get_future().get(), ExtractionResult::Stopped);
    extractor.Join();
    EXPECT_EQ(testing::ReadBytes(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    // Only the old target remains in the folder, so the stopped rip left no temporary file of its
    // own.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1)
        << "no part of the track is left beside it";
    EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
}  // namespace harkwell
