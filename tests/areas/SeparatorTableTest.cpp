/*
 * Tests SeparatorTable and the functions that turn it into bar and beat lines. The table keeps
 * parallel arrays of start frame, base-note index, time-signature index and base length in frames,
 * with separatorCount entries in use. TableOf writes those arrays directly, to build states that
 * the editing methods would never make, such as tables that Repair must fix. Line placement is
 * checked in two ways. Hand-worked cases are compared as written, and random tables are compared
 * against WalkFromTheStart, a slow step-by-step reference. The visible-view function is checked
 * against the full-tune list filtered to the view.
 */
#include "areas/SeparatorTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace harkwell {
namespace {

constexpr std::uint32_t kRate = 44100;

// Separators at the given starts, each (start, baseNote, timeSignature, baseLength).
SeparatorTable TableOf(std::initializer_list<std::array<std::int32_t, 4>> separators)
{
    SeparatorTable table;
    // The count is reset so the given entries replace the default first separator rather than
    // following it.
    table.separatorCount = 0;
    for (const auto& [start, note, signature, length] : separators) {
        const auto i = static_cast<std::size_t>(table.separatorCount++);
        table.start[i] = start;
        table.baseNote[i] = note;
        table.timeSignature[i] = signature;
        table.baseLength[i] = length;
    }
    return table;
}

TEST(SeparatorTable, DefaultsGiveSixtyBeatsAndABarEveryFourSeconds)
{
    const SeparatorTable table;
    EXPECT_EQ(table.separatorCount, 1);
    // The default separator is an eighth note of 22050 frames at 44100 Hz: 500 ms, and 60
    // quarter-note beats a minute.
    EXPECT_EQ(table.Tempo(0, kRate), 60);
    EXPECT_EQ(table.LengthMilliseconds(0, kRate), 500);
    // A 4/4 bar is eight eighths, which is 176400 frames or four seconds. Bar lines fall at 0,
    // 176400, … 882000, six of them, and the next one at 1058400 lies past the 1,000,000-frame
    // end. This list holds only bar lines, and it includes the one at frame 0.
    const auto lines = TuneBarLines(table, 1'000'000, 1024);
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].position, static_cast<std::int32_t>(k * 176400));
        EXPECT_EQ(lines[k].colour, kBarLineColour);
    }
}

TEST(SeparatorTable, InsertsWithTheValuesOfTheSeparatorBefore)
{
    SeparatorTable table = TableOf({{0, 0, 0, 22050}, {1000, 1, 1, 30000}, {2000, 2, 0, 40000}, {5000, 3, 1, 50000}});
    const SeparatorTable before = table;
    // Both inserts are refused: a start that already exists, and one before the first separator.
    // The table is left exactly as it was.
    table.InsertSeparator(2000);
    table.InsertSeparator(-5);
    EXPECT_EQ(table.separatorCount, 4);
    EXPECT_EQ(table.start, before.start);

    // A new separator copies the values of the one in force at its start, here the separator at
    // 2000, and the later entries move up one slot.
    table.InsertSeparator(3000);
    ASSERT_EQ(table.separatorCount, 5);
    EXPECT_EQ(table.start[3], 3000);
    EXPECT_EQ(table.baseNote[3], 2);
    EXPECT_EQ(table.timeSignature[3], 0);
    EXPECT_EQ(table.baseLength[3], 40000);
    EXPECT_EQ(table.start[4], 5000);
    EXPECT_EQ(table.baseLength[4], 50000);

    table.InsertSeparator(9000);  // after the last
    EXPECT_EQ(table.separatorCount, 6);
    EXPECT_EQ(table.baseNote[5], 3);
}

TEST(SeparatorTable, AFullTableTakesNoMore)
{
    SeparatorTable table;
    // The default separator plus kMaxSeparators - 1 inserts fills the table exactly.
    for (int k = 1; k < kMaxSeparators; ++k) table.InsertSeparator(k * 10);
    ASSERT_EQ(table.separatorCount, kMaxSeparators);
    // When the table is full, an insert is ignored outright: nothing shifts, so start[1] is still
    // 10.
    table.InsertSeparator(5);
    EXPECT_EQ(table.separatorCount, kMaxSeparators);
    EXPECT_EQ(table.start[1], 10);
}

