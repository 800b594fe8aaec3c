/*
 * Runs the stretch command on generated tunes and checks the speed, pitch, format and bytes of
 * what it writes, as well as how it refuses bad input or arguments. Input WAVs come from
 * WavBuilder through WriteTune, or from ffmpeg for a compressed file. Each output is read back
 * with WaveData::Load, then compared with the library's own speed change or measured with
 * MiddleFrequency. Further tests cover failed writes under a shell file size limit, a FIFO as the
 * output and usage errors, and each checks that no unexpected file is left behind.
 */
#include "audio/SampleFormat.h"
#include "audio/WaveData.h"

#include "fakes/RecordingMessageSink.h"
#include "fakes/CliRunner.h"
#include "fakes/TempDir.h"
#include "fakes/WavBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

namespace harkwell {
namespace {

using testing::RecordingMessageSink;
using testing::TempDir;
using testing::WavBuilder;

using testing::CliResult;
using testing::RunCli;

using testing::Quoted;

// One second of a 100 Hz sine at 44100 Hz: splice points every 882 samples.
std::vector<std::int16_t> Sine100(int channels)
{
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 44100; ++i) {
        // The period is 441 samples; each value is repeated once per channel, so every channel
        // carries the same signal, interleaved frame by frame.
        const auto s = static_cast<std::int16_t>(std::lround(10000 * std::sin(2 * std::acos(-1.0) * 100 * i / 44100)));
        samples.insert(samples.end(), static_cast<std::size_t>(channels), s);
    }
    return samples;
}

// Writes a PCM header at 44100 Hz with the given channels and bits; `data` must already be raw
// bytes in that layout.
void WriteTune(const std::string& path, std::uint16_t channels, std::uint16_t bits, const WavBuilder::Bytes& data)
{
    testing::WriteBytes(path, WavBuilder().Riff().Format(channels, 44100, bits).Chunk("data", data).Build());
}

TEST(CliStretch, TheSplicerWritesTheTuneAtTheNewSpeed)
{
    TempDir dir;
    const std::string in = dir.File("in.wav"), out = dir.File("out.wav");
    // The input is stereo 16-bit, while the written tune is mono, as the expected format below
    // shows.
    WriteTune(in, 2, 16, WavBuilder::Samples16(Sine100(2)));

    // Twice as fast: of the 50 stretches of 882 samples every other one goes.
    CliResult result = RunCli(dir, "stretch " + Quoted(in) + " 2 " + Quoted(out) + " --engine splice");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "frames_in=44100 frames_out=22050\n");
    EXPECT_EQ(result.err, "");
    RecordingMessageSink sink;
    std::optional<WaveData> written = WaveData::Load(out, sink);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->Format(), (WaveFormat{1, 1, 44100, 88200, 2, 16}));
    EXPECT_EQ(written->Frames(), 22050u);
    EXPECT_TRUE(sink.messages.empty());

    // Half as fast: the same as the engine gives the same tune.
    result = RunCli(dir, "stretch " + Quoted(in) + " 0.5 " + Quoted(out) + " --engine splice");
    // Builds the expected tune the way the command does (load, mix to mono, change speed), and the
    // output must match it byte for byte.
    std::optional<WaveData> expected = WaveData::Load(in, sink);
    ASSERT_TRUE(expected);
    expected->MixToMono();
    ASSERT_TRUE(expected->ChangeSpeed(0.5, 8, sink));
    // Half speed doubles the 44100 input frames to about 88200.
    ASSERT_NEAR(double(expected->Frames()), 88200, 2);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "frames_in=44100 frames_out=" + std::to_string(expected->Frames()) + "\n");
    written = WaveData::Load(out, sink);
    ASSERT_TRUE(written);
    EXPECT_TRUE(std::ranges::equal(written->Samples(), expected->Samples()));
    // The sink is shared by every load and speed change above, so this checks that none of them
    // reported anything.
    EXPECT_TRUE(sink.messages.empty());
}

