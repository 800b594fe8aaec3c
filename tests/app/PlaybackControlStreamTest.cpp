// Streamed playback through the control: the fine engine on the fake sound
// output, whose clock runs with the player's waits, and what is heard when.
#include "app/PlaybackControl.h"
#include "app/ScoreSong.h"
#include "audio/SampleFormat.h"
#include "platform/RubberBandTimeStretcher.h"

#include "fakes/FakeMidiRenderer.h"
#include "fakes/FakeWaveOutPort.h"
#include "fakes/ManualInterfaceThread.h"
#include "fakes/ManualTimerService.h"
#include "fakes/RecordingMessageSink.h"
#include "fakes/RecordingMidiPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

namespace harkwell {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kLead = 2048;  // 4096 bytes of 16-bit mono
const WaveFormat kMono16{kWaveFormatPcm, 1, kRate, 2 * kRate, 2, 16};
const WaveFormat kMono8{kWaveFormatPcm, 1, kRate, kRate, 1, 8};

class PlaybackControlStreamTest : public ::testing::Test {
protected:
    PlaybackControlStreamTest() { devices_.clock = [this] { return timers_.Now(); }; }

    // Bursts of a 2 kHz tone, 5 ms long, every `every` frames.
    void MakeBursts(std::uint32_t frames, std::uint32_t every)
    {
        tune_.resize(frames);
        for (std::uint32_t i = 0; i < frames; ++i) {
            const std::uint32_t into = i % every;
            tune_[i] = into < 220 ? static_cast<std::int16_t>(std::lround(20000 * std::sin(2 * std::numbers::pi * 2000.0 * into / kRate)))
                                  : std::int16_t{0};
        }
    }

    void MakeTone(std::uint32_t frames, double hz)
    {
        tune_.resize(frames);
        for (std::uint32_t i = 0; i < frames; ++i)
            tune_[i] = static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * std::numbers::pi * hz * i / kRate)));
    }

    PlaySource Tune() const
    {
        return {kMono16, {reinterpret_cast<const std::uint8_t*>(tune_.data()), tune_.size() * 2}};
    }

    std::vector<std::int16_t> Played() const
    {
        std::vector<std::int16_t> samples(port_.played.size() / 2);
        std::memcpy(samples.data(), port_.played.data(), samples.size() * 2);
        return samples;
    }

    // Where the bursts lie in what was played: each burst found where it
    // swings below -0.2 of full scale after a quiet of a third of `every`,
    // and placed at the centre of its energy from a quarter of `every`
    // before that to half of it after (a stretcher smears a burst's edges,
    // but keeps where its sound is). The bursts are 220 frames long: their
    // centres lie 110 frames in, at the tune's speed.
    std::vector<double> BurstCentres(double every) const
    {
        const auto played = Played();
        std::vector<std::size_t> onsets;
        for (std::size_t i = 0; i < played.size(); ++i)
            if (played[i] < -6500 && (onsets.empty() || static_cast<double>(i - onsets.back()) > every / 3))
                onsets.push_back(i);
        std::vector<double> centres;
        for (const std::size_t onset : onsets) {
            double weighted = 0, energy = 0;
            const auto from = static_cast<std::size_t>(std::max(0.0, static_cast<double>(onset) - every / 4));
            const auto to = std::min(played.size(), static_cast<std::size_t>(static_cast<double>(onset) + every / 2));
            for (std::size_t i = from; i < to; ++i) {
                const double s = played[i];
                weighted += static_cast<double>(i) * s * s;
                energy += s * s;
            }
            centres.push_back(weighted / energy);
        }
        return centres;
    }

    bool RunUntilPlayed(std::uint32_t frames)
    {
        return ui_.RunUntil([&] { return port_.PlayedFrames() >= frames || !control_.IsPlaying(); }, 60s);
    }

    void Listen(const ListeningSettings& settings) { control_.SetListening(settings); }

    std::vector<std::int16_t> tune_;
    testing::FakeWaveOutPort port_;
    testing::RecordingMidiDevices devices_;
    testing::ManualTimerService timers_;
    testing::FakeMidiRenderer renderer_;
    testing::RecordingMessageSink messages_;
    testing::ManualInterfaceThread ui_;
    PlaybackControl control_{port_, devices_, timers_, renderer_, messages_, [this] {
                                 PlaybackControl::Hooks hooks{
                                     [this](std::function<void()> task) { ui_.Post(std::move(task)); },
                                     [](PlayMode, std::string_view) {}, [] {},
                                     [this](int ms) {
                                         std::this_thread::sleep_for(1ms);
                                         port_.Advance(static_cast<std::uint32_t>(ms * 441 / 10));
                                     }};
                                 hooks.stretchers = MakeFineStretcher;
                                 return hooks;
                             }()};
};

