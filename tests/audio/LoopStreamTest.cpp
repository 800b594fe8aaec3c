/*
 * Checks LoopStream over an exact, unstretched StretchedStream holding a ramp, read in pieces of
 * up to 1000 frames as a player reads. Each repeat must keep the ramp's samples between its
 * 221-frame fades, and each gap must be silent for the set length. The joint between repeats may
 * step no more than the fades allow. The HeardSpans must map output frames back to tune frames
 * from 500 on. The shared LiveListening carries the loop switch and gap length, which the tests
 * set before building a loop or change between reads.
 */
#include "audio/LoopStream.h"

#include "audio/SampleFormat.h"
#include "audio/StretchedStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace harkwell {
namespace {

// 44100 frames per second × 2 bytes gives 88200 bytes per second.
const WaveFormat kMono16{kWaveFormatPcm, 1, 44100, 88200, 2, 16};

// A stretch that rises from -0.8 to +0.8 of full scale: without a fade its
// end and its start meet in a jump of 1.6.
std::vector<std::int16_t> Ramp(std::uint32_t frames)
{
    std::vector<std::int16_t> samples(frames);
    for (std::uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int16_t>(std::lround((-0.8 + 1.6 * i / (frames - 1)) * 32767));
    return samples;
}

class LoopStreamTest : public ::testing::Test {
protected:
    // The stretch played exactly (no stretcher), from tune frame 500 on, in the loop.
    LoopStream MakeLoop(const std::vector<std::int16_t>& stretch)
    {
        ByteBlock block = ByteBlock::Allocate(stretch.size() * 2);
        std::memcpy(block.data(), stretch.data(), block.size());
        // The span test expects heard frames to start at tune frame 500 and advance one per output
        // frame; no stretcher factory is passed.
        auto exact = std::make_unique<StretchedStream>(StretchCopy::Adopt(std::move(block), 0, 2), kMono16,
                                                       StretchedStream::Mapping{500, 1}, live_, true, nullptr);
        return LoopStream(std::move(exact), live_);
    }

    // Reads `frames` frames (fewer at the end) as a player would, in pieces.
    std::vector<std::int16_t> Read(LoopStream& loop, std::uint32_t frames)
    {
        std::vector<std::int16_t> out;
        std::vector<std::int16_t> piece(1000);
        while (out.size() < frames) {
            // At most 1000 frames per call. A short read means the stream ended, so reading stops
            // there.
            const auto want = static_cast<std::uint32_t>(std::min<std::size_t>(piece.size(), frames - out.size()));
            // spans_ accumulates across reads and across loops until cleared.
            const std::uint32_t got = loop.Read(reinterpret_cast<std::uint8_t*>(piece.data()), want, spans_);
            out.insert(out.end(), piece.begin(), piece.begin() + got);
            if (got < want) break;
        }
        return out;
    }

    std::shared_ptr<LiveListening> live_ = std::make_shared<LiveListening>();
    std::vector<HeardSpan> spans_;
};

TEST_F(LoopStreamTest, RepeatsWithTheGapsSilenceBetweenAndTheStretchUntouchedBetweenItsFades)
{
    const std::vector<std::int16_t> stretch = Ramp(3000);
    for (const double gap : {0.0, 0.5, 1.0, 2.0}) {
        SCOPED_TRACE(gap);
        // Set before MakeLoop, so the stream sees the loop on from its first read.
        live_->loop.store(true);
        live_->gapSeconds.store(gap);
        spans_.clear();
        LoopStream loop = MakeLoop(stretch);
        const std::uint32_t fade = loop.FadeFrames();
        // 5 ms at 44100 Hz is 220.5 frames, which comes out as 221.
        ASSERT_EQ(fade, 221u) << "5 ms";
        const auto gapFrames = static_cast<std::uint32_t>(gap * 44100);
        // A 0.5 s gap is 22050 frames, so one period is 3000 + 22050 = 25050.
        const std::uint32_t period = 3000 + gapFrames;
        const std::vector<std::int16_t> out = Read(loop, 3 * period);
        ASSERT_EQ(out.size(), 3u * period) << "it goes on while the loop is on";
        for (std::uint32_t repeat = 0; repeat < 3; ++repeat) {
            const std::uint32_t at = repeat * period;
            // The first repeat starts as the stretch does; later ones fade in.
            const std::uint32_t from = repeat == 0 ? 0 : fade;
            // Between the fade-in (after the first repeat) and the last 221 frames, the output is
            // the ramp exactly.
            EXPECT_TRUE(std::equal(stretch.begin() + from, stretch.end() - fade, out.begin() + at + from)) << repeat;
            EXPECT_TRUE(std::all_of(out.begin() + at + 3000, out.begin() + at + period, [](auto s) { return s == 0; }));
            EXPECT_EQ(out[at + 2999], 0) << "a repeat that another follows fades out to silence";
            if (repeat > 0) {
                EXPECT_EQ(out[at], 0) << "and the next fades in from it";
            }
        }
        // What is heard maps back to the tune's frames, none in the gaps.
        std::uint64_t first = 0;
        for (const HeardSpan& span : spans_) {
            const std::uint64_t into = first % period;
            if (span.Silent()) {
                EXPECT_EQ(into, 3000u);
                EXPECT_EQ(span.frames, gapFrames);
            } else {
                EXPECT_EQ(span.tuneFrame, 500.0 + static_cast<double>(into));
            }
            first += span.frames;
        }
        EXPECT_EQ(first, out.size());
    }
}

TEST_F(LoopStreamTest, TheJointOfTwoRepeatsHasNoStepBeyondWhatTheFadesAllow)
{
    live_->loop.store(true);
    LoopStream loop = MakeLoop(Ramp(3000));
    const std::vector<std::int16_t> out = Read(loop, 9000);
    // A fade from 0.8 of full scale over its frames, on top of the ramp's own slope.
    const double allowed = 0.8 * 32767 / loop.FadeFrames() + 1.6 * 32767 / 3000 + 2;
    double largest = 0;
    for (std::size_t i = 1; i < out.size(); ++i) largest = std::max(largest, std::abs(double(out[i]) - out[i - 1]));
    EXPECT_LE(largest, allowed);
    // More than half the allowance shows the fades are no longer than needed.
    EXPECT_GT(largest, 0.5 * allowed) << "the fades are as short as they may be";
}

TEST_F(LoopStreamTest, WithTheLoopOffTheStretchPlaysOnceAsItIsAndSwitchedOffTheRepeatUnderWayIsTheLast)
{
    const std::vector<std::int16_t> stretch = Ramp(3000);
    LoopStream once = MakeLoop(stretch);
    EXPECT_EQ(Read(once, 100'000), stretch);

    live_->loop.store(true);
    live_->gapSeconds.store(0.5);
    LoopStream loop = MakeLoop(stretch);
    // Reads the first repeat, the 22050-frame gap and 1000 frames of the second repeat before
    // switching the loop off.
    std::vector<std::int16_t> out = Read(loop, 3000 + 22050 + 1000);
    live_->loop.store(false);
    const std::vector<std::int16_t> rest = Read(loop, 100'000);
    out.insert(out.end(), rest.begin(), rest.end());
    // The repeat under way plays to its end and nothing follows: 2 × 3000 + 22050 = 28050 frames.
    ASSERT_EQ(out.size(), 2u * 3000 + 22050) << "the second repeat ends the stream";
    EXPECT_EQ(out.back(), stretch.back()) << "no fade-out: nothing follows it";
}

}  // namespace
}  // namespace harkwell
