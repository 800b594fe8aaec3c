#pragma once

#include <atomic>

namespace harkwell {

// What the musician may change while a stretch plays: the interface thread
// stores, the player's worker reads at each of its reads, neither waits.
struct LiveListening {
    std::atomic<double> speed{1.0};       // above 1 faster
    std::atomic<double> pitchScale{1.0};  // 2 an octave up
    std::atomic<bool> loop{false};
    std::atomic<double> gapSeconds{0.0};  // silence between repeats
};

}  // namespace harkwell
