// The fine stretch engine as a playback streams it: the library's stretcher
// behind StretchedStream, fed from a stretch's own copy.
#include "audio/SampleFormat.h"
#include "audio/StretchedStream.h"
#include "platform/RubberBandTimeStretcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace harkwell {
namespace {

constexpr std::uint32_t kRate = 44100;

WaveFormat Format(std::uint16_t channels, std::uint16_t bits)
{
    const auto align = static_cast<std::uint16_t>(channels * bits / 8);
    return {kWaveFormatPcm, channels, kRate, kRate * align, align, bits};
}

// Frames of a sound in the format, each channel the same, from a function of the frame.
template <typename Wave>
ByteBlock Frames(const WaveFormat& format, std::uint32_t frames, Wave wave)
{
    ByteBlock block = ByteBlock::Allocate(std::size_t{frames} * format.blockAlign);
    for (std::uint32_t i = 0; i < frames; ++i)
        for (std::uint16_t c = 0; c < format.channels; ++c)
            FloatToSample(wave(i), block.data() + std::size_t{i} * format.blockAlign + c * format.bitsPerSample / 8u,
                          format.bitsPerSample);
    return block;
}

ByteBlock Tone(const WaveFormat& format, double hz, std::uint32_t frames)
{
    return Frames(format, frames, [hz](std::uint32_t i) {
        return static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * i / kRate));
    });
}

struct Streamed {
    std::vector<float> left;  // the first channel
    std::vector<HeardSpan> spans;
    std::vector<std::uint8_t> bytes;
};

// Everything the stream gives, read in pieces as a player reads it.
Streamed ReadAll(StretchedStream& stream)
{
    const WaveFormat& format = stream.Format();
    Streamed result;
    std::vector<std::uint8_t> piece(std::size_t{2205} * format.blockAlign);
    for (;;) {
        const std::uint32_t got = stream.Read(piece.data(), 2205, result.spans);
        result.bytes.insert(result.bytes.end(), piece.begin(), piece.begin() + std::size_t{got} * format.blockAlign);
        if (got < 2205) break;
    }
    for (std::size_t at = 0; at + format.blockAlign <= result.bytes.size(); at += format.blockAlign)
        result.left.push_back(SampleToFloat(result.bytes.data() + at, format.bitsPerSample));
    return result;
}

StretchedStream MakeStream(ByteBlock block, const WaveFormat& format, double speed, double semitones)
{
    auto live = std::make_shared<LiveListening>();
    live->speed.store(speed);
    live->pitchScale.store(std::exp2(semitones / 12.0));
    return StretchedStream(StretchCopy::Adopt(std::move(block), 0, format.blockAlign), format, {1000, 1}, live, true,
                           MakeFineStretcher);
}

// A steady tone's frequency: its rising zero crossings, placed between
// samples, over the time they span.
double Frequency(const std::vector<float>& s, std::size_t from, std::size_t to)
{
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to && i < s.size(); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            const double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0 : (crossings - 1) * kRate / (last - first);
}

double Cents(double hz, double reference) { return 1200 * std::log2(hz / reference); }

TEST(FineStretch, KeepsOrMovesThePitchAtEverySpeedAndWidth)
{
    struct Case {
        double speed, semitones;
        std::uint16_t channels, bits;
        double heardHz;
    };
    const Case cases[] = {
        {0.5, 0, 1, 16, 440}, {0.65, 0, 1, 16, 440}, {1.5, 0, 1, 16, 440},
        {1.0, 3, 1, 16, 523.2511},  // A4 up to C5
        {0.5, 0, 2, 8, 440},        // an 8-bit stereo tune stretches too
        {1.5, -12, 2, 16, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " speed, " + std::to_string(c.semitones) + " semitones, " +
                     std::to_string(c.channels) + " channels of " + std::to_string(c.bits) + " bits");
        const WaveFormat format = Format(c.channels, c.bits);
        constexpr std::uint32_t kFrames = 2 * kRate;
        StretchedStream stream = MakeStream(Tone(format, 440, kFrames), format, c.speed, c.semitones);
        const Streamed out = ReadAll(stream);
        EXPECT_NEAR(static_cast<double>(out.left.size()), kFrames / c.speed, 0.01 * kFrames / c.speed);
        // Judged away from the ends, where the stretcher starts and stops.
        const std::size_t n = out.left.size();
        EXPECT_NEAR(Cents(Frequency(out.left, n / 5, n - n / 5), c.heardHz), 0.0, 5.0);
    }
}

TEST(FineStretch, AtSpeedOneWithNoTransposeTheStretchIsGivenExactly)
{
    for (const WaveFormat& format : {Format(1, 16), Format(2, 8)}) {
        SCOPED_TRACE(format.bitsPerSample);
        ByteBlock block = Tone(format, 440, 30'000);
        const std::vector<std::uint8_t> original(block.data(), block.data() + block.size());
        StretchedStream stream = MakeStream(std::move(block), format, 1.0, 0.0);
        const Streamed out = ReadAll(stream);
        EXPECT_EQ(out.bytes, original);
        EXPECT_FALSE(stream.Stretching());
        ASSERT_EQ(out.spans.size(), 1u);
        EXPECT_EQ(out.spans[0].frames, 30'000u);
        EXPECT_EQ(out.spans[0].tuneFrame, 1000.0) << "the stretch's first frame is the tune's frame 1000";
        EXPECT_EQ(out.spans[0].tuneStep, 1.0);
    }
}

// Where a burst's sound lies: the centre of its energy within the window
// from..to. A stretcher smears a burst's edges over its window, but keeps
// where its sound is.
double EnergyCentre(const std::vector<float>& s, std::size_t from, std::size_t to)
{
    double weighted = 0;
    double energy = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i) {
        weighted += static_cast<double>(i) * s[i] * s[i];
        energy += static_cast<double>(s[i]) * s[i];
    }
    return energy > 0 ? weighted / energy : -1;
}

// Short bursts every 100 ms: at another speed each is heard where the speed
// puts it, the first too, the stretcher's latency made good; the stretch
// lasts as long as the speed makes it, with nothing after.
TEST(FineStretch, TheStretchsSoundComesWhereTheSpeedPutsItFromTheFirstFrameOn)
{
    const WaveFormat format = Format(1, 16);
    constexpr std::uint32_t kEvery = kRate / 10;
    constexpr double kBurstCentre = 110;  // frames into each burst of 220
    const auto burst = [](std::uint32_t i) {
        const std::uint32_t into = i % kEvery;
        return into < 220 ? static_cast<float>(0.6 * std::sin(2 * std::numbers::pi * 2000.0 * into / kRate)) : 0.0f;
    };
    for (const double speed : {0.5, 0.65, 1.5, 2.0}) {
        SCOPED_TRACE(speed);
        StretchedStream stream = MakeStream(Frames(format, 30 * kEvery, burst), format, speed, 0.0);
        const Streamed out = ReadAll(stream);
        EXPECT_NEAR(static_cast<double>(out.left.size()), 30 * kEvery / speed, 2.0);
        for (std::uint32_t k = 0; k < 30; ++k) {
            const double at = (k * kEvery + kBurstCentre) / speed;
            const double half = kEvery / 2.0 / speed;
            const double centre = EnergyCentre(out.left, static_cast<std::size_t>(std::max(0.0, at - half)),
                                               static_cast<std::size_t>(at + half));
            EXPECT_NEAR(centre, at, 0.006 * kRate) << "burst " << k;
        }
    }
}

}  // namespace
}  // namespace harkwell
