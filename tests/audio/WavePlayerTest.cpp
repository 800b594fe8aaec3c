#include "audio/WavePlayer.h"

#include "audio/FrameStreams.h"

#include "fakes/FakeWaveOutPort.h"
#include "fakes/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace harkwell {
namespace {

using testing::FakeWaveOutPort;

const WaveFormat kMono16{1, 1, 44100, 88200, 2, 16};

// A player on the fake port whose clock moves only when the worker sleeps:
// every millisecond slept plays 44.1 frames.
class WavePlayerTest : public ::testing::Test {
protected:
    // `realMs`: how long each sleep of the worker really takes, so the test can act meanwhile.
    std::unique_ptr<WavePlayer> MakePlayer(const std::vector<std::int16_t>& samples, int realMs = 0)
    {
        return std::make_unique<WavePlayer>(
            port_, messages_, kMono16, reinterpret_cast<const std::uint8_t*>(samples.data()),
            static_cast<std::uint32_t>(samples.size()), WavePlayerSettings{},
            [this](WaveBufferHeader* header) { player_->OnBufferDone(header); },
            [this](std::uint32_t written, std::uint32_t total) {
                std::lock_guard lock(mutex_);
                progress_.emplace_back(written, total);
                changed_.notify_all();
            },
            [this, realMs](int ms) {
                if (realMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(realMs));
                port_.Advance(static_cast<std::uint32_t>(ms * 441 / 10));
            });
    }

    // Waits until the player has reported the end, and for its worker.
    void WaitForEnd(std::uint32_t total)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !progress_.empty() && progress_.back().first >= total; });
    }

    static std::vector<std::int16_t> Ramp(std::size_t count)
    {
        std::vector<std::int16_t> samples(count);
        for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(1 + i % 30000);
        return samples;
    }

    std::vector<std::int16_t> Played() const
    {
        std::vector<std::int16_t> samples(port_.played.size() / 2);
        std::memcpy(samples.data(), port_.played.data(), samples.size() * 2);
        return samples;
    }

    FakeWaveOutPort port_;
    testing::RecordingMessageSink messages_;
    std::unique_ptr<WavePlayer> player_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> progress_;
};

TEST_F(WavePlayerTest, PlaysTheWholeBlockInOrderALeadAhead)
{
    const auto samples = Ramp(100'000);  // several turns of the 16384-frame ring
    player_ = MakePlayer(samples);
    EXPECT_EQ(player_->Lead(), 4851u);
    ASSERT_TRUE(player_->Play());
    WaitForEnd(100'000);
    player_.reset();

    {
        std::lock_guard lock(mutex_);
        ASSERT_GE(progress_.size(), 2u);
        EXPECT_EQ(progress_[0].first, 8192u) << "two leads, as far as half the ring, before the output starts";
        const auto moved = std::find_if(progress_.begin(), progress_.end(), [](const auto& p) { return p.first > 8192u; });
        ASSERT_NE(moved, progress_.end());
        EXPECT_LE(moved->first, 8192u + 441u) << "then what became due in 10 ms";
        EXPECT_EQ(progress_.back(), std::make_pair(100'000u, 100'000u));
    }
    const auto played = Played();
    ASSERT_GE(played.size(), samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), played.begin())) << "every frame in its place";
    EXPECT_TRUE(std::all_of(played.begin() + 100'000, played.end(), [](std::int16_t s) { return s == 0; }))
        << "after the block only silence, not what the ring held a turn before";
    EXPECT_EQ(port_.resets, 1);
    EXPECT_EQ(port_.closes, 1);
    EXPECT_EQ(port_.writes, port_.writesAtReset) << "nothing is queued after the stop";
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(WavePlayerTest, ABlockShorterThanTheLeadIsWrittenAtOnce)
{
    const auto samples = Ramp(1000);
    player_ = MakePlayer(samples);
    ASSERT_TRUE(player_->Play());
    WaitForEnd(1000);
    player_.reset();
    std::lock_guard lock(mutex_);
    ASSERT_EQ(progress_.size(), 1u);
    EXPECT_EQ(progress_[0], std::make_pair(1000u, 1000u));
    const auto played = Played();
    ASSERT_GE(played.size(), 1000u) << "the tail wait lets it sound";
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), played.begin()));
    EXPECT_EQ(port_.closes, 1);
}

