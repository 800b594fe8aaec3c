#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace harkwell {

// How far the load of a tune has come, whether the user asked it to stop, and
// whether it has ended. The loading thread advances and finishes it and
// looks for a stop between blocks; the interface reads the fraction, asks
// the stop and waits for the end.
//
// Threads: every call on any thread.
class LoadProgress {
public:
    // The loading thread: `fraction` of the file read, 0 to 1.
    void Advance(double fraction) noexcept;
    bool StopAsked() const noexcept { return stopAsked_.load(std::memory_order_relaxed); }
    // The load has ended, whatever came of it; wakes the waiter.
    void Finish();

    // The interface.
    // The part read so far in thousandths, 0 to 1000.
    int Permille() const noexcept { return permille_.load(std::memory_order_relaxed); }
    void AskStop() noexcept { stopAsked_.store(true, std::memory_order_relaxed); }
    bool Finished() const;
    // True once the load has ended, waiting at most `limit` for it.
    bool WaitFinished(std::chrono::milliseconds limit);
    // Waits for as long as the load takes.
    void WaitFinished();

private:
    std::atomic<int> permille_{0};
    std::atomic<bool> stopAsked_{false};
    mutable std::mutex mutex_;
    std::condition_variable finishedChanged_;
    bool finished_ = false;
};

}  // namespace harkwell
