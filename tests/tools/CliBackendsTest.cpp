#include "fakes/CliRunner.h"
#include "fakes/TempDir.h"
#include "platform/module/BackendModule.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace harkwell {
namespace {

using testing::CliResult;
using testing::Quoted;
using testing::RunProgram;
using testing::TempDir;

// A second of 440 Hz, as a WAV file (read without the module) and as FLAC (decoded through it).
struct Tunes {
    std::string wav, flac;
};
Tunes MakeTunes(const TempDir& dir)
{
    Tunes tunes{dir.File("tune.wav"), dir.File("tune.flac")};
    const std::string make = "sox -n -r 44100 -b 16 -c 1 " + Quoted(tunes.wav) + " synth 1 sine 440 vol 0.5 && sox " +
                             Quoted(tunes.wav) + " " + Quoted(tunes.flac);
    EXPECT_EQ(std::system(make.c_str()), 0) << make;
    return tunes;
}

// The maths library this test runs on: a real shared object that is no module of ours.
std::string ForeignLibrary()
{
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&::cbrt)), &info), 0);
    return info.dli_fname != nullptr ? info.dli_fname : "";
}

TEST(CliBackends, TheProgramStartsWithoutTheSoundAndDecodingLibraries)
{
    // What the dynamic loader would load at the start, without starting the program.
    const std::string command = std::string("LD_TRACE_LOADED_OBJECTS=1 '") + HARKWELL_CLI_PATH + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string loaded;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) loaded += buffer;
    ASSERT_EQ(pclose(pipe), 0) << loaded;
    ASSERT_NE(loaded.find("libc.so"), std::string::npos) << loaded;
    for (const char* library : {"libavformat", "libavcodec", "libswresample", "libavutil", "librubberband",
                                "libportaudio", "libfluidsynth", "libpulse", "libasound", "libQt6"})
        EXPECT_EQ(loaded.find(library), std::string::npos) << library << " is loaded at the start:\n" << loaded;
}

TEST(CliBackends, AnInstalledProgramFindsTheModuleInItsPrivateLibraryFolder)
{
    TempDir dir;
    const Tunes tunes = MakeTunes(dir);
    const std::filesystem::path bin = dir.Path() / "bin";
    std::filesystem::create_directories(bin);
    const std::string program = (bin / "harkwell-cli").string();
    std::filesystem::copy_file(HARKWELL_CLI_PATH, program);
    const std::filesystem::path module = BackendModuleCandidates(bin.string()).at(1);
    ASSERT_NE(module.parent_path(), bin);
    std::filesystem::create_directories(module.parent_path());
    std::filesystem::copy_file(HARKWELL_BACKENDS_PATH, module);

    const CliResult run = RunProgram(dir, program, "info " + Quoted(tunes.flac));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("codec=flac\n"), std::string::npos) << run.out;
}

// Without its module, or with a broken one, the program still reads and
// guesses WAV tunes; a command that needs the module says why it cannot
// run, ends with 1 and writes nothing.
TEST(CliBackends, AMissingOrBrokenModuleIsToldByTheCommandThatNeedsIt)
{
    struct Case {
        const char* name;
        std::string module;  // copied in as the module; empty for none
        std::string detail;  // what the message names
    };
    const std::string garbage = "garbage";
    for (const Case& c : {Case{"missing", "", "harkwell-backends.so is not in "},
                          Case{"not a shared object", garbage, "harkwell-backends.so: "},
                          Case{"another library", ForeignLibrary(), "not the module of this harkwell-cli"}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Tunes tunes = MakeTunes(dir);
        const std::string program = dir.File("harkwell-cli");
        std::filesystem::copy_file(HARKWELL_CLI_PATH, program);
        if (c.module == garbage)
            testing::WriteBytes(dir.File(kBackendsModuleFile), {'n', 'o', 't', ' ', 'E', 'L', 'F', '\n'});
        else if (!c.module.empty())
            std::filesystem::copy_file(c.module, dir.File(kBackendsModuleFile));

        CliResult run = RunProgram(dir, program, "guess-bar " + Quoted(tunes.wav) + " 0 44099");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        run = RunProgram(dir, program, "info " + Quoted(tunes.wav));
        EXPECT_EQ(run.exitCode, 0) << run.err;

        const std::string told = "message: The sound and decoding module that this command needs cannot be loaded. [";
        for (const std::string& arguments :
             {"info " + Quoted(tunes.flac), "stretch " + Quoted(tunes.wav) + " 1.5 " + Quoted(dir.File("out.wav")),
              std::string("sync-check")}) {
            run = RunProgram(dir, program, arguments);
            EXPECT_EQ(run.exitCode, 1) << arguments;
            EXPECT_EQ(run.out, "") << arguments;
            EXPECT_EQ(run.err.rfind(told, 0), 0u) << arguments << ": " << run.err;
            EXPECT_NE(run.err.find(c.detail), std::string::npos) << arguments << ": " << run.err;
        }
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.wav")));
    }
}

}  // namespace
}  // namespace harkwell
