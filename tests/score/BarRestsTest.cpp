/*
 * Checks WriteRest, which turns a silence into the rests that write it. A silence is given as
 * start and length in sixteenths, inside a bar of the given length with beats of the given length.
 * The first test compares whole results against a table of cases. The second tries every start and
 * length in four kinds of bar and checks the rules that every result must keep. Written flattens
 * the RestSymbols into tuples so one EXPECT_EQ can compare and print a whole result.
 */
#include "score/BarRests.h"

#include "score/StaffLayout.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace harkwell {
namespace {

using Rest = std::tuple<int, int, int>;  // start, length, type

// Copies each RestSymbol's start, length and type into a tuple, in WriteRest's order, so a result
// compares directly against a brace list.
std::vector<Rest> Written(int start, int length, int bar, int beat)
{
    std::vector<Rest> rests;
    for (const RestSymbol& r : WriteRest(start, length, bar, beat)) rests.emplace_back(r.start, r.length, r.type);
    return rests;
}

TEST(BarRestsTest, SilencesAreWrittenAsTheRestsThatFillTheBeats)
{
    using namespace staff_type;
    // beat defaults to 4, a quarter-note beat; only the 6/8 rows give 6, a dotted-quarter beat.
    struct Case {
        int start, length, bar;
        std::vector<Rest> rests;
        int beat = 4;
    };
    // Worked row {6, 10, 16}: the silence starts halfway through the second beat. An eighth (6..8)
    // first finishes that beat, then a half covers the remaining 8 sixteenths. Rows {12, 8, 16}
    // and {16, 4, 16} show that a silence running past the bar is cut at the bar's end, and one
    // starting at the end gives no rest. A zero length also gives none.
    const Case cases[] = {
        {0, 16, 16, {{0, 16, kWhole}}},
        {4, 12, 16, {{4, 12, kDottedHalf}}},  // after a quarter note
        {0, 12, 16, {{0, 12, kDottedHalf}}},
        {8, 8, 16, {{8, 8, kHalf}}},
        {0, 6, 16, {{0, 6, kDottedQuarter}}},
        {0, 3, 16, {{0, 3, kDottedEighth}}},
        {6, 10, 16, {{6, 2, kEighth}, {8, 8, kHalf}}},  // after a quarter and an eighth
        {0, 10, 16, {{0, 8, kHalf}, {8, 2, kEighth}}},
        {1, 15, 16, {{1, 1, kSixteenth}, {2, 2, kEighth}, {4, 12, kDottedHalf}}},
        {5, 11, 16, {{5, 1, kSixteenth}, {6, 2, kEighth}, {8, 8, kHalf}}},
        {3, 13, 16, {{3, 1, kSixteenth}, {4, 12, kDottedHalf}}},
        {0, 14, 16, {{0, 12, kDottedHalf}, {12, 2, kEighth}}},
        {0, 15, 16, {{0, 12, kDottedHalf}, {12, 3, kDottedEighth}}},
        {0, 7, 16, {{0, 4, kQuarter}, {4, 3, kDottedEighth}}},
        {2, 6, 16, {{2, 2, kEighth}, {4, 4, kQuarter}}},
        {1, 2, 16, {{1, 1, kSixteenth}, {2, 1, kSixteenth}}},  // the beat's half stays seen
        {2, 1, 16, {{2, 1, kSixteenth}}},
        {13, 3, 16, {{13, 1, kSixteenth}, {14, 2, kEighth}}},
        {0, 12, 12, {{0, 12, kWhole}}},  // a whole bar of 3/4
        {4, 8, 12, {{4, 8, kHalf}}},
        {2, 10, 12, {{2, 2, kEighth}, {4, 8, kHalf}}},
        {12, 8, 16, {{12, 4, kQuarter}}},  // cut at the bar's end
        {16, 4, 16, {}},
        {3, 0, 16, {}},
        {0, 8, 8, {{0, 8, kWhole}}},  // 2/4
        {4, 4, 8, {{4, 4, kQuarter}}},
        {2, 6, 8, {{2, 2, kEighth}, {4, 4, kQuarter}}},
        {0, 12, 12, {{0, 12, kWhole}}, 6},  // 6/8: beats of dotted quarters
        {6, 6, 12, {{6, 6, kDottedQuarter}}, 6},
        {2, 10, 12, {{2, 2, kEighth}, {4, 2, kEighth}, {6, 6, kDottedQuarter}}, 6},
        {0, 8, 12, {{0, 6, kDottedQuarter}, {6, 2, kEighth}}, 6},
        {6, 5, 12, {{6, 4, kQuarter}, {10, 1, kSixteenth}}, 6},
        {0, 4, 12, {{0, 4, kQuarter}}, 6},
    };
    // The streamed start, length, bar and beat name the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(Written(c.start, c.length, c.bar, c.beat), c.rests)
            << c.start << "+" << c.length << " in " << c.bar << " by " << c.beat;
}

// Every silence a bar of 4/4, 3/4, 2/4 or 6/8 can hold: the rests follow one
// another over it, each drawn as the value it stands for, and none but the
// beat-long ones leaves the beat it starts in; a dotted-quarter beat is
// never hidden inside a rest.
TEST(BarRestsTest, EverySilenceOfTheBarIsFilledWithRestsOfTheirOwnValue)
{
    // Lengths in sixteenths that have a rest of their own: sixteenth, eighth, dotted eighth,
    // quarter, dotted quarter, half and dotted half.
    const std::set<int> kValues{1, 2, 3, 4, 6, 8, 12};
    // Each pair is a bar length and a beat length: 4/4, 3/4 and 2/4 with quarter beats, and 6/8
    // with dotted-quarter beats.
    for (const auto& [bar, beat] : {std::pair{16, 4}, {12, 4}, {8, 4}, {12, 6}})
        for (int start = 0; start < bar; ++start)
            for (int length = 1; start + length <= bar; ++length) {
                const std::vector<RestSymbol> rests = WriteRest(start, length, bar, beat);
                // An ASSERT here leaves the whole test at the first empty result, since the check
                // below needs at least one rest.
                ASSERT_FALSE(rests.empty());
                int at = start;
                for (const RestSymbol& rest : rests) {
                    EXPECT_EQ(rest.start, at) << start << "+" << length;
                    // A whole rest is expected only for a full bar that starts at 0. In 3/4 that
                    // covers 12 sixteenths, where StaffNoteType would give a dotted half. Every
                    // other rest must have the type its length gives.
                    const bool wholeBar = rest.length == bar && start == 0;
                    EXPECT_EQ(rest.type, wholeBar ? staff_type::kWhole : StaffNoteType(rest.length));
                    EXPECT_TRUE(wholeBar || kValues.count(rest.length) != 0) << rest.length << " has no rest of its own";
                    // Compares the beat of the first sixteenth with the beat of the last. With
                    // beat 4, a rest at 2 of length 2 covers 2..3, and 2/4 and 3/4 are both 0, so
                    // it stays in one beat.
                    const bool inOneBeat = rest.start / beat == (rest.start + rest.length - 1) / beat;
                    // With quarter beats, a rest of a beat or more need only start on a beat. With
                    // dotted-quarter beats its length must also be whole beats, so in 6/8 a half
                    // (8) fails because 8 % 6 is not 0.
                    const bool onBeats = rest.start % beat == 0 && (beat == 4 || rest.length % beat == 0);
                    EXPECT_TRUE(rest.length >= beat ? onBeats : inOneBeat) << start << "+" << length << " by " << beat;
                    at += rest.length;
                }
                // Each rest starts where the one before it ended, and the last must end exactly at
                // the silence's end, so the rests leave no gap and run no further.
                EXPECT_EQ(at, start + length);
            }
}

}  // namespace
}  // namespace harkwell