// A steady tone's frequency in the middle of a written tune: its rising zero
// crossings, placed between samples, over the time they span.
double MiddleFrequency(const WaveData& tune)
{
    std::vector<double> s;
    const auto bytes = tune.Samples();
    const WaveFormat& format = tune.Format();
    // Reads only the first sample of each frame, stepping by blockAlign, and converts it to a
    // float.
    for (std::size_t at = 0; at + format.blockAlign <= bytes.size(); at += format.blockAlign)
        s.push_back(SampleToFloat(bytes.data() + at, format.bitsPerSample));
    double first = -1, last = -1;
    int crossings = 0;
    // Skips the first and last fifth of the tune, so the edges of the stretched output do not
    // disturb the count.
    for (std::size_t i = s.size() / 5 + 1; i < s.size() - s.size() / 5; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            // Linear interpolation between the two samples: for -0.2 followed by 0.6 the crossing
            // lies 0.25 past sample i - 1.
            const double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    // There are crossings - 1 full periods between the first and last crossing; the rate is fixed
    // at 44100 Hz, the rate every tune in these tests is written at.
    return (crossings - 1) * 44100.0 / (last - first);
}

// The fine engine is the default: the pitch kept at every speed and width,
// or moved by --pitch, with the splicer too.
TEST(CliStretch, TheFineEngineKeepsThePitchOrMovesItBySemitones)
{
    TempDir dir;
    const std::string mono = dir.File("a4.wav"), stereo8 = dir.File("a4-8.wav"), out = dir.File("out.wav");
    std::vector<std::int16_t> a4;
    // Two seconds of a 440 Hz sine, which is 88200 frames.
    for (int i = 0; i < 2 * 44100; ++i)
        a4.push_back(static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * std::acos(-1.0) * 440 * i / 44100))));
    WriteTune(mono, 1, 16, WavBuilder::Samples16(a4));
    WavBuilder::Bytes eight;
    // Unsigned 8-bit samples centred on 128, each written twice for the two channels; for example,
    // 12000 becomes 128 + 46 = 174.
    for (const std::int16_t s : a4) eight.insert(eight.end(), 2, static_cast<std::uint8_t>(128 + s / 256));
    WriteTune(stereo8, 2, 8, eight);
    const struct {
        std::string in, arguments;
        double speed, hz;
    } cases[] = {
        {mono, " 0.5", 0.5, 440},
        {mono, " 0.65", 0.65, 440},
        {mono, " 1.5 --engine fine", 1.5, 440},
        {mono, " 1 --pitch 3", 1, 523.2511},          // A4 up to C5
        {mono, " 1 --pitch -0.5", 1, 427.4740},       // half a semitone down
        {stereo8, " 0.5", 0.5, 440},                  // no refusal for 8 bits
        {mono, " 0.5 --engine splice --pitch 3", 0.5, 523.2511},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in + c.arguments);
        // The first word after the leading space is the speed and the rest are the options: " 1
        // --pitch 3" gives "1" and " --pitch 3". With no further space, find returns npos and
        // substr takes the whole remainder, so " 0.5" gives "0.5" and "".
        const std::string speed = c.arguments.substr(1, c.arguments.find(' ', 1) - 1);
        const std::string options = c.arguments.substr(1 + speed.size());
        const CliResult result = RunCli(dir, "stretch " + Quoted(c.in) + " " + speed + " " + Quoted(out) + options);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        RecordingMessageSink sink;
        const std::optional<WaveData> written = WaveData::Load(out, sink);
        ASSERT_TRUE(written);
        const double frames = 2 * 44100 / c.speed;
        // The frame count may differ from 88200 / speed by up to 1 percent.
        EXPECT_NEAR(written->Frames(), frames, 0.01 * frames);
        EXPECT_EQ(result.out, "frames_in=88200 frames_out=" + std::to_string(written->Frames()) + "\n");
        // The pitch must be within 5 cents of the target; the targets are 440 times 2 to the power
        // semitones / 12.
        EXPECT_NEAR(1200 * std::log2(MiddleFrequency(*written) / c.hz), 0.0, 5.0);
    }
}

