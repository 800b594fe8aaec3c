/*
 * Checks MidiTransposition::Of, which splits a fractional semitone shift into whole semitones and
 * a pitch bend around the centre 8192. It also checks that Note clamps to 0..127, that BendLow and
 * BendHigh split the bend into 7-bit bytes, and that a NaN shift moves nothing.
 */
#include "score/MidiTransposition.h"

#include <gtest/gtest.h>

#include <limits>

namespace harkwell {
namespace {

TEST(MidiTransposition, SplitsIntoSemitonesAndABendOfTheRest)
{
    struct Case {
        double semitones;
        int whole;
        int bend;
    };
    // From these cases, 2048 bend units make half a semitone. For example, 2.25 gives 2 semitones
    // and 8192 + 1024, while 0.5 rounds up to 1 and bends down by 2048 to land back on 0.5.
    for (const Case& c : {Case{0.0, 0, 8192}, Case{3.0, 3, 8192}, Case{-12.0, -12, 8192},
                          Case{0.5, 1, 8192 - 2048}, Case{-0.5, -1, 8192 + 2048},  // half rounds away, bent back
                          Case{2.25, 2, 8192 + 1024}, Case{-1.25, -1, 8192 - 1024}}) {
        const MidiTransposition moved = MidiTransposition::Of(c.semitones);
        EXPECT_EQ(moved.semitones, c.whole) << c.semitones;
        EXPECT_EQ(moved.bend, c.bend) << c.semitones;
    }
}

TEST(MidiTransposition, KeepsNotesAndBytesInRange)
{
    const MidiTransposition up = MidiTransposition::Of(12.0);
    EXPECT_EQ(up.Note(60), 72);
    EXPECT_EQ(up.Note(120), 127);
    EXPECT_EQ(MidiTransposition::Of(-12.0).Note(5), 0);

    const MidiTransposition bent = MidiTransposition::Of(0.25);  // 8192 + 1024 = 9216
    EXPECT_EQ(bent.BendLow(), 9216 & 0x7F);
    EXPECT_EQ(bent.BendHigh(), 9216 >> 7);
    EXPECT_TRUE(MidiTransposition::Of(std::numeric_limits<double>::quiet_NaN()).MovesNothing());
    EXPECT_FALSE(bent.MovesNothing());
}

}  // namespace
}  // namespace harkwell
