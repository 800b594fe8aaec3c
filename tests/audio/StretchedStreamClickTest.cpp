// A train of clicks through the fine stretcher as the player pulls it: every
// click, the first above all, comes out where the speed puts it, whatever
// the sizes of the pulls (steady, odd, a single frame, long after a stall).
#include "audio/FrameStreams.h"
#include "audio/LoopStream.h"
#include "audio/SampleFormat.h"
#include "audio/StretchedStream.h"
#include "platform/RubberBandTimeStretcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace harkwell {
namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kBeat = kRate / 4;
constexpr int kClicks = 12;
constexpr std::uint32_t kClickFrames = 88;
constexpr std::uint32_t kLeadIn = 2048;  // the player's silence before a stretch

const WaveFormat kMono16{kWaveFormatPcm, 1, kRate, kRate * 2, 2, 16};

// Short 10 kHz clicks every quarter second, the first on the stretch's first frame,
// one beat of silence after the last.
ByteBlock ClickTrain()
{
    ByteBlock block = ByteBlock::Allocate(std::size_t{kBeat} * (kClicks + 1) * kMono16.blockAlign);
    std::fill(block.data(), block.data() + block.size(), std::uint8_t{0});
    for (int k = 0; k < kClicks; ++k)
        for (std::uint32_t i = 0; i < kClickFrames; ++i) {
            const double swell = i < 11 ? 0.5 - 0.5 * std::cos(std::numbers::pi * i / 11.0) : 1.0;
            const double value = 0.6 * swell * (1.0 - double(i) / kClickFrames) *
                                 std::sin(2 * std::numbers::pi * 10000.0 * i / kRate);
            FloatToSample(static_cast<float>(value),
                          block.data() + (std::size_t{kBeat} * static_cast<std::size_t>(k) + i) * kMono16.blockAlign, 16);
        }
    return block;
}

// The sizes a player pulls, one after another.
using Pulls = std::function<std::uint32_t(int pull)>;

// Everything the player's chain gives (lead-in, loop, stretch), pulled in the sizes given.
std::vector<float> PlayedFrames(double speed, const Pulls& pulls)
{
    auto live = std::make_shared<LiveListening>();
    live->speed.store(speed);
    auto stretch = std::make_unique<StretchedStream>(StretchCopy::Adopt(ClickTrain(), 0, 2), kMono16,
                                                     StretchedStream::Mapping{}, live, true, MakeFineStretcher);
    LeadInStream stream(kLeadIn, std::make_unique<LoopStream>(std::move(stretch), live));
    std::vector<float> played;
    std::vector<std::uint8_t> piece;
    std::vector<HeardSpan> spans;
    for (int pull = 0;; ++pull) {
        const std::uint32_t frames = pulls(pull);
        piece.resize(std::size_t{frames} * 2);
        const std::uint32_t got = stream.Read(piece.data(), frames, spans);
        for (std::uint32_t i = 0; i < got; ++i) played.push_back(SampleToFloat(piece.data() + std::size_t{i} * 2, 16));
        if (got < frames) break;
    }
    return played;
}

// How a click is heard: where it rises to a tenth of its peak, its peak, and
// how long it takes from there to half its peak.
struct Heard {
    double onset = -1;
    float peak = 0;
    double riseMs = 0;
};

Heard ClickAround(const std::vector<float>& s, double at, double half)
{
    const auto from = static_cast<std::size_t>(std::max(0.0, at - half));
    const auto to = std::min(s.size(), static_cast<std::size_t>(at + half));
    Heard heard;
    for (std::size_t i = from; i < to; ++i) heard.peak = std::max(heard.peak, std::abs(s[i]));
    for (std::size_t i = from; i < to; ++i)
        if (heard.peak > 0 && std::abs(s[i]) >= 0.1f * heard.peak) {
            heard.onset = static_cast<double>(i);
            break;
        }
    for (auto i = static_cast<std::size_t>(std::max(0.0, heard.onset)); i < to; ++i)
        if (std::abs(s[i]) >= 0.5f * heard.peak) {
            heard.riseMs = (static_cast<double>(i) - heard.onset) * 1000.0 / kRate;
            break;
        }
    return heard;
}