TEST(SeparatorTable, DeletesAnyButTheFirst)
{
    SeparatorTable table = TableOf({{0, 0, 0, 22050}, {1000, 1, 1, 30000}, {2000, 2, 0, 40000}});
    // Index 0 and any index at or past the count are refused. A successful delete moves the later
    // entries down one slot.
    EXPECT_FALSE(table.DeleteSeparator(0));
    EXPECT_FALSE(table.DeleteSeparator(3));
    EXPECT_TRUE(table.DeleteSeparator(1));
    ASSERT_EQ(table.separatorCount, 2);
    EXPECT_EQ(table.start[1], 2000);
    EXPECT_EQ(table.baseNote[1], 2);
    EXPECT_EQ(table.baseLength[1], 40000);
}

TEST(SeparatorTable, RefusesBaseLengthsBelowATenthOfASecond)
{
    SeparatorTable table;
    // 4410 frames, a tenth of a second at 44100 Hz, is the smallest length accepted. SetBaseLength
    // takes no rate, so the limit is a fixed frame count.
    EXPECT_FALSE(table.SetBaseLength(0, 4409));
    EXPECT_EQ(table.baseLength[0], kDefaultBaseLength);
    EXPECT_TRUE(table.SetBaseLength(0, 4410));
    EXPECT_EQ(table.baseLength[0], 4410);
}

TEST(SeparatorTable, FindsTheGoverningSeparator)
{
    const SeparatorTable table = TableOf({{0, 0, 0, 22050}, {1000, 0, 0, 22050}, {2000, 0, 0, 22050}});
    // The governing separator is the last one whose start is at or before the position. Positions
    // before 0 map to the first separator, and anything past the last start maps to the last.
    const std::pair<std::int32_t, int> cases[] = {{-1, 0}, {0, 0}, {999, 0}, {1000, 1}, {1999, 1}, {2000, 2}, {99999, 2}};
    for (const auto& [position, index] : cases) EXPECT_EQ(table.SeparatorAt(position), index) << position;
}

TEST(SeparatorTable, ChangingTheNoteValueKeepsTheTempo)
{
    SeparatorTable table;
    // The base length scales with the note value so the tempo stays put. Going from eighth to
    // quarter doubles 22050 to 44100, and going from quarter to whole (index 3) multiplies 44100
    // by four to 176400.
    table.ChangeBaseNote(0, 1);
    EXPECT_EQ(table.baseNote[0], 1);
    EXPECT_EQ(table.baseLength[0], 44100);
    EXPECT_EQ(table.Tempo(0, kRate), 60);
    table.ChangeBaseNote(0, 3);
    EXPECT_EQ(table.baseLength[0], 176400);
    EXPECT_EQ(table.Tempo(0, kRate), 60);
    // A quarter note of 22050 frames is 120 beats a minute.
    table = TableOf({{0, 1, 0, 22050}});
    EXPECT_EQ(table.Tempo(0, kRate), 120);
}

TEST(SeparatorTable, ATempoSetsTheBaseLengthThatShowsIt)
{
    struct Case {
        int baseNote, bpm;
        std::int32_t length;  // 0: refused, the length kept
    };
    // The length is the quarter-note length 44100 * 60 / bpm, scaled to the base note. At 133 bpm,
    // 2646000 / 133 = 19894.7 is truncated to 19894, which still reads back as 133. Refused cases
    // are 0 bpm, and any tempo whose length would fall under 4410 frames: 601 bpm gives 4402, and
    // an eighth at 1200 gives 1102.
    const Case cases[] = {
        {1, 120, 22050}, {0, 120, 11025}, {3, 60, 176400}, {1, 133, 19894}, {1, 7, 378000},
        {1, 600, 4410},  {1, 601, 0},     {1, 0, 0},       {0, 1200, 0},    {2, 1, 5292000},
    };
    for (const Case& c : cases) {
        SeparatorTable table = TableOf({{0, c.baseNote, 0, 50000}});
        const bool set = table.SetTempo(0, c.bpm, kRate);
        EXPECT_EQ(set, c.length != 0) << c.bpm;
        EXPECT_EQ(table.baseLength[0], set ? c.length : 50000) << c.bpm;
        if (set) {
            EXPECT_EQ(table.Tempo(0, kRate), c.bpm);
        }
    }
}

