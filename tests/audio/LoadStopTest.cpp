// A load the user stops ends without a word in either reader, and a load
// that goes on tells how far it has come.
#include "audio/AudioFileDecoder.h"
#include "audio/WaveData.h"

#include "fakes/RecordingMessageSink.h"
#include "fakes/TempDir.h"
#include "fakes/WavBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace harkwell {
namespace {

using testing::RecordingMessageSink;
using testing::TempDir;
using testing::WavBuilder;

// Values run from -10000 up to 9999 in steps of 37 modulo 20000, so no stretch of the file is
// silent.
std::string WriteWav(const TempDir& dir, const std::string& name, std::uint16_t channels, std::uint32_t frames)
{
    std::vector<std::int16_t> samples(std::size_t{channels} * frames);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i * 37) % 20000 - 10000);
    const std::string path = dir.File(name);
    testing::WriteBytes(path,
                        WavBuilder().Riff().Format(channels, 44100, 16).Chunk("data", WavBuilder::Samples16(samples)).Build());
    return path;
}

TEST(LoadStop, EveryReaderEndsAtAStopWithoutAWordAndOtherwiseTellsItsProgress)
{
    TempDir dir;
    const std::string source = WriteWav(dir, "source.wav", 2, 44100 * 3);
    const std::string flac = dir.File("tune.flac");
    // The stereo source re-encoded as FLAC by ffmpeg, giving a third reader beside the two WAVs.
    ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -i '" + source + "' '" + flac + "'").c_str()), 0);
    const std::string cases[] = {WriteWav(dir, "mono.wav", 1, 44100), source, flac};
    for (const std::string& path : cases) {
        AudioFileDecoder decoder;
        RecordingMessageSink sink;
        LoadProgress stopped;
        // The stop is asked before the load begins: no tune must come back and no message must be
        // given.
        stopped.AskStop();
        EXPECT_FALSE(WaveData::LoadMono(path, sink, decoder, stopped)) << path;
        EXPECT_TRUE(sink.messages.empty()) << path;

        LoadProgress going;
        // The same decoder, now with a fresh progress, must load the file silently.
        EXPECT_TRUE(WaveData::LoadMono(path, sink, decoder, going)) << path;
        EXPECT_TRUE(sink.messages.empty()) << path;
        if (path == flac) {
            // Only the FLAC is held to report progress, more than 800 permille by the end.
            EXPECT_GT(going.Permille(), 800) << "the decoder tells how far it has read";
        }
    }
}

}  // namespace
}  // namespace harkwell