// A stream slow to give its first frames (a stretcher under load), read while
// the output's first request takes a long run of frames at once.
class SlowFirstReadStream final : public FrameStream {
public:
    SlowFirstReadStream(std::unique_ptr<FrameStream> stream, std::function<void()> meanwhile)
        : stream_(std::move(stream)), meanwhile_(std::move(meanwhile))
    {
    }
    const WaveFormat& Format() const override { return stream_->Format(); }
    std::uint32_t Read(std::uint8_t* out, std::uint32_t frames, std::vector<HeardSpan>& spans) override
    {
        if (meanwhile_) std::exchange(meanwhile_, nullptr)();
        return stream_->Read(out, frames, spans);
    }
    std::uint64_t ExpectedFrames() const override { return stream_->ExpectedFrames(); }

private:
    std::unique_ptr<FrameStream> stream_;
    std::function<void()> meanwhile_;
};

TEST_F(WavePlayerTest, AStreamSlowToGiveItsFirstFramesIsHeardFromItsFirstFrame)
{
    const auto samples = Ramp(20'000);
    auto stream = std::make_unique<SlowFirstReadStream>(
        std::make_unique<BlockStream>(kMono16, reinterpret_cast<const std::uint8_t*>(samples.data()), 20'000u),
        [this] { port_.Advance(3000); });
    player_ = std::make_unique<WavePlayer>(
        port_, messages_, std::move(stream), WavePlayerSettings{},
        [this](WaveBufferHeader* header) { player_->OnBufferDone(header); },
        [this](std::uint32_t written, std::uint32_t total) {
            std::lock_guard lock(mutex_);
            progress_.emplace_back(written, total);
            changed_.notify_all();
        },
        [this](int ms) { port_.Advance(static_cast<std::uint32_t>(ms * 441 / 10)); });
    ASSERT_TRUE(player_->Play());
    WaitForEnd(20'000);
    player_.reset();
    const auto played = Played();
    ASSERT_GE(played.size(), samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), played.begin())) << "nothing played as silence in its place";
}

TEST_F(WavePlayerTest, StopEndsThePlayOnceAndQueuesNothingMore)
{
    const auto samples = Ramp(2'000'000);
    player_ = MakePlayer(samples, 1);
    ASSERT_TRUE(player_->Play());
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return progress_.size() >= 3; });
    }
    player_->Stop();
    player_->Stop();
    EXPECT_FALSE(player_->IsPlaying());
    const std::uint32_t written = player_->Written();
    player_.reset();
    EXPECT_LT(written, 2'000'000u);
    EXPECT_EQ(port_.resets, 1);
    EXPECT_EQ(port_.closes, 1);
    EXPECT_EQ(port_.writes, port_.writesAtReset);
}

TEST_F(WavePlayerTest, StopFromBothThreadsClosesOnce)
{
    // The worker stops at the block's end while the test stops it too.
    for (int round = 0; round < 20; ++round) {
        FakeWaveOutPort port;
        const auto samples = Ramp(5000);
        {
            WavePlayer* self = nullptr;
            WavePlayer player(port, messages_, kMono16, reinterpret_cast<const std::uint8_t*>(samples.data()), 5000,
                              WavePlayerSettings{}, [&](WaveBufferHeader* header) { self->OnBufferDone(header); },
                              nullptr, [&](int ms) { port.Advance(static_cast<std::uint32_t>(ms * 441 / 10)); });
            self = &player;
            ASSERT_TRUE(player.Play());
            player.Stop();
            while (player.IsPlaying()) std::this_thread::yield();
        }
        // Not playing is said before the port is closed: the count is read
        // once the worker has been joined.
        EXPECT_EQ(port.closes, 1);
    }
}