TEST(CliStretch, AnyFormatAtSpeedOneIsWrittenExactlyAsLoaded)
{
    TempDir dir;
    const std::string in = dir.File("in.ogg"), out = dir.File("out.wav");
    // Needs ffmpeg with libvorbis on the path; it makes one and a half seconds of a 330 Hz stereo
    // tone at 48000 Hz.
    const std::string make = "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=330:duration=1.5:sample_rate=48000 "
                             "-ac 2 -c:a libvorbis " + Quoted(in);
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const CliResult result = RunCli(dir, "stretch " + Quoted(in) + " 1 " + Quoted(out));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    RecordingMessageSink sink;
    const std::optional<WaveData> loaded = WaveData::LoadMono(in, sink);
    const std::optional<WaveData> written = WaveData::Load(out, sink);
    ASSERT_TRUE(loaded && written);
    // The output is mono 16-bit at the source rate, and 1.5 s at 48000 Hz is 72000 frames.
    EXPECT_EQ(written->Format(), (WaveFormat{1, 1, 48000, 96000, 2, 16}));
    EXPECT_EQ(written->Frames(), 72000u);
    // At speed 1 the written samples equal those the loader gives for the input mixed to mono.
    EXPECT_TRUE(std::ranges::equal(written->Samples(), loaded->Samples()));
    EXPECT_TRUE(sink.messages.empty());
}

TEST(CliStretch, ExitsWithOneAndWritesNothingWhenRefused)
{
    TempDir dir;
    const std::string good = dir.File("good.wav"), eightBit = dir.File("eight.wav"), out = dir.File("out.wav");
    WriteTune(good, 1, 16, WavBuilder::Samples16(Sine100(1)));
    // 1000 bytes of 0x80, the midpoint of unsigned 8-bit samples.
    WriteTune(eightBit, 1, 8, WavBuilder::Bytes(1000, 0x80));
    const struct {
        std::string in, out, options, err;
    } cases[] = {
        {dir.File("missing.wav"), out, "", "message: file is not found\n"},
        {eightBit, out, " --engine splice", "message: sample width is not supported for speed change [8 bits]\n"},
        {good, dir.File("no-such-folder/out.wav"), "",
         "message: Could not create the file. [" + dir.File("no-such-folder") + ": No such file or directory]\n"},
    };
    for (const auto& c : cases) {
        const CliResult result = RunCli(dir, "stretch " + Quoted(c.in) + " 1.5 " + Quoted(c.out) + c.options);
        EXPECT_EQ(result.exitCode, 1) << c.in;
        EXPECT_EQ(result.out, "") << c.in;
        EXPECT_EQ(result.err, c.err) << c.in;
        EXPECT_FALSE(std::filesystem::exists(c.out)) << c.in;
    }
}

// The command in a shell whose file size limit lets OUT grow to 8 KiB only:
// past it the command is killed (SIGXFSZ), or, with the signal ignored, its
// writes fail as on a full disk.
int RunWithFileSizeLimit(const std::string& arguments, bool ignoreTheSignal)
{
    // ulimit -f counts 512-byte blocks, so 16 means 8 KiB; core dumps are turned off because the
    // default action of SIGXFSZ dumps core.
    std::string script = "ulimit -c 0; ulimit -f 16; ";
    // An ignored signal stays ignored across exec, so writes past the limit fail with an error
    // instead of killing the program.
    if (ignoreTheSignal) script += "trap '' XFSZ; ";
    // exec replaces the shell with the program, so the status is the program's own; all output is
    // discarded.
    script += "exec '" + std::string(HARKWELL_CLI_PATH) + "' " + arguments + " >/dev/null 2>&1";
    const std::string command = "sh -c \"" + script + "\"";
    // std::system returns a wait status, which the caller decodes with the W* macros.
    return std::system(command.c_str());
}