TEST(SeparatorTable, AShorterNoteValueKeepsAtLeastOneFrame)
{
    // A table read from a file may hold lengths far below what the dialog takes.
    SeparatorTable table = TableOf({{0, 3, 0, 7}});
    // Changing from whole to eighth divides 7 frames by 8. The result is kept at 1 frame instead
    // of 0, so Repair still finds the table intact.
    table.ChangeBaseNote(0, 0);
    EXPECT_EQ(table.baseNote[0], 0);
    EXPECT_EQ(table.baseLength[0], 1);
    EXPECT_TRUE(table.Repair());
}

TEST(FramesFromMilliseconds, GivesTheShortestLengthShowingAtLeastThatMany)
{
    const std::tuple<int, std::uint32_t, std::int32_t> cases[] = {
        {1, 44100, 45}, {500, 44100, 22050}, {1000, 48000, 48000}, {3, 8000, 24}, {0, 44100, 0}};
    for (const auto& [ms, rate, frames] : cases) {
        EXPECT_EQ(FramesFromMilliseconds(ms, rate), frames) << ms << " ms at " << rate;
        if (frames > 0) {
            // One frame fewer must show fewer milliseconds, which proves the answer is the
            // shortest length that still shows ms.
            SeparatorTable table = TableOf({{0, 0, 0, frames - 1}});
            EXPECT_LT(table.LengthMilliseconds(0, rate), ms);
        }
    }
}

TEST(StretchLines, CountBeatsFromTheFirstLineInsideTheStretch)
{
    // Eighth notes in 4/4: eight lines a bar.
    const auto lines = StretchBarAndBeatLines(SeparatorTable(), 100, 200000, 1024);
    ASSERT_EQ(lines.size(), 9u);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].position, static_cast<std::int32_t>(22050 * (k + 1) - 100));
        EXPECT_EQ(lines[k].colour, k % 8 == 0 ? kBarLineColour : kBeatLineColour) << k;
    }
    // 3/4 with a whole-note base: the counter never comes back to 0.
    const auto waltz = StretchBarAndBeatLines(TableOf({{0, 3, 1, 10000}}), 0, 50000, 1024);
    ASSERT_EQ(waltz.size(), 4u);
    EXPECT_EQ(waltz[0].colour, kBarLineColour);
    for (std::size_t k = 1; k < waltz.size(); ++k) EXPECT_EQ(waltz[k].colour, kBeatLineColour);
    // A stretch before the first separator's start, or none at all.
    EXPECT_TRUE(StretchBarAndBeatLines(SeparatorTable(), 0, 0, 1024).empty());
}

TEST(StretchLines, ANewSeparatorStartsABar)
{
    // The step after 44100 would reach 66150, which passes the new start at 50000. The lines
    // therefore snap to 50000, which becomes a bar line, and continue in 20000-frame steps to
    // 70000 and 90000.
    const SeparatorTable table = TableOf({{0, 0, 0, 22050}, {50000, 1, 1, 20000}});
    const auto lines = StretchBarAndBeatLines(table, 0, 100000, 1024);
    const std::vector<std::pair<std::int32_t, std::uint32_t>> expected = {
        {22050, kBarLineColour}, {44100, kBeatLineColour}, {50000, kBarLineColour},
        {70000, kBeatLineColour}, {90000, kBeatLineColour}};
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].position, expected[k].first) << k;
        EXPECT_EQ(lines[k].colour, expected[k].second) << k;
    }
}

// The walk one base note at a time from the tune's start, as the lines are defined.
std::vector<BarLine> WalkFromTheStart(const SeparatorTable& t, std::int64_t d, std::int64_t n, std::size_t limit)
{
    std::vector<BarLine> lines;
    // A table whose first start is at or past the stretch's end draws nothing.
    if (t.start[0] >= d + n) return lines;
    std::int64_t p = t.start[0];
    int i = 0, c = 0;
    while (p < d + n && lines.size() < limit) {
        // Only positions strictly after d get a line, so a step that lands on the stretch start is
        // not drawn and does not advance the count.
        if (p > d) {
            lines.push_back({static_cast<std::int32_t>(p - d), c == 0 ? kBarLineColour : kBeatLineColour});
            c += 1;
            if (c == static_cast<int>(2 * t.BeatsOf(i) / t.NoteValueOf(i))) c = 0;
        }
        // A length below 1 could never move p forward, so the walk stops there.
        if (t.baseLength[static_cast<std::size_t>(i)] < 1) break;
        p += t.baseLength[static_cast<std::size_t>(i)];
        // A step that reaches or passes the next start snaps to that start and resets the count,
        // so every separator begins a bar.
        if (i < t.separatorCount - 1 && p >= t.start[static_cast<std::size_t>(i + 1)]) {
            p = t.start[static_cast<std::size_t>(++i)];
            c = 0;
        }
    }
    return lines;
}