// A minute's stretch at half speed: nothing is built beforehand, the bursts
// come twice as far apart from the lead-in's end on, and the tune frame heard
// follows the output's played frames.
TEST_F(PlaybackControlStreamTest, TheFineEngineStartsAtOnceAndPlacesEveryFrameWhereTheSpeedPutsIt)
{
    MakeBursts(60 * kRate, kRate / 10);
    EXPECT_EQ(control_.HeardTuneFrame(), std::nullopt) << "nothing plays";
    control_.Toggle(PlayMode::AnalyzeDialog, Tune(), 441, 0, 0.5);
    ASSERT_TRUE(control_.IsPlaying());
    EXPECT_FALSE(control_.IsPreparing());
    EXPECT_EQ(control_.RunningEngine(), StretchEngine::Fine);
    EXPECT_NEAR(control_.PlayFrames(), kLead + 2.0 * (60 * kRate - 441), 100.0);

    int heardInLeadIn = 0;
    int heardInStretch = 0;
    while (port_.PlayedFrames() < kLead + kRate) {
        const std::uint32_t before = port_.PlayedFrames();
        const std::optional<std::uint32_t> heard = control_.HeardTuneFrame();
        const std::uint32_t after = port_.PlayedFrames();
        if (after < kLead) {
            EXPECT_EQ(heard, std::nullopt) << "the lead-in sounds no tune frame";
            ++heardInLeadIn;
        } else if (before >= kLead && heard) {
            // Tune frame 441 is heard where the lead-in ends, then half a frame a frame.
            EXPECT_GE(*heard + 1, 441 + (before - kLead) / 2);
            EXPECT_LE(*heard, 441 + (after - kLead) / 2 + 1);
            ++heardInStretch;
        }
        ui_.RunPending();  // the played buffers go back into the ring
        std::this_thread::sleep_for(1ms);
    }
    control_.Toggle(PlayMode::AnalyzeDialog, Tune(), 441, 0, 0.5);
    EXPECT_FALSE(control_.IsPlaying());
    EXPECT_EQ(control_.HeardTuneFrame(), std::nullopt);
    EXPECT_GT(heardInStretch, 0);
    (void)heardInLeadIn;

    const auto played = Played();
    ASSERT_GE(played.size(), kLead + kRate);
    EXPECT_TRUE(std::all_of(played.begin(), played.begin() + kLead, [](auto s) { return s == 0; }));
    const std::vector<double> centres = BurstCentres(kRate / 10 / 0.5);
    ASSERT_GE(centres.size(), 4u);
    // The first burst lies before the stretch: its next one begins 3969 frames after its start.
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(centres[k], kLead + 2.0 * (3969 + 110 + 4410.0 * static_cast<double>(k)), 0.006 * kRate) << "burst " << k;
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(PlaybackControlStreamTest, ASpeedChangedWhileItPlaysIsHeardWithinATenthOfASecondAndGoesOnFromThere)
{
    MakeBursts(10 * kRate, kRate / 10);
    for (const double speed : {0.5, 1.5}) {
        SCOPED_TRACE(speed);
        port_.played.clear();
        control_.Toggle(PlayMode::AnalyzeDialog, Tune(), 0, 0, 1.0);
        ASSERT_TRUE(RunUntilPlayed(kLead + kRate + 1000));
        const std::uint32_t changedAt = port_.PlayedFrames();
        const std::optional<std::uint32_t> heardBefore = control_.HeardTuneFrame();
        control_.ChangeRunningSpeed(speed);
        ASSERT_TRUE(RunUntilPlayed(changedAt + 2 * kRate));
        const std::optional<std::uint32_t> heardAfter = control_.HeardTuneFrame();
        control_.Toggle(PlayMode::AnalyzeDialog, Tune(), 0, 0, 1.0);

        ASSERT_TRUE(heardBefore && heardAfter);
        EXPECT_NEAR(*heardAfter - *heardBefore, 2.0 * kRate * speed, 0.06 * kRate) << "on from where it was";
        const std::vector<double> centres = BurstCentres(4410 * std::min(1.0, 1 / speed));
        std::size_t judged = 0;
        for (std::size_t k = 1; k < centres.size(); ++k) {
            const double gap = centres[k] - centres[k - 1];
            if (centres[k] < changedAt) {
                EXPECT_NEAR(gap, 4410, 1) << "unstretched before the change";
            } else if (centres[k - 1] > changedAt + 0.1 * kRate) {
                EXPECT_NEAR(gap, 4410 / speed, 0.004 * kRate) << "at the new speed a tenth of a second after";
                ++judged;
            }
        }
        EXPECT_GE(judged, 8u);
    }
}

TEST_F(PlaybackControlStreamTest, ATransposeChangedWhileItPlaysMovesThePitchWithinATenthOfASecond)
{
    MakeTone(10 * kRate, 440);
    control_.Toggle(PlayMode::Main, Tune(), 0, 0, 1.0);
    ASSERT_TRUE(RunUntilPlayed(kLead + kRate / 2));
    const std::uint32_t changedAt = port_.PlayedFrames();
    ListeningSettings listening;
    listening.transposeSemitones = 12;
    Listen(listening);
    ASSERT_TRUE(RunUntilPlayed(changedAt + kRate));
    control_.Toggle(PlayMode::Main, Tune(), 0, 0, 1.0);

    const auto played = Played();
    const auto hz = [&](std::size_t from, std::size_t to) {
        double first = -1, last = -1;
        int crossings = 0;
        for (std::size_t i = from + 1; i < to; ++i)
            if (played[i - 1] < 0 && played[i] >= 0) {
                const double at = static_cast<double>(i - 1) + played[i - 1] / double(played[i - 1] - played[i]);
                if (first < 0) first = at;
                last = at;
                ++crossings;
            }
        return (crossings - 1) * kRate / (last - first);
    };
    EXPECT_NEAR(hz(kLead + 1000, changedAt), 440.0, 0.01) << "exactly as loaded before";
    const std::size_t from = changedAt + kRate / 10;
    EXPECT_NEAR(1200 * std::log2(hz(from, from + kRate / 2) / 880.0), 0.0, 5.0);
}

// The loop repeats the stretch with the gap's silence between, in which no
// tune frame is heard, until it is switched off: then the repeat under way
// is the last and the playback ends by itself.
TEST_F(PlaybackControlStreamTest, ALoopRepeatsWithItsGapUntilSwitchedOff)
{
    MakeTone(kRate / 5, 440);
    ListeningSettings listening;
    listening.loop = true;
    listening.loopGapSeconds = 0.5;
    Listen(listening);
    control_.Toggle(PlayMode::AreaPanel, Tune(), 0, 0, 1.0);
    const std::uint32_t period = kRate / 5 + kRate / 2;
    int heardInGap = 0;
    while (port_.PlayedFrames() < kLead + 3 * period) {
        const std::uint32_t before = port_.PlayedFrames();
        const std::optional<std::uint32_t> heard = control_.HeardTuneFrame();
        const std::uint32_t after = port_.PlayedFrames();
        const auto inGap = [&](std::uint32_t f) { return f >= kLead && (f - kLead) % period > kRate / 5 + 10; };
        if (inGap(before) && inGap(after) && (after - kLead) / period == (before - kLead) / period) {
            EXPECT_EQ(heard, std::nullopt) << before;
            ++heardInGap;
        }
        ui_.RunPending();  // the played buffers go back into the ring
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(control_.IsPlaying()) << "it goes on while the loop is on";
    EXPECT_GT(heardInGap, 0);
    listening.loop = false;
    Listen(listening);
    ASSERT_TRUE(ui_.RunUntil([&] { return !control_.IsPlaying(); }, 30s)) << "the last repeat ends it";

    const auto played = Played();
    const std::size_t repeats = (played.size() - kLead + kRate / 2) / period;
    ASSERT_GE(repeats, 4u);
    for (std::size_t r = 1; r < repeats; ++r) {
        const std::size_t at = kLead + r * period;
        EXPECT_TRUE(std::all_of(played.begin() + at - kRate / 2, played.begin() + at, [](auto s) { return s == 0; }))
            << "the gap before repeat " << r;
        EXPECT_TRUE(std::equal(tune_.begin() + 300, tune_.end() - 300, played.begin() + at + 300))
            << "repeat " << r << " is the stretch itself between its fades";
    }
    EXPECT_TRUE(messages_.messages.empty());
}

// The loop is for the stretches being studied: the main window's tune plays once.
TEST_F(PlaybackControlStreamTest, TheMainWindowsPlayEndsWithTheLoopOn)
{
    MakeTone(kRate / 5, 440);
    ListeningSettings listening;
    listening.loop = true;
    Listen(listening);
    control_.Toggle(PlayMode::Main, Tune(), 0, 0, 1.0);
    ASSERT_TRUE(ui_.RunUntil([&] { return !control_.IsPlaying(); }, 30s));
    EXPECT_LT(Played().size(), kLead + 2 * (kRate / 5)) << "one time through";
}

// No width or engine is refused: an 8-bit tune stretches with the fine
// engine, and a spliced stretch is transposed through the fine stretcher.
TEST_F(PlaybackControlStreamTest, EightBitTunesStretchAndSplicedStretchesTranspose)
{
    MakeTone(kRate, 440);
    std::vector<std::uint8_t> eightBit(tune_.size());
    for (std::size_t i = 0; i < tune_.size(); ++i) eightBit[i] = static_cast<std::uint8_t>(128 + tune_[i] / 256);
    struct Case {
        StretchEngine engine;
        bool eight;
        double speed;
        int semitones;
        double hz;
    };
    const Case cases[] = {{StretchEngine::Fine, true, 0.5, 0, 440}, {StretchEngine::Splice, false, 0.5, 3, 523.2511}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eight ? "8-bit" : "spliced");
        port_.played.clear();
        ListeningSettings listening;
        listening.engine = c.engine;
        listening.transposeSemitones = c.semitones;
        Listen(listening);
        const PlaySource tune = c.eight ? PlaySource{kMono8, {eightBit.data(), eightBit.size()}} : Tune();
        control_.Toggle(PlayMode::AnalyzeDialog, tune, 0, 0, c.speed);
        EXPECT_EQ(control_.RunningEngine(), c.engine);
        ASSERT_TRUE(ui_.RunUntil([&] { return !control_.IsPlaying(); }, 60s));
        const WaveFormat& format = c.eight ? kMono8 : kMono16;
        std::vector<float> heard;
        for (std::size_t at = 0; at + format.blockAlign <= port_.played.size(); at += format.blockAlign)
            heard.push_back(SampleToFloat(port_.played.data() + at, format.bitsPerSample));
        const std::size_t lead = 4096 / format.blockAlign;
        EXPECT_NEAR(static_cast<double>(heard.size()), static_cast<double>(lead) + kRate / c.speed, 0.05 * kRate / c.speed);
        double first = -1, last = -1;
        int crossings = 0;
        for (std::size_t i = lead + kRate / 2; i < heard.size() - kRate / 2; ++i)
            if (heard[i - 1] < 0 && heard[i] >= 0) {
                const double at = static_cast<double>(i - 1) + heard[i - 1] / (heard[i - 1] - heard[i]);
                if (first < 0) first = at;
                last = at;
                ++crossings;
            }
        EXPECT_NEAR(1200 * std::log2((crossings - 1) * kRate / (last - first) / c.hz), 0.0, 5.0);
    }
    EXPECT_TRUE(messages_.messages.empty()) << messages_.messages.front().text;
}

// Sync Play with the fine engine: the stretch's beats, stretched, fall on the
// bar's rendered notes, the first on the stretch's first frame.
TEST_F(PlaybackControlStreamTest, SyncPlayKeepsTheBarOnTheStretchedBeats)
{
    MakeBursts(2 * kRate, kRate / 2);  // a beat every half second
    ScoreGrid grid;
    for (int beat = 0; beat < 4; ++beat) {
        grid.SetCursor(beat * 4);
        ASSERT_TRUE(grid.Write(60, 4));
    }
    // At half speed a quarter of the stretch lasts a second.
    control_.SyncPlay(Tune(), 0, 0, 0.5, {&grid, 1000000, 0});
    ASSERT_TRUE(control_.IsScorePlaying());
    control_.ChangeRunningSpeed(1.5);  // the bar was rendered at half speed: the wave keeps it
    ASSERT_TRUE(ui_.RunUntil([&] { return !control_.IsPlaying() && !control_.IsScorePlaying(); }, 60s));
    EXPECT_EQ(control_.FirstStretchFrame(), kLead);
    const std::vector<double> centres = BurstCentres(kRate);
    ASSERT_EQ(centres.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        const double note = FrameOfTick({&grid, 1000000, 0}, kRate, kLead, static_cast<std::int64_t>(k) * 960);
        EXPECT_NEAR(centres[k], note + 220, 0.006 * kRate) << "beat " << k;
    }
    EXPECT_TRUE(messages_.messages.empty());
}

}  // namespace
}  // namespace harkwell