TEST(CliStretch, AKilledOrFailedWriteLeavesTheOldOutWholeAndNothingElse)
{
    TempDir dir;
    const std::string in = dir.File("in.wav"), out = dir.File("out.wav");
    WriteTune(in, 1, 16, WavBuilder::Samples16(Sine100(1)));
    const std::vector<std::uint8_t> old = {1, 2, 3, 4, 5};
    for (const bool ignoreTheSignal : {false, true}) {
        testing::WriteBytes(out, old);
        // Half speed of one second makes about 88200 16-bit frames, far past the 8 KiB limit.
        const int status = RunWithFileSizeLimit("stretch " + Quoted(in) + " 0.5 " + Quoted(out), ignoreTheSignal);
        if (ignoreTheSignal) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 1);
        } else {
            // A killed program may appear as signalled, or as an exit status above 128 when a
            // shell reports the signal.
            EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 128));
        }
        // The old five bytes must survive in both cases.
        EXPECT_EQ(testing::ReadBytes(out), old) << ignoreTheSignal;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path() != in && entry.path() != out) left.push_back(entry.path().filename());
        // A kill cannot tidy up after itself; a failure removes its temporary file.
        EXPECT_EQ(left.size(), ignoreTheSignal ? 0u : 1u) << ignoreTheSignal;
        // Leftover files are removed, so the next iteration counts only what it made.
        for (const std::string& name : left) std::filesystem::remove(dir.File(name));
    }
}

TEST(CliStretch, NeverRemovesWhatItDidNotMake)
{
    TempDir dir;
    const std::string in = dir.File("in.wav"), fifo = dir.File("out.wav");
    WriteTune(in, 1, 16, WavBuilder::Samples16(Sine100(1)));
    // A FIFO sits at the output path, and the command must refuse it rather than write to it or
    // replace it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // In the program's own language, as asked.
    const CliResult result = RunCli(dir, "--lang ja stretch " + Quoted(in) + " 2 " + Quoted(fifo));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "message: ファイルの作成に失敗しました。 [" + fifo + ": a FIFO, not a regular file]\n");
    struct stat info {};
    // lstat looks at the entry itself, so this confirms the FIFO is still there and has not been
    // replaced by a file or a link.
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(CliStretch, ExitsWithTwoForWrongUsage)
{
    TempDir dir;
    const std::string in = Quoted(dir.File("in.wav")), out = Quoted(dir.File("out.wav"));
    WriteTune(dir.File("in.wav"), 1, 16, WavBuilder::Samples16(Sine100(1)));
    // Each case breaks one rule: missing or extra operands; a speed that is zero, negative, not
    // finite, overflowing, not wholly a number, padded, empty, hex or signed with a plus; --engine
    // with no value or an unknown one; --pitch out of range or not a number; or an unknown option.
    const std::string cases[] = {
        "stretch",
        "stretch " + in + " 2",
        "stretch " + in + " 2 " + out + " extra",
        "stretch " + in + " 0 " + out,
        "stretch " + in + " -1 " + out,
        "stretch " + in + " nan " + out,
        "stretch " + in + " inf " + out,
        "stretch " + in + " 1e999 " + out,
        "stretch " + in + " fast " + out,
        "stretch " + in + " 2x " + out,
        "stretch " + in + " '' " + out,
        "stretch " + in + " ' 2' " + out,
        "stretch " + in + " '2 ' " + out,
        "stretch " + in + " 0x2 " + out,
        "stretch " + in + " +2 " + out,
        "stretch " + in + " 2 " + out + " --engine",
        "stretch " + in + " 2 " + out + " --engine fast",
        "stretch " + in + " 2 " + out + " --pitch 13",
        "stretch " + in + " 2 " + out + " --pitch -12.5",
        "stretch " + in + " 2 " + out + " --pitch up",
        "stretch " + in + " 2 " + out + " --pitch nan",
        "stretch " + in + " 2 " + out + " --speed 2",
    };
    for (const std::string& arguments : cases) {
        const CliResult result = RunCli(dir, arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_EQ(result.out, "") << arguments;
        EXPECT_NE(result.err.find("usage: harkwell-cli stretch IN SPEED OUT.wav"), std::string::npos) << arguments;
        // A usage error never creates the output file.
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.wav"))) << arguments;
    }
}

}  // namespace
}  // namespace harkwell
