// Written bars kept with their tune: the grid to and from the work file's
// bar, and which kept bar a stretch finds.
#include "app/KeptBars.h"

#include "fakes/RecordingMessageSink.h"
#include "fakes/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace harkwell {
namespace {

using testing::RecordingMessageSink;
using testing::TempDir;

TEST(KeptBars, AGridGoesToABarAndComesBackTheSame)
{
    // A chord of a quarter, an eighth rest, a dotted eighth, a rest to the end.
    ScoreGrid grid;
    grid.SetCursor(0);
    ASSERT_TRUE(grid.Write(ScoreGrid::kRest, ScoreGrid::kPositions));
    ASSERT_TRUE(grid.Write(64, 4));
    ASSERT_TRUE(grid.Write(60, 4));
    grid.SetCursor(6);
    ASSERT_TRUE(grid.Write(67, 3));
    const WrittenBar bar = BarFromGrid(1000, grid);
    ASSERT_EQ(bar.notes.size(), 2u);
    EXPECT_EQ(bar.start, 1000u);
    EXPECT_EQ(bar.notes[0].pos, 0);
    EXPECT_EQ(bar.notes[0].len, 4);
    EXPECT_EQ(bar.notes[0].keys, (std::vector<int>{60, 64}));
    EXPECT_EQ(bar.notes[1].pos, 6);
    EXPECT_EQ(bar.notes[1].len, 3);

    const ScoreGrid back = GridFromBar(bar);
    for (int position = 0; position < ScoreGrid::kPositions; ++position) {
        EXPECT_EQ(back.LengthAt(position), grid.LengthAt(position)) << position;
        EXPECT_EQ(back.At(position).count, grid.At(position).count) << position;
    }
    // The chord's notes come back low to high.
    EXPECT_EQ(BarFromGrid(1000, back), bar);
}

// A bar kept in 4/4 and read back into a shorter bar loses what lay past its end.
TEST(KeptBars, ABarReadBackIsCutAtItsBarsLength)
{
    WrittenBar bar;
    bar.notes = {{0, 4, {60}, {}}, {8, 6, {64, 67}, {}}, {14, 2, {72}, {}}};
    const ScoreGrid grid = GridFromBar(bar, 12);
    EXPECT_EQ(grid.BarLength(), 12);
    const WrittenBar back = BarFromGrid(0, grid);
    ASSERT_EQ(back.notes.size(), 2u);
    EXPECT_EQ(back.notes[1].pos, 8);
    EXPECT_EQ(back.notes[1].len, 4);
    EXPECT_EQ(grid.At(12).count, 0);
}

TEST(KeptBars, AStretchFindsTheBarWithinHalfASixteenthAndItComesBackNextRun)
{
    TempDir dir;
    const std::string tune = dir.File("song.wav");
    testing::WriteBytes(tune, std::vector<std::uint8_t>(4000, 7));
    RecordingMessageSink messages;
    SetupData setup;
    ScoreGrid grid;
    grid.SetCursor(0);
    ASSERT_TRUE(grid.Write(ScoreGrid::kRest, ScoreGrid::kPositions));
    ASSERT_TRUE(grid.Write(69, 8));
    {
        KeptBars kept(dir.Path().string(), messages);
        kept.OpenTune(tune, 44100, 2000);
        EXPECT_FALSE(kept.KeptStart(10000, 2756.0));
        ASSERT_TRUE(kept.Keep(10000, grid, setup));
    }
    KeptBars again(dir.Path().string(), messages);
    again.OpenTune(tune, 44100, 2000);
    // A sixteenth of 2756 frames: within 1378 of the bar's first frame.
    const struct {
        std::uint32_t start;
        bool found;
    } cases[] = {{10000, true}, {8700, true}, {11377, true}, {8600, false}, {11400, false}};
    for (const auto& c : cases) {
        const std::optional<std::uint32_t> found = again.KeptStart(c.start, 2756.0);
        EXPECT_EQ(found.has_value(), c.found) << c.start;
        if (found) {
            EXPECT_EQ(*found, 10000u) << c.start;
        }
    }
    const std::optional<ScoreGrid> back = again.Bar(10000);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->At(0).entries[0], 69);
    EXPECT_EQ(back->LengthAt(0), 8);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "work"));
}

TEST(KeptBars, ASixteenthIsAQuarterOfTheQuarterNoteInForce)
{
    SeparatorTable table;
    table.baseNote[0] = 1;  // a quarter of 22050 frames
    table.baseLength[0] = 22050;
    EXPECT_DOUBLE_EQ(SixteenthFramesAt(table, 0), 22050.0 / 4);
    table.InsertSeparator(100000);
    table.baseNote[1] = 0;  // an eighth of 11000 frames
    table.baseLength[1] = 11000;
    EXPECT_DOUBLE_EQ(SixteenthFramesAt(table, 150000), 11000.0 / 2);
}

}  // namespace
}  // namespace harkwell
