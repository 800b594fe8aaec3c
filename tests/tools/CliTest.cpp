/*
 * Runs the info command on built WAV files and on a FLAC file made by ffmpeg, and checks the
 * fields it prints, its refusals and warnings, and its exit codes 0, 1 and 2. The last test
 * compares each command's own usage text with the usage printed for the whole command line.
 */
#include "fakes/CliRunner.h"
#include "fakes/TempDir.h"
#include "fakes/WavBuilder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

namespace harkwell {
namespace {

using testing::TempDir;
using testing::WavBuilder;

using testing::CliResult;
using testing::RunCli;

TEST(CliInfo, PrintsTheTuneAsTheProgramLoadsIt)
{
    TempDir dir;
    const std::string path = dir.File("tune.wav");
    // Stereo 16-bit PCM with an 18-byte fmt chunk and a LIST chunk before the data, holding three
    // frames of two channels.
    testing::WriteBytes(path, WavBuilder()
                                  .Riff()
                                  .Format(2, 44100, 16, 18)
                                  .Chunk("LIST", {1, 2})
                                  .Chunk("data", WavBuilder::Samples16({1, 2, 3, 4, 5, 6}))
                                  .Build());
    const CliResult result = RunCli(dir, "info '" + path + "'");
    EXPECT_EQ(result.exitCode, 0);
    // The loaded tune is mono, while source_channels and source_rate report what the file itself
    // holds.
    EXPECT_EQ(result.out,
              "channels=1\nsamplesPerSec=44100\navgBytesPerSec=88200\nblockAlign=2\nbitsPerSample=16\n"
              "fmtSize=18\ndataSize=12\nlength=6\nframes=3\ncodec=pcm\nsource_channels=2\nsource_rate=44100\n");
    // The LIST chunk is reported as a message, yet the command still succeeds with exit code 0.
    EXPECT_EQ(result.err, "message: file is different format [LIST]\n");
}

TEST(CliInfo, NamesTheDecoderAndTheFilesOwnChannelsAndRateBesideTheTuneAsLoaded)
{
    TempDir dir;
    // Three channels at 96000 Hz: the tune is mono at 48000 Hz.
    const std::string path = dir.File("tune.flac");
    // Needs ffmpeg on the path; the pan filter copies the sine into all three channels.
    const std::string make = "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=1:sample_rate=96000 "
                             "-af 'pan=3c|c0=c0|c1=c0|c2=c0' -c:a flac '" + path + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const CliResult result = RunCli(dir, "info '" + path + "'");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // 96000 Hz becomes 48000 Hz, so one second is 48000 frames of 2 bytes each, or 96000 bytes.
    EXPECT_EQ(result.out,
              "channels=1\nsamplesPerSec=48000\navgBytesPerSec=96000\nblockAlign=2\nbitsPerSample=16\n"
              "fmtSize=16\ndataSize=96000\nlength=96000\nframes=48000\ncodec=flac\nsource_channels=3\nsource_rate=96000\n");
}

TEST(CliInfo, ExitsWithOneWhenTheTuneIsRefused)
{
    TempDir dir;
    const std::string path = dir.File("broken.wav");
    testing::WriteBytes(path, WavBuilder()
                                  .Riff()
                                  .Chunk("fmt ", WavBuilder::FormatBody(1, 44100, 16, 16, 4))
                                  .Chunk("data", {0, 0, 0, 0})
                                  .Build());
    CliResult result = RunCli(dir, "info '" + path + "'");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "message: block size does not fit the format [4]\n");

    result = RunCli(dir, "info '" + dir.File("missing.wav") + "'");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "message: file is not found\n");
}

TEST(CliInfo, ExitsWithTwoForWrongUsage)
{
    TempDir dir;
    for (const char* arguments : {"", "info", "info a.wav b.wav", "play a.wav"}) {
        const CliResult result = RunCli(dir, arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        // Every usage error starts the error text with the program's usage.
        EXPECT_EQ(result.err.rfind("usage: harkwell-cli", 0), 0u) << arguments;
    }
}

// The usage of the whole command line shows every command with every option
// and value that the command's own usage names.
TEST(CliInfo, TheUsageListsEveryCommandWithItsOptions)
{
    TempDir dir;
    // With no arguments, the usage for the whole program goes to the error stream.
    const std::string usage = RunCli(dir, "").err;
    // Each pair holds arguments that make a command print its own usage, together with the
    // command's name; "cd bogus" and "sync-check --bogus" need a wrong subcommand or option to do
    // so.
    const std::pair<const char*, const char*> commands[] = {{"analyze", "analyze"},
                                                            {"stretch", "stretch"},
                                                            {"cd bogus", "cd"},
                                                            {"export", "export"},
                                                            {"sync-check --bogus", "sync-check"}};
    for (const auto& [arguments, command] : commands) {
        const std::string own = RunCli(dir, arguments).err;
        ASSERT_EQ(own.rfind("usage: harkwell-cli ", 0), 0u) << arguments;
        EXPECT_NE(usage.find(std::string("harkwell-cli ") + command), std::string::npos) << command;
        // Each option with its values, as the command's own usage writes it.
        for (std::size_t at = own.find("--"); at != std::string::npos; at = own.find("--", at + 2)) {
            std::size_t end = own.find_first_of(" ]\n", at);
            // A space followed by anything other than '|', '-' or '(' means the option takes a
            // value, so the option text extends to the next delimiter: "[--midi OUT]" yields
            // "--midi OUT", while an option followed by " |" stays on its own.
            if (own.compare(end, 1, " ") == 0 && std::string("|-(").find(own[end + 1]) == std::string::npos)
                end = own.find_first_of(" ]\n", end + 1);  // and the value it takes
            const std::string option = own.substr(at, end - at);
            EXPECT_NE(usage.find(option), std::string::npos) << option << " of " << command << " in\n" << usage;
        }
    }
    // The cd subcommands, with their operands, must also appear in the whole usage.
    for (const char* subcommand : {"cd drives", "cd toc DEVICE", "cd rip DEVICE TRACK OUT.wav"})
        EXPECT_NE(usage.find(subcommand), std::string::npos) << subcommand;
}

}  // namespace
}  // namespace harkwell
