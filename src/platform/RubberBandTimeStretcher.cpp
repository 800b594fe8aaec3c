/*
 * Adapts the Rubber Band library's stretcher to the program's TimeStretcher interface. The
 * constructor makes one real-time stretcher with fixed options for a given rate and channel count,
 * and every method forwards straight to it. A caller sets ratio and pitch, feeds planar float
 * blocks no longer than MaxFeed, then takes as many frames as Available reports; Reset clears its
 * state for a new start.
 */
#include "platform/RubberBandTimeStretcher.h"

#include <rubberband/RubberBandStretcher.h>

namespace harkwell {

namespace {

using RubberBand::RubberBandStretcher;

// Real-time mode streams and takes changes of ratio and pitch as it plays;
// the consistent pitch method keeps a pitch that changes meanwhile smooth;
// the channels of a stereo tune keep their image together.
constexpr RubberBandStretcher::Options kOptions =
    RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFiner |
    RubberBandStretcher::OptionPitchHighConsistency | RubberBandStretcher::OptionChannelsTogether;

}  // namespace

RubberBandTimeStretcher::RubberBandTimeStretcher(std::uint32_t sampleRate, std::uint16_t channels)
    : stretcher_(std::make_unique<RubberBandStretcher>(sampleRate, channels, kOptions))
{
    // Tells the library the largest block Feed will pass, the same 4096 frames that MaxFeed
    // reports, so it can size its buffers before processing starts.
    stretcher_->setMaxProcessSize(kMaxFeed);
}

RubberBandTimeStretcher::~RubberBandTimeStretcher() = default;

void RubberBandTimeStretcher::SetTimeRatio(double ratio) { stretcher_->setTimeRatio(ratio); }
void RubberBandTimeStretcher::SetPitchScale(double scale) { stretcher_->setPitchScale(scale); }
std::size_t RubberBandTimeStretcher::StartPad() const { return stretcher_->getPreferredStartPad(); }
std::size_t RubberBandTimeStretcher::StartDelay() const { return stretcher_->getStartDelay(); }
std::size_t RubberBandTimeStretcher::FramesRequired() const { return stretcher_->getSamplesRequired(); }

void RubberBandTimeStretcher::Feed(const float* const* channels, std::size_t frames, bool last)
{
    // With `last` set, the library treats this block as the end of the input and lets its
    // remaining output drain out through Take.
    stretcher_->process(channels, frames, last);
}

int RubberBandTimeStretcher::Available() const { return stretcher_->available(); }

std::size_t RubberBandTimeStretcher::Take(float* const* channels, std::size_t frames)
{
    return stretcher_->retrieve(channels, frames);
}

void RubberBandTimeStretcher::Reset() { stretcher_->reset(); }

std::unique_ptr<TimeStretcher> MakeFineStretcher(std::uint32_t sampleRate, std::uint16_t channels)
{
    // A zero rate or channel count yields no engine, rather than a stretcher built on such values.
    if (sampleRate == 0 || channels == 0) return nullptr;
    return std::make_unique<RubberBandTimeStretcher>(sampleRate, channels);
}

}  // namespace harkwell
