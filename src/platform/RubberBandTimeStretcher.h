#pragma once

#include "audio/TimeStretcher.h"

#include <memory>

namespace RubberBand {
class RubberBandStretcher;
}

namespace harkwell {

// The fine stretch engine: the library's R3 engine in real-time mode, which
// keeps the sound's detail and may change its ratio and pitch as it plays.
class RubberBandTimeStretcher final : public TimeStretcher {
public:
    RubberBandTimeStretcher(std::uint32_t sampleRate, std::uint16_t channels);
    ~RubberBandTimeStretcher() override;

    void SetTimeRatio(double ratio) override;
    void SetPitchScale(double scale) override;
    std::size_t StartPad() const override;
    std::size_t StartDelay() const override;
    std::size_t FramesRequired() const override;
    std::size_t MaxFeed() const override { return kMaxFeed; }
    void Feed(const float* const* channels, std::size_t frames, bool last) override;
    int Available() const override;
    std::size_t Take(float* const* channels, std::size_t frames) override;
    void Reset() override;

private:
    static constexpr std::size_t kMaxFeed = 4096;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
};

// The factory of the fine engine, for the playback and the command line.
std::unique_ptr<TimeStretcher> MakeFineStretcher(std::uint32_t sampleRate, std::uint16_t channels);

}  // namespace harkwell
