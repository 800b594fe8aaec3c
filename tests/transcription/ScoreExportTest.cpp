/*
 * Checks that ScoreFileFormatOf chooses a format from the file name's final extension only,
 * ignoring case, and returns nothing for other names. It also checks that ExportScore writes a
 * MIDI file or a MusicXML file, whichever format it is given, and reports nothing.
 */
#include "transcription/ScoreExport.h"

#include "fakes/RecordingMessageSink.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>

namespace harkwell {
namespace {

TEST(ScoreExportTest, TheNamesEndingChoosesTheFormat)
{
    using F = ScoreFileFormat;
    // "/a.mid/tune" shows that an extension on a folder does not count, and ".mid" alone is a name
    // without an extension.
    const std::pair<const char*, std::optional<F>> cases[] = {
        {"/a/tune.musicxml", F::MusicXml}, {"tune.XML", F::MusicXml}, {"/a/tune.mid", F::Midi},
        {"tune.MIDI", F::Midi},           {"tune.mxl", std::nullopt}, {"/a.mid/tune", std::nullopt},
        {"tune", std::nullopt},           {".mid", std::nullopt},
    };
    for (const auto& [path, format] : cases) EXPECT_EQ(ScoreFileFormatOf(path), format) << path;
}

TEST(ScoreExportTest, EachFormatWritesItsOwnKindOfFile)
{
    testing::TempDir dir;
    testing::RecordingMessageSink sink;
    Transcription work;
    work.frames = 88200;
    // The work is one bar holding a single note four sixteenths long.
    work.bars = {{0, {{0, 4, {60}, {}}}, {}}};
    ASSERT_TRUE(ExportScore(dir.File("a.mid"), ScoreFileFormat::Midi, work, sink));
    ASSERT_TRUE(ExportScore(dir.File("a.musicxml"), ScoreFileFormat::MusicXml, work, sink));
    const auto midi = testing::ReadBytes(dir.File("a.mid"));
    const auto xml = testing::ReadBytes(dir.File("a.musicxml"));
    ASSERT_GE(midi.size(), 4u);
    // Every Standard MIDI File begins with the chunk ID "MThd".
    EXPECT_EQ(std::string(midi.begin(), midi.begin() + 4), "MThd");
    EXPECT_NE(std::string(xml.begin(), xml.end()).find("<score-partwise"), std::string::npos);
    EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
}  // namespace harkwell
