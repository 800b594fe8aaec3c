/*
 * Runs the command-line export against a small work file and checks what it writes, how it refuses
 * a broken work file and how it rejects wrong usage. Each test works in a fresh TempDir and drives
 * the program through RunCli. It then reads the MusicXML back with pugixml and the MIDI output as
 * raw bytes.
 */
#include "fakes/CliRunner.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>

namespace harkwell {
namespace {

using testing::CliResult;
using testing::RunCli;
using testing::TempDir;

// A minimal work with one 4/4 separator and one bar holding a single note of length 4 with keys 60
// and 64; the test below expects instrument 24 to appear as the part name "Nylon String Guitar".
constexpr const char* kWork = R"({ "harkwell": 1, "sampleRate": 44100, "instrument": 24,
  "separators": [ {"start": 0, "time": "4/4", "base": "quarter", "baseLength": 27563} ],
  "bars": [ {"start": 0, "notes": [ {"pos": 0, "len": 4, "keys": [60, 64]} ]} ] })";

using testing::Quoted;

TEST(CliExport, WritesTheScoreAndTheMidiFileOfAWorkFile)
{
    TempDir dir;
    std::ofstream(dir.File("work.json")) << kWork;
    const std::string xml = dir.File("out.musicxml"), midi = dir.File("out.mid");
    const CliResult result =
        RunCli(dir, "export " + Quoted(dir.File("work.json")) + " --musicxml " + Quoted(xml) + " --midi " + Quoted(midi));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(xml.c_str()));
    EXPECT_STREQ(document.child("score-partwise").child("part-list").child("score-part").child_value("part-name"),
                 "Nylon String Guitar");
    const auto bytes = testing::ReadBytes(midi);
    // At least 14 bytes are required, so the comparison of the first four bytes with "MThd" never
    // reads past the end.
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MThd");
    // Nothing but the outputs is left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 5);
}

TEST(CliExport, ABrokenWorkFileExitsWithOneAndIsLeftWhereItIs)
{
    TempDir dir;
    // The JSON lacks its closing brace, so parsing fails before any output is written.
    std::ofstream(dir.File("work.json")) << R"({"harkwell": 1, "sampleRate": 44100)";
    std::ofstream(dir.File("old.mid")) << "old";
    const CliResult result =
        RunCli(dir, "export " + Quoted(dir.File("work.json")) + " --midi " + Quoted(dir.File("old.mid")));
    EXPECT_EQ(result.exitCode, 1);
    // rfind from position 0 can only match at the start, so this checks that the error begins with
    // the message and the work file's path.
    EXPECT_EQ(result.err.rfind("message: The work file cannot be used [" + dir.File("work.json") + ": not valid JSON", 0),
              0u)
        << result.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File("work.json")));
    // The earlier MIDI file keeps its three bytes, because a refused export leaves it untouched.
    EXPECT_EQ(testing::ReadBytes(dir.File("old.mid")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

TEST(CliExport, ExitsWithTwoForWrongUsage)
{
    TempDir dir;
    // A missing work file, --midi with no value, an unknown option and a repeated option are each
    // usage errors.
    for (const char* arguments : {"export", "export w.json", "export w.json --midi", "export w.json --svg a",
                                  "export w.json --midi a --midi b"}) {
        const CliResult result = RunCli(dir, arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_EQ(result.err.rfind("usage: harkwell-cli export WORK.json [--musicxml OUT] [--midi OUT]", 0), 0u)
            << arguments;
    }
}

}  // namespace
}  // namespace harkwell