TEST(StretchLines, MatchAWalkFromTheTunesStart)
{
    // A fixed seed makes a failing round come back the same way on every run.
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        SeparatorTable table;
        table.baseLength[0] = std::uniform_int_distribution<std::int32_t>(4410, 60000)(random);
        const int extra = std::uniform_int_distribution<int>(0, 6)(random);
        // An insert at a start that already exists is refused, so a table can end up with fewer
        // than extra + 1 separators.
        for (int k = 0; k < extra; ++k) table.InsertSeparator(std::uniform_int_distribution<std::int32_t>(1, 3'000'000)(random));
        for (int i = 0; i < table.separatorCount; ++i) {
            const auto at = static_cast<std::size_t>(i);
            table.baseNote[at] = std::uniform_int_distribution<std::int32_t>(0, 3)(random);
            table.timeSignature[at] = std::uniform_int_distribution<std::int32_t>(0, 3)(random);
            table.baseLength[at] = std::uniform_int_distribution<std::int32_t>(4410, 90000)(random);
        }
        // d can go past the last possible separator start, and n can be 0.
        const std::int64_t d = std::uniform_int_distribution<std::int64_t>(0, 3'200'000)(random);
        const std::int64_t n = std::uniform_int_distribution<std::int64_t>(0, 400'000)(random);
        const auto fast = StretchBarAndBeatLines(table, d, n, 1024);
        const auto walked = WalkFromTheStart(table, d, n, 1024);
        ASSERT_EQ(fast.size(), walked.size()) << "round " << round;
        for (std::size_t k = 0; k < fast.size(); ++k) {
            ASSERT_EQ(fast[k].position, walked[k].position) << "round " << round << " line " << k;
            ASSERT_EQ(fast[k].colour, walked[k].colour) << "round " << round << " line " << k;
        }
    }
}

TEST(SeparatorTable, RepairsWhatAFileGotWrong)
{
    struct Case {
        const char* name;
        SeparatorTable table;
        bool intact;
        int count;
    };
    SeparatorTable zeroCount;
    zeroCount.separatorCount = 0;
    SeparatorTable tooMany;
    tooMany.separatorCount = 300;
    SeparatorTable badNote = TableOf({{0, 7, 0, 22050}, {100, 0, -1, 0}});
    // With no separators, or with too many, the table falls back to one separator. Rising starts
    // are kept only up to the first one that does not rise, so the table ending in 900 keeps just
    // 0 and 500. Out-of-range entries are brought into range without being dropped.
    const Case cases[] = {
        {"good", TableOf({{0, 1, 1, 30000}, {5000, 2, 0, 40000}}), true, 2},
        {"no separators", zeroCount, false, 1},
        {"too many", tooMany, false, 1},
        {"first not at 0", TableOf({{10, 0, 0, 22050}}), false, 1},
        {"starts not increasing", TableOf({{0, 0, 0, 22050}, {500, 0, 0, 22050}, {500, 0, 0, 22050}, {900, 0, 0, 1}}),
         false, 2},
        {"entries out of their tables", badNote, false, 2},
    };
    // Each case is copied, so Repair changes only the copy. That is why badNote still needs repair
    // at the end of the test.
    for (Case c : cases) {
        // Repair returns true only when the table needed no change. Afterwards the loop checks the
        // invariants for every outcome: start[0] is 0, the indices are within their tables, the
        // lengths are positive and the starts strictly increase.
        EXPECT_EQ(c.table.Repair(), c.intact) << c.name;
        EXPECT_EQ(c.table.separatorCount, c.count) << c.name;
        EXPECT_EQ(c.table.start[0], 0) << c.name;
        for (int i = 0; i < c.table.separatorCount; ++i) {
            const auto at = static_cast<std::size_t>(i);
            EXPECT_TRUE(c.table.baseNote[at] >= 0 && c.table.baseNote[at] < 4) << c.name;
            EXPECT_TRUE(c.table.timeSignature[at] >= 0 && c.table.timeSignature[at] < static_cast<std::int32_t>(kTimeSignatureTable.size())) << c.name;
            EXPECT_GT(c.table.baseLength[at], 0) << c.name;
            if (i > 0) {
                EXPECT_GT(c.table.start[at], c.table.start[at - 1]) << c.name;
            }
        }
    }
    EXPECT_EQ(badNote.Repair(), false);
}

