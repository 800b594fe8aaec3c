#pragma once

#include "analysis/RealFourierTransform.h"
#include "analysis/TuneSamples.h"
#include "common/Music.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace harkwell {

// How far a recording's notes sit from the equal-tempered grid of A4 = 440 Hz.
struct ConcertPitchEstimate {
    enum class Outcome {
        Estimated,        // `a4Hz` and `cents` hold the estimate
        TooShort,         // shorter than two blocks of the measure
        NoClearPartials,  // silence, noise, or too few steady partials to tell
        Unreadable,       // a format the analysis cannot read, or frames beyond the tune
    };
    Outcome outcome = Outcome::TooShort;
    double a4Hz = kStandardA4Hz;
    double cents = 0.0;  // from A4 = 440 Hz, -50..50
    // The partials that agree with the estimate (within `agreeCents`), and all that were measured.
    int agreeing = 0;
    int partials = 0;
};

struct ConcertPitchSettings {
    // Partials are sought between these frequencies: below, a block cannot
    // part neighbouring partials; above, stiff strings sound them sharp.
    double lowestHz = 80.0;
    double highestHz = 4200.0;
    // At most this many places of the stretch are measured, spread evenly
    // over it, so that a whole tune costs no more than a few seconds of it.
    int mostBlocks = 240;
    // A partial stands this far above the block's median level (a noise
    // floor) and within this far of the block's strongest partial.
    double aboveFloorDb = 18.0;
    double belowStrongestDb = 50.0;
    // A partial's level may change this much between the two halves of its
    // measure: more, and it is starting or stopping, not steady.
    double steadyDb = 4.0;
    // A partial this close (in cents) to a harmonic interval above another
    // partial of its block, one that is not equal-tempered (the third
    // partial over the first, 3:2, 5:4...), is left out: it may be an upper
    // partial, sharp or flat of the grid by its interval's own offset.
    double harmonicCents = 4.0;
    // Partials within this many cents of the estimate agree with it; the
    // others (the sharp or flat upper partials of a note, noise) weigh less
    // and less and not at all beyond it.
    double agreeCents = 16.0;
    // What an estimate needs: this many agreeing partials, and this part of
    // the measured strength agreeing.
    int fewestAgreeing = 8;
    double leastAgreeingShare = 0.45;
};

// The recording's concert pitch from the fine frequencies of its strong,
// steady partials: each partial's offset from the nearest equal-tempered
// note, folded into one semitone and weighted by its strength, averaged as
// an angle (an offset of +50 cents is one of -50), with the partials far from
// the average weighed less and less. An estimate therefore lies within half
// a semitone of 440 Hz: a recording a whole semitone off reads as in tune.
//
// A partial's frequency comes from the phase advance of its peak between
// two Hann-windowed transforms a quarter block apart. A partial at a harmonic
// interval above another (a fifth as 3:2, a major third as 5:4) is left out,
// so that the upper partials of a note, off the grid by their own intervals,
// do not pull the estimate.
class ConcertPitch {
public:
    explicit ConcertPitch(std::int32_t sampleRate, ConcertPitchSettings settings = {});

    // The block at a rate: the shortest power of two of at least 80 ms.
    static std::size_t BlockSizeAt(std::int32_t sampleRate);
    // The shortest stretch estimated: a block and a quarter.
    std::int64_t ShortestStretch() const { return static_cast<std::int64_t>(block_ + hop_); }

    // The estimate of frames first .. first + frames - 1.
    ConcertPitchEstimate Estimate(const TuneSamples& tune, std::int64_t first, std::int64_t frames);

    // A4 in hertz of an offset in cents from 440 Hz, and back.
    static double A4OfCents(double cents);
    static double CentsOfA4(double a4Hz);

private:
    struct Partial {
        double cents;   // from the nearest note, -50..50
        double weight;
    };
    struct Peak {
        double hz;
        double weight;
    };
    // Adds the steady partials of the block at `first` to `partials_`; false when the tune cannot be read there.
    bool MeasureBlock(const TuneSamples& tune, std::int64_t first);
    // Moves the block's peaks that are at no harmonic interval above another to `partials_`.
    void KeepGridPartials();
    ConcertPitchEstimate Settle() const;

    std::int32_t sampleRate_;
    ConcertPitchSettings settings_;
    std::size_t block_;
    std::size_t hop_;
    RealFourierTransform transform_;
    std::vector<double> window_;  // Hann over a block
    std::vector<std::int16_t> samples_;
    std::vector<double> input_;
    std::vector<RealFourierTransform::Complex> early_, late_;  // the block, and the block a hop later
    std::vector<double> magnitude_, sorted_;
    std::vector<Peak> peaks_;       // the block's, low to high
    std::vector<double> intervals_;  // the harmonic intervals that are not equal-tempered, in cents
    std::vector<Partial> partials_;
};

// The estimate of frames first .. first + frames - 1 of a tune, with the default settings.
ConcertPitchEstimate EstimateConcertPitch(const TuneSamples& tune, std::int64_t first, std::int64_t frames);

}  // namespace harkwell
