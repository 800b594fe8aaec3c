#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace harkwell {

// A streaming time and pitch stretcher: frames go in, stretched frames come
// out, and its time ratio and pitch scale may change at any time, taking
// effect on the frames it makes from then on. Channels are planar floats,
// full scale at ±1.
//
// Threads: one thread at a time; the player's worker once it plays.
class TimeStretcher {
public:
    virtual ~TimeStretcher() = default;

    // Output length over input length: 2 makes a stretch last twice as long.
    virtual void SetTimeRatio(double ratio) = 0;
    // Frequency factor of what comes out: 2 is an octave up.
    virtual void SetPitchScale(double scale) = 0;
    // Frames of silence to feed before the first real frame, and output
    // frames to drop afterwards, so that the first real frame comes out first.
    virtual std::size_t StartPad() const = 0;
    virtual std::size_t StartDelay() const = 0;
    // Input frames it wants before it can give out more.
    virtual std::size_t FramesRequired() const = 0;
    // The largest feed it takes at once.
    virtual std::size_t MaxFeed() const = 0;
    // Feeds `frames` frames of each channel; `last` when nothing follows.
    virtual void Feed(const float* const* channels, std::size_t frames, bool last) = 0;
    // Output frames ready to take; -1 once everything after the last feed is taken.
    virtual int Available() const = 0;
    // Takes up to `frames` frames of each channel; returns how many.
    virtual std::size_t Take(float* const* channels, std::size_t frames) = 0;
    // Forgets all input and output, as new, keeping its ratio and scale.
    virtual void Reset() = 0;
};

// Makes a stretcher for a sound of the rate and channel count; null when it cannot.
using TimeStretcherFactory =
    std::function<std::unique_ptr<TimeStretcher>(std::uint32_t sampleRate, std::uint16_t channels)>;

}  // namespace harkwell