// The lines the walk over the whole tune draws inside first .. end - 1.
std::vector<BarLine> AllLinesIn(const SeparatorTable& table, std::int64_t frames, std::int64_t first, std::int64_t end)
{
    std::vector<BarLine> inside;
    // SIZE_MAX lifts the line limit, so the reference list holds every line of the tune.
    for (const BarLine& line : TuneBarLines(table, frames, SIZE_MAX))
        if (line.position >= first && line.position < end) inside.push_back(line);
    return inside;
}

std::vector<std::int32_t> Positions(const std::vector<BarLine>& lines)
{
    std::vector<std::int32_t> positions;
    for (const BarLine& line : lines) positions.push_back(line.position);
    return positions;
}

TEST(VisibleTuneBarLines, AreEveryLineOfTheViewAtAnyTuneLength)
{
    // Three hours at 44100 Hz is 476,280,000 frames, which still fits in an int32 position.
    constexpr std::int64_t kThreeHours = 3LL * 3600 * kRate;
    std::mt19937 random(15);
    for (int trial = 0; trial < 40; ++trial) {
        // A three-hour tune, or a random one, with a few separators of their own tempo.
        const std::int64_t frames = trial == 0 ? kThreeHours : std::uniform_int_distribution<std::int64_t>(1, kThreeHours)(random);
        SeparatorTable table;
        std::int32_t start = 0;
        // Trial 0 keeps the default table. Later trials add up to three separators, each at most a
        // quarter of the tune past the one before.
        for (int i = 1; i < 4 && trial > 0; ++i) {
            start += std::uniform_int_distribution<std::int32_t>(1, static_cast<std::int32_t>(frames / 4 + 1))(random);
            table.InsertSeparator(start);
            (void)table.SetBaseLength(i, std::uniform_int_distribution<std::int32_t>(4410, 60000)(random));
        }
        const auto zoom = std::uniform_int_distribution<std::int64_t>(2, 39)(random);
        const std::int64_t visible = frames / zoom;
        // The view is 1/2 to 1/39 of the tune, and its first frame is chosen so that the whole
        // view fits inside the tune.
        const std::int64_t first = std::uniform_int_distribution<std::int64_t>(0, frames - visible)(random);
        const auto lines = VisibleTuneBarLines(table, first, first + visible, frames, 880, 1024);
        const auto all = AllLinesIn(table, frames, first, first + visible);
        // While the view holds 1024 lines or fewer, the result must be exactly the full list.
        // Beyond that it must stay within 1024 lines, and each line it draws must be a real one.
        if (all.size() <= 1024) {
            EXPECT_EQ(Positions(lines), Positions(all)) << trial;
        } else {
            EXPECT_LE(lines.size(), 1024u) << trial;
            for (const BarLine& line : lines)
                EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const BarLine& l) { return l.position == line.position; }));
        }
    }
}

TEST(VisibleTuneBarLines, OneLinePerColumnWhenTheViewHoldsMoreThanTheTable)
{
    constexpr std::int64_t kThreeHours = 3LL * 3600 * kRate;
    SeparatorTable table;  // a bar every four seconds: 2,700 in three hours
    const auto all = AllLinesIn(table, kThreeHours, 0, kThreeHours);
    ASSERT_GT(all.size(), 1024u);
    const auto lines = VisibleTuneBarLines(table, 0, kThreeHours, kThreeHours, 880, 1024);
    // Maps a frame to one of 880 columns. The product p * 880 reaches about 4.2e11, so it is
    // computed in int64.
    const auto column = [&](std::int32_t p) { return std::int64_t{p} * 880 / kThreeHours; };
    std::vector<std::int64_t> wanted, shown;
    // Lines come in frame order, so skipping repeats of the previous column gives each occupied
    // column once.
    for (const BarLine& line : all)
        if (wanted.empty() || wanted.back() != column(line.position)) wanted.push_back(column(line.position));
    for (const BarLine& line : lines) shown.push_back(column(line.position));
    // The thinned list must hold exactly one line for each occupied column, and none twice.
    EXPECT_EQ(shown, wanted);
    // The thinning must cover the whole view rather than stopping early once the limit is reached.
    EXPECT_GT(lines.back().position, kThreeHours * 99 / 100);
}

}  // namespace
}  // namespace harkwell
