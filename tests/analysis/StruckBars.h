#pragma once

#include "analysis/BarGuess.h"
#include "analysis/TuneSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace harkwell::testing {

// Bars of struck notes, made without a synth: each note a harmonic tone
// whose partials die away (the upper ones sooner), sounding from its
// sixteenth for its length and then damped within 30 ms. Positions count
// from the first bar's start, which lies `kLeadSeconds` into the sound.
struct StruckBars {
    static constexpr std::int32_t kRate = 44100;
    static constexpr double kLeadSeconds = 0.25;

    double bpm = 120.0;
    std::vector<DraftNote> notes;
    std::vector<std::int16_t> samples;

    double SixteenthFrames() const { return 15.0 / bpm * kRate; }
    std::int64_t BarFirst(int bar, int sixteenthsPerBar = 16) const
    {
        return std::llround(kLeadSeconds * kRate + bar * sixteenthsPerBar * SixteenthFrames());
    }
    TuneSamples Tune() const
    {
        return {reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * sizeof(std::int16_t), kRate, 1, 16};
    }

    // Renders `bars` bars and a second of silence after them.
    void Render(int bars, int sixteenthsPerBar = 16)
    {
        const auto frames = static_cast<std::size_t>(BarFirst(bars, sixteenthsPerBar) + kRate);
        std::vector<double> sound(frames, 0.0);
        for (const DraftNote& n : notes) {
            const auto onset = static_cast<std::size_t>(BarFirst(0) + std::llround(n.position * SixteenthFrames()));
            const double held = n.length * SixteenthFrames() / kRate;
            const double f0 = 440.0 * std::exp2((n.note - 69) / 12.0);
            for (int m = 1; m <= 12 && m * f0 < 0.45 * kRate; ++m) {
                const double amplitude = 1.0 / m;
                const double decay = 1.2 + 0.5 * m;
                for (std::size_t i = onset; i < frames; ++i) {
                    const double t = double(i - onset) / kRate;
                    if (t > held + 0.03) break;
                    const double damper = t > held ? 1.0 - (t - held) / 0.03 : 1.0;
                    sound[i] += damper * amplitude * std::exp(-decay * t) * std::sin(2.0 * std::numbers::pi * m * f0 * t);
                }
            }
        }
        double peak = 0.0;
        for (double x : sound) peak = std::max(peak, std::abs(x));
        samples.assign(frames, 0);
        for (std::size_t i = 0; i < frames; ++i)
            samples[i] = static_cast<std::int16_t>(std::lround(sound[i] / peak * 16000.0));
    }
};

}  // namespace harkwell::testing
