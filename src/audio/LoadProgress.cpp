/*
 * Progress and the stop request are relaxed atomics; the end is a flag under a mutex, with a
 * condition variable so waiters block until Finish.
 */
#include "audio/LoadProgress.h"

#include <algorithm>
#include <cmath>

namespace harkwell {

void LoadProgress::Advance(double fraction) noexcept
{
    // Negative or NaN leaves the last value; 1.2 is clamped and stores 1000.
    if (!(fraction >= 0)) return;  // NaN as well
    permille_.store(static_cast<int>(std::lround(std::min(fraction, 1.0) * 1000)), std::memory_order_relaxed);
}

void LoadProgress::Finish()
{
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    // The flag was set under the lock, so no waiter misses it.
    finishedChanged_.notify_all();
}

bool LoadProgress::Finished() const
{
    const std::lock_guard lock(mutex_);
    return finished_;
}

bool LoadProgress::WaitFinished(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return finishedChanged_.wait_for(lock, limit, [this] { return finished_; });
}

void LoadProgress::WaitFinished()
{
    std::unique_lock lock(mutex_);
    finishedChanged_.wait(lock, [this] { return finished_; });
}

}  // namespace harkwell
