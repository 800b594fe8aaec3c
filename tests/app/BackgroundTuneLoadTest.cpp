// A tune read on a thread of its own while the interface waits: what it says
// reaches the interface's thread, and a stop keeps nothing of it.
#include "app/BackgroundTuneLoad.h"

#include "fakes/GatedTuneDecoder.h"
#include "fakes/RecordingMessageSink.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <thread>

namespace harkwell {
namespace {

using testing::GatedTuneDecoder;
using testing::RecordingMessageSink;
using testing::TempDir;

// Notes the thread that each message is shown on.
class ThreadNotingSink final : public MessageSink {
public:
    int Show(std::string_view text, MessageKind) override
    {
        shown.emplace_back(std::string(text), std::this_thread::get_id());
        return kMessageOk;
    }
    std::vector<std::pair<std::string, std::thread::id>> shown;
};

// Decodes ten frames, halfway saying so, and notes the thread it ran on.
class TalkingDecoder final : public TuneDecoder {
public:
    std::optional<DecodedTune> DecodeMono(const std::string&, MessageSink& sink, LoadProgress& progress) override
    {
        thread = std::this_thread::get_id();
        progress.Advance(0.5);
        sink.Show("halfway", MessageKind::Plain);
        DecodedTune tune;
        tune.samples = ByteBlock::Allocate(20);
        tune.sampleRate = 44100;
        tune.source = {"talking", 1, 44100};
        return tune;
    }
    std::thread::id thread;
};

// A file the WAV reader does not take, so the decoder is asked for it.
std::string NotAWav(const TempDir& dir)
{
    const std::string path = dir.File("song.mp3");
    testing::WriteBytes(path, {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0});
    return path;
}

TEST(BackgroundTuneLoad, ReadsOffTheCallingThreadAndSaysWhatItHasToSayOnIt)
{
    TempDir dir;
    TalkingDecoder decoder;
    ThreadNotingSink sink;
    bool waited = false;
    const TuneRead read = LoadTuneInBackground(NotAWav(dir), decoder, sink, [&](LoadProgress& progress) {
        waited = true;
        progress.WaitFinished();
        EXPECT_EQ(progress.Permille(), 500);
        EXPECT_TRUE(sink.shown.empty()) << "held until the read has ended";
    });
    EXPECT_TRUE(waited);
    ASSERT_TRUE(read.tune);
    EXPECT_FALSE(read.stopped);
    EXPECT_EQ(read.tune->Frames(), 10u);
    EXPECT_NE(decoder.thread, std::this_thread::get_id());
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].first, "halfway");
    EXPECT_EQ(sink.shown[0].second, std::this_thread::get_id());
}

TEST(BackgroundTuneLoad, AStopKeepsNothingAndSaysNothingWhenEverItComes)
{
    TempDir dir;
    const std::string path = NotAWav(dir);
    // While the read runs, and as it ends: either way the tune there was stays.
    const LoadWait whileReading = [](LoadProgress& progress) {
        while (progress.Permille() == 0) std::this_thread::yield();
        progress.AskStop();
    };
    const LoadWait asItEnds = [](LoadProgress& progress) {
        progress.WaitFinished();
        progress.AskStop();
    };
    const struct {
        LoadWait wait;
        bool readEnds;
    } cases[] = {{whileReading, false}, {asItEnds, true}};
    for (const auto& c : cases) {
        GatedTuneDecoder decoder;
        decoder.Close();
        if (c.readEnds) decoder.Open();
        RecordingMessageSink sink;
        const TuneRead read = LoadTuneInBackground(path, decoder, sink, c.wait);
        EXPECT_FALSE(read.tune);
        EXPECT_TRUE(read.stopped);
        EXPECT_TRUE(sink.messages.empty()) << c.readEnds;
    }
}

}  // namespace
}  // namespace harkwell
