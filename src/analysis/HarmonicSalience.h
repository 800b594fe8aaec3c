#pragma once

#include "common/Music.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace harkwell {

// How the notes of a whitened spectrum are told: each candidate note sums the
// peaks found near its partials, weighted (f0 + alpha) / (m f0 + beta) for
// partial m, so that a note's own series outweighs the series of its octave
// below. The strongest note is taken, its partials are taken away from the
// spectrum (no more of each than the neighbouring partials suggest, so that
// a partial shared with another note leaves that note's share), and the next
// is sought in what is left.
struct SalienceSettings {
    // The concert pitch the notes are tuned to: A4 in hertz.
    double a4Hz = kStandardA4Hz;
    int lowestNote = 24;    // C1
    int highestNote = 108;  // C8
    int partials = 40;
    double alpha = 52.0;
    double beta = 320.0;
    double highestPartialHz = 8000.0;
    // Each note is tried this far either side of its equal-tempered pitch, in semitones.
    double detune = 0.4;
    int detuneSteps = 4;  // tries between the two ends
    // Stiff strings sound their partials sharp: f_m = m f0 sqrt(1 + B m^2); these B are tried.
    std::vector<double> inharmonicity{0.0, 0.0001, 0.0002, 0.0004, 0.0008};
    // A note is guessed while its salience is at least this part of the first note's.
    double keepRatio = 0.4;
    std::size_t mostNotes = 6;
};

struct NoteSalience {
    int note = 0;
    double salience = 0.0;
};

// A magnitude spectrum: its bins `binHz` apart, and a lone sine's peak
// `lobeBins` wide either side of its centre (the window's main lobe).
struct SpectrumView {
    std::span<const double> magnitude;
    double binHz = 0.0;
    int lobeBins = 2;
};

// The notes guessed from a spectrum, strongest first. An empty or silent
// spectrum guesses nothing.
std::vector<NoteSalience> EstimateNotes(const SpectrumView& spectrum, const SalienceSettings& settings = {});

// The same guess for many spectra of one size and spacing: the bins of every
// tried pitch are worked out once, by the constructor.
class SalienceEstimator {
public:
    SalienceEstimator(std::size_t bins, double binHz, SalienceSettings settings = {});
    ~SalienceEstimator();

    // As EstimateNotes; nothing for a spectrum of another size or spacing.
    std::vector<NoteSalience> Estimate(const SpectrumView& spectrum) const;

private:
    struct Pitches;
    std::size_t bins_;
    double binHz_;
    SalienceSettings settings_;
    std::unique_ptr<Pitches> pitches_;
};

}  // namespace harkwell
