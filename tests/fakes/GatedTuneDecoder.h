#pragma once

#include "audio/AudioFileDecoder.h"
#include "audio/TuneDecoder.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace harkwell::testing {

// The real decoder, until a test closes the gate: then every decode is a slow
// one that advances its progress a little at a time and ends only when the
// test opens the gate (a silent tune of `frames` frames at 44100 Hz) or the
// load is asked to stop.
class GatedTuneDecoder final : public TuneDecoder {
public:
    std::optional<DecodedTune> DecodeMono(const std::string& path, MessageSink& sink, LoadProgress& progress) override
    {
        if (!closed_.load()) return real_.DecodeMono(path, sink, progress);
        for (int step = 0; !opened_.load(); ++step) {
            if (progress.StopAsked()) return std::nullopt;
            progress.Advance(std::min(0.9, step / 1000.0));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        DecodedTune tune;
        tune.samples = ByteBlock::Allocate(frames * 2);
        if (frames > 0) std::memset(tune.samples.data(), 0, frames * 2);
        tune.sampleRate = 44100;
        tune.source = {"gated", 2, 44100};
        return tune;
    }

    void Close() { closed_.store(true); }
    void Open() { opened_.store(true); }

    std::size_t frames = 44100;

private:
    AudioFileDecoder real_;
    std::atomic<bool> closed_{false};
    std::atomic<bool> opened_{false};
};

}  // namespace harkwell::testing