TEST(StretchedStreamClicks, EveryClickComesAtItsPlaceWithItsAttackWhateverThePullSizes)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> anySize(1, 9000);
    std::vector<std::uint32_t> scattered(4000);
    for (std::uint32_t& size : scattered) size = anySize(random);
    const Pulls steady = [](int) { return 2205u; };  // the worker's 50 ms
    struct Case {
        double speed;
        const char* name;
        Pulls pulls;
    };
    const Case cases[] = {
        {0.5, "steady", steady},
        // Past the lead-in at once, as after a late start.
        {0.5, "a long first pull", [](int pull) { return pull == 0 ? 2048u + 6000u : 2205u; }},
        {0.5, "single frames first", [](int pull) { return pull < 3000 ? 1u : 512u; }},
        {0.5, "odd sizes", [](int pull) { return 1u + static_cast<std::uint32_t>(pull * 37 % 611); }},
        {0.5, "a stall's catch-up", [](int pull) { return pull % 20 == 1 ? 17640u : 441u; }},
        {0.5, "scattered", [&scattered](int pull) { return scattered[static_cast<std::size_t>(pull) % scattered.size()]; }},
        {0.6, "steady", steady},
        {0.75, "steady", steady},
        {0.75, "odd sizes", [](int pull) { return 1u + static_cast<std::uint32_t>(pull * 53 % 997); }},
        {1.5, "steady", steady},
        {2.0, "steady", steady},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " pulls at speed " + std::to_string(c.speed));
        const std::vector<float> played = PlayedFrames(c.speed, c.pulls);
        const double beat = kBeat / c.speed;
        EXPECT_NEAR(static_cast<double>(played.size()), kLeadIn + (kClicks + 1) * beat, 2.0);
        std::vector<float> peaks;
        for (int k = 0; k < kClicks; ++k) {
            const double at = kLeadIn + k * beat;
            const Heard heard = ClickAround(played, at, beat / 2);
            EXPECT_NEAR(heard.onset, at, 0.005 * kRate) << "click " << k;
            // The first keeps its attack: a click smeared or weakened by the
            // stretcher's start is missed by an ear listening for it.
            if (k == 0) {
                EXPECT_LT(heard.riseMs, 1.0);
            }
            peaks.push_back(heard.peak);
        }
        std::nth_element(peaks.begin() + 1, peaks.begin() + kClicks / 2, peaks.end());
        EXPECT_GT(peaks[0], 0.6f * peaks[kClicks / 2]) << "the first click as loud as the others";
    }
}

// The tune frame the spans say an output frame sounds; -1 past them.
double TuneFrameAt(const std::vector<HeardSpan>& spans, std::size_t frame)
{
    std::size_t first = 0;
    for (const HeardSpan& span : spans) {
        if (frame < first + span.frames) return span.tuneFrame + static_cast<double>(frame - first) * span.tuneStep;
        first += span.frames;
    }
    return -1;
}

// After a change of speed the stretcher still gives what it holds at the
// speed before: the heard tune frames follow, and each click is heard where
// it lies in the tune.
TEST(StretchedStreamClicks, AfterAChangeOfSpeedEachClickIsHeardAtItsTuneFrame)
{
    const std::pair<double, double> changes[] = {{0.5, 1.0}, {0.5, 2.0}, {2.0, 0.5}, {0.75, 1.5}};
    for (const auto& [before, after] : changes) {
        SCOPED_TRACE(std::to_string(before) + " to " + std::to_string(after));
        auto live = std::make_shared<LiveListening>();
        live->speed.store(before);
        StretchedStream stream(StretchCopy::Adopt(ClickTrain(), 0, 2), kMono16, StretchedStream::Mapping{}, live, true,
                               MakeFineStretcher);
        std::vector<float> played;
        std::vector<HeardSpan> spans;
        std::vector<std::uint8_t> piece(std::size_t{2205} * 2);
        for (int pull = 0;; ++pull) {
            if (pull == 20) live->speed.store(after);  // a second in
            const std::uint32_t got = stream.Read(piece.data(), 2205, spans);
            for (std::uint32_t i = 0; i < got; ++i) played.push_back(SampleToFloat(piece.data() + std::size_t{i} * 2, 16));
            if (got < 2205) break;
        }
        // Each click's onset: where the sound rises after 20 ms of quiet.
        int heard = 0;
        std::size_t quiet = kRate;  // silence before the first
        for (std::size_t i = 0; i < played.size(); ++i) {
            if (std::abs(played[i]) < 0.03f) {
                ++quiet;
                continue;
            }
            if (quiet > kRate / 50) {
                const double tune = TuneFrameAt(spans, i);
                const double click = std::round(tune / kBeat) * kBeat;
                EXPECT_NEAR(tune, click, 0.01 * kRate) << "the click at tune frame " << click;
                ++heard;
            }
            quiet = 0;
        }
        EXPECT_EQ(heard, kClicks);
    }
}

}  // namespace
}  // namespace harkwell