// The worker's waits end only when the test moves a manual clock, one step
// interval at a time; while the output flows, each wait plays what sounds in
// it, and when it does not, the port's played position stands still.
class WavePlayerLostOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        player_ = std::make_unique<WavePlayer>(
            port_, messages_, kMono16, reinterpret_cast<const std::uint8_t*>(samples_.data()),
            static_cast<std::uint32_t>(samples_.size()), WavePlayerSettings{},
            [this](WaveBufferHeader* header) {
                if (requeue_) player_->OnBufferDone(header);
            },
            nullptr, [this](int ms) { SleepOnClock(ms); });
        player_->SetLostNotice([this] { ++lostNotices_; });
        ASSERT_TRUE(player_->Play());
    }
    void TearDown() override
    {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
            clock_.notify_all();
        }
        player_.reset();
    }

    void SleepOnClock(int ms)
    {
        if (flowing_) port_.Advance(static_cast<std::uint32_t>(ms * 441 / 10));
        std::unique_lock lock(mutex_);
        const std::int64_t due = now_ + ms;
        ++sleeps_;
        clock_.notify_all();
        clock_.wait(lock, [&] { return now_ >= due || released_; });
    }

    // Moves the clock on by the worker's next wait; false when the worker has
    // ended instead. `whileHeld` runs while the worker waits, before it goes on.
    bool Tick(const std::function<void()>& whileHeld = {})
    {
        std::unique_lock lock(mutex_);
        while (sleeps_ == sleepsSeen_) {
            if (!player_->IsPlaying()) return false;
            clock_.wait_for(lock, std::chrono::milliseconds(1));
        }
        sleepsSeen_ = sleeps_;
        if (whileHeld) whileHeld();
        now_ += WavePlayerSettings{}.stepIntervalMs;
        clock_.notify_all();
        return true;
    }

    // Ticks until the worker has stopped, for 10 s at most; the ticks it took.
    int TicksUntilStopped()
    {
        int ticks = 0;
        while (ticks < 1000 && Tick()) ++ticks;
        return ticks;
    }

    std::vector<std::int16_t> samples_ = std::vector<std::int16_t>(2'000'000, 1);  // 45 s
    FakeWaveOutPort port_;
    testing::RecordingMessageSink messages_;
    std::unique_ptr<WavePlayer> player_;
    std::atomic<bool> flowing_ = true;
    std::atomic<bool> requeue_ = true;
    std::atomic<int> lostNotices_ = 0;
    std::mutex mutex_;
    std::condition_variable clock_;
    std::int64_t now_ = 0;
    int sleeps_ = 0;
    int sleepsSeen_ = 0;
    bool released_ = false;
};

TEST_F(WavePlayerLostOutputTest, APositionThatStandsForTwoSecondsWithBuffersQueuedStopsThePlayer)
{
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Tick());
    // The last 10 ms that played; the output stops before the worker's next
    // step, whichever thread runs first.
    ASSERT_TRUE(Tick([&] { flowing_ = false; }));
    // 1990 ms without a frame played: a slow output, still waited for.
    for (int i = 0; i < 199; ++i) ASSERT_TRUE(Tick());
    EXPECT_TRUE(player_->IsPlaying());
    EXPECT_EQ(lostNotices_, 0);
    // At 2000 ms the player gives the output up.
    EXPECT_EQ(TicksUntilStopped(), 1);
    EXPECT_TRUE(player_->WasLost());
    EXPECT_EQ(lostNotices_, 1);
    EXPECT_EQ(port_.Closes(), 1);
    EXPECT_LT(player_->Written(), samples_.size());
}

TEST_F(WavePlayerLostOutputTest, AnOutputThatSaysItFailedStopsThePlayerAtOnce)
{
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Tick());
    // The step under way may see it already; the next one at the latest.
    port_.failed = true;
    EXPECT_LE(TicksUntilStopped(), 1);
    EXPECT_TRUE(player_->WasLost());
    EXPECT_EQ(lostNotices_, 1);
    EXPECT_EQ(port_.Closes(), 1);
}

TEST_F(WavePlayerLostOutputTest, ARingThatRanDryForWantOfRequeuesIsNotALostOutput)
{
    // Nobody hands the played buffers back: the ring empties and the played
    // position stands, with nothing queued for the output to play.
    requeue_ = false;
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(Tick());
    EXPECT_TRUE(player_->IsPlaying());
    EXPECT_FALSE(player_->WasLost());
    EXPECT_EQ(lostNotices_, 0);
}

}  // namespace
}  // namespace harkwell
