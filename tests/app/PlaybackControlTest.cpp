/*
 * These tests drive the playback control through Toggle, StopMode and LetGoOfTune and judge it by
 * three things: the bytes the fake output received, the captions and change notices its hooks
 * record, and the messages it shows. The control posts its notices to the test's own interface
 * thread. A test must therefore run that thread's pending tasks (RunPending, RunUntil) before the
 * end of a playback shows in IsPlaying or in the captions. The tests expect each playback to begin
 * with 4096 bytes of silence and then the chosen stretch of the tune.
 */
#include "app/PlaybackControl.h"

#include "fakes/FakeWaveOutPort.h"
#include "fakes/ManualInterfaceThread.h"
#include "fakes/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace harkwell {
namespace {

using namespace std::chrono_literals;

// One channel, 44100 frames a second, 88200 bytes a second, 2 bytes a frame, 16 bits.
const WaveFormat kMono16{1, 1, 44100, 88200, 2, 16};
// At one byte a frame the byte rate equals the frame rate.
const WaveFormat kMono8{1, 1, 44100, 44100, 1, 8};
constexpr std::uint32_t kLeadInFrames = 2048;  // 4096 bytes of 16-bit mono

// The control over the fake sound output, whose clock runs 44.1 frames for
// every millisecond the player's worker waits (and a real millisecond, so
// that a playback lasts while the test acts). The interface thread is the
// test's own.
class PlaybackControlTest : public ::testing::Test {
protected:
    // tune_ gets its size of 100'000 from its initializer before this body runs, so this fills
    // those samples with the sawtooth.
    PlaybackControlTest() { MakeTune(tune_.size()); }

    // A sawtooth through zero, which the speed change can splice.
    void MakeTune(std::size_t frames)
    {
        tune_.resize(frames);
        // The period is 400 frames, running from -19'999 at i%400 == 0 up to 19'901 at 399; it
        // crosses zero between 199 (-99) and 200 (1).
        for (std::size_t i = 0; i < tune_.size(); ++i)
            tune_[i] = static_cast<std::int16_t>(static_cast<int>(i % 400) * 100 - 19'999);
    }

    PlaySource Tune(const WaveFormat& format = kMono16) const
    {
        // The span always covers the 16-bit samples' bytes, whatever the format: read as kMono8,
        // the 100'000 samples become 200'000 one-byte frames.
        return {format, {reinterpret_cast<const std::uint8_t*>(tune_.data()), tune_.size() * 2}};
    }

    std::vector<std::int16_t> Played() const
    {
        std::vector<std::int16_t> samples(port_.played.size() / 2);
        // An odd trailing byte is dropped, since it makes no whole sample.
        std::memcpy(samples.data(), port_.played.data(), samples.size() * 2);
        return samples;
    }

    std::string LastCaption(PlayMode mode) const
    {
        std::string caption = "(none)";
        // Later captions overwrite earlier ones, so this yields the latest caption for the mode,
        // or "(none)" if it never got one.
        for (const auto& [m, text] : captions_)
            if (m == mode) caption = text;
        return caption;
    }

    // The end of a playback reaches the control as a posted notice, so the thread's tasks must run
    // for IsPlaying to turn false.
    bool RunUntilIdle() { return ui_.RunUntil([&] { return !control_.IsPlaying(); }); }

    std::vector<std::int16_t> tune_ = std::vector<std::int16_t>(100'000);
    testing::FakeWaveOutPort port_;
    testing::RecordingMessageSink messages_;
    testing::ManualInterfaceThread ui_;
    std::vector<std::pair<PlayMode, std::string>> captions_;
    int changes_ = 0;
    // Declared last, the control is built after the port, sink and thread its hooks use and
    // destroyed before them; the last part of the build-stopping test relies on this destruction
    // while a build runs.
    PlaybackControl control_{port_, messages_,
                             PlaybackControl::Hooks{
                                 [this](std::function<void()> task) { ui_.Post(std::move(task)); },
                                 [this](PlayMode mode, std::string_view caption) {
                                     captions_.emplace_back(mode, std::string(caption));
                                 },
                                 [this] { ++changes_; },
                                 [this](int ms) {
                                     std::this_thread::sleep_for(1ms);
                                     // Each wait takes one real millisecond, then moves the fake
                                     // clock on by ms*441/10 frames, rounded down: a 10 ms wait
                                     // plays 441 frames, a 1 ms wait 44.
                                     port_.Advance(static_cast<std::uint32_t>(ms * 441 / 10));
                                 }}};
};

constexpr PlayMode kModes[] = {PlayMode::Main, PlayMode::AreaPanel, PlayMode::AnalyzeDialog, PlayMode::AreaList};

TEST_F(PlaybackControlTest, EachModeStartsItsStretchAfterTheLeadInAndStopsItself)
{
    for (PlayMode mode : kModes) {
        SCOPED_TRACE(static_cast<int>(mode));
        port_.played.clear();
        // 5410 - 1000 gives 4410 frames of stretch, which with the 2048-frame lead-in makes the
        // 6458 PlayFrames below.
        control_.Toggle(mode, Tune(), 1000, 5410, 1.0);
        EXPECT_TRUE(control_.IsPlaying());
        EXPECT_EQ(control_.Mode(), mode);
        EXPECT_EQ(LastCaption(mode), "  Stop");
        EXPECT_EQ(control_.PlayFrames(), 4410u + kLeadInFrames);

        ASSERT_TRUE(RunUntilIdle()) << "the end of the stretch ends the playback";
        EXPECT_EQ(LastCaption(mode), "  Play");
        const auto played = Played();
        ASSERT_GE(played.size(), 4410u + kLeadInFrames);
        EXPECT_TRUE(std::all_of(played.begin(), played.begin() + kLeadInFrames, [](auto s) { return s == 0; }));
        EXPECT_TRUE(std::equal(played.begin() + kLeadInFrames, played.begin() + kLeadInFrames + 4410,
                               tune_.begin() + 1000));
    }
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(PlaybackControlTest, APlayButtonStopsOnlyWhatItMayStopAndIsOtherwiseRefused)
{
    for (PlayMode playing : kModes) {
        for (PlayMode pressed : kModes) {
            SCOPED_TRACE(std::to_string(static_cast<int>(playing)) + " pressed " +
                         std::to_string(static_cast<int>(pressed)));
            messages_.messages.clear();
            captions_.clear();
            control_.Toggle(playing, Tune(), 0, 90'000, 1.0);
            ASSERT_TRUE(control_.IsPlaying());
            const int closes = port_.Closes();

            control_.Toggle(pressed, Tune(), 0, 1000, 1.0);
            // Besides its own button, only AnalyzeDialog may stop another mode's playback, namely
            // AreaList's; every other pair is refused with "Now playing." and the pressed window's
            // caption is left untouched.
            const bool stops = pressed == playing || (pressed == PlayMode::AnalyzeDialog && playing == PlayMode::AreaList);
            if (stops) {
                EXPECT_FALSE(control_.IsPlaying());
                EXPECT_EQ(port_.Closes(), closes + 1);
                EXPECT_EQ(LastCaption(playing), "  Play") << "the window that started it shows Play again";
                EXPECT_TRUE(messages_.messages.empty());
            } else {
                EXPECT_TRUE(control_.IsPlaying());
                EXPECT_EQ(control_.Mode(), playing);
                EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Now playing."});
                EXPECT_EQ(LastCaption(pressed), "(none)");
                // This stops the refused case so the next pair starts idle.
                control_.StopMode(playing);
                EXPECT_FALSE(control_.IsPlaying());
            }
            // This runs the notices posted in this round so they cannot reach the next one.
            ui_.RunPending();
        }
    }
}

TEST_F(PlaybackControlTest, StopModeStopsOnlyThePlaybackOfItsMode)
{
    control_.Toggle(PlayMode::AreaList, Tune(), 0, 90'000, 1.0);
    control_.StopMode(PlayMode::Main);
    EXPECT_TRUE(control_.IsPlaying());
    control_.StopMode(PlayMode::AreaList);
    EXPECT_FALSE(control_.IsPlaying());
    EXPECT_EQ(LastCaption(PlayMode::AreaList), "  Play");
}

TEST_F(PlaybackControlTest, AStartWithoutADeviceLeavesNothingPlaying)
{
    port_.supports = false;
    const int changes = changes_;
    // The caption turns to Stop before the output fails to open, then back to Play, and the
    // guidance gets one change notice.
    control_.Toggle(PlayMode::AreaPanel, Tune(), 0, 1000, 1.0);
    EXPECT_FALSE(control_.IsPlaying());
    EXPECT_EQ(messages_.Texts(),
              std::vector<std::string>{"オーディオデバイスがないか、サポートされていないフォーマットです。 [device -1, 44100 Hz, 16 bits, 1 channel(s): no output device]"});
    EXPECT_EQ(captions_, (std::vector<std::pair<PlayMode, std::string>>{{PlayMode::AreaPanel, "  Stop"},
                                                                         {PlayMode::AreaPanel, "  Play"}}));
    EXPECT_EQ(changes_, changes + 1);

    port_.supports = true;
    control_.Toggle(PlayMode::Main, Tune(), 0, 1000, 1.0);
    EXPECT_TRUE(control_.IsPlaying()) << "the next press plays";
}

TEST_F(PlaybackControlTest, PlayBufferCoversTheStretchOrTheTuneToItsEnd)
{
    struct Case {
        std::uint32_t start, end;
        double speed;
        std::uint32_t frames;
    };
    // Worked example for the fourth case: the tune holds 100'000 frames, so the end of 200'000 is
    // cut there, giving 1'000 + 2048 = 3048 frames.
    const Case cases[] = {
        {1000, 45'100, 1.0, 44'100 + kLeadInFrames},
        {0, 0, 1.0, 100'000 + kLeadInFrames},            // an end of 0 plays the whole tune
        {90'000, 0, 1.0, 10'000 + kLeadInFrames},        // from the start to the tune's end
        {99'000, 200'000, 1.0, 1000 + kLeadInFrames},    // a mark of a longer tune is cut
        {200'000, 300'000, 1.0, kLeadInFrames},          // nothing of the tune is left: the lead-in alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        control_.Toggle(PlayMode::Main, Tune(), c.start, c.end, c.speed);
        EXPECT_EQ(control_.PlayFrames(), c.frames);
        // Pressing the same mode's button again stops the playback before the next case.
        control_.Toggle(PlayMode::Main, Tune(), 0, 0, 1.0);
        ui_.RunPending();
    }
}

TEST_F(PlaybackControlTest, OtherSpeedsChangeTheLengthAndEightBitTunesPlayAtNormalSpeed)
{
    // The stretch changes speed, the lead-in stays: the stretch begins on the same frame at every speed.
    for (double speed : {0.5, 2.0}) {
        SCOPED_TRACE(speed);
        port_.played.clear();
        control_.Toggle(PlayMode::AnalyzeDialog, Tune(), 1000, 45'100, speed);
        // At 0.5 the 44'100-frame stretch lasts 88'200 frames, plus 2048 gives 90'248; the 5%
        // tolerance covers a stretched length that is only near the exact ratio.
        const double frames = 44'100 / speed + kLeadInFrames;
        EXPECT_NEAR(control_.PlayFrames(), frames, 0.05 * frames);
        ASSERT_TRUE(RunUntilIdle());
        const auto played = Played();
        ASSERT_GT(played.size(), kLeadInFrames + 400u);
        EXPECT_TRUE(std::all_of(played.begin(), played.begin() + kLeadInFrames, [](auto s) { return s == 0; }));
        // 400 frames is one whole sawtooth period, so the stretch's start must come through
        // untouched at either speed.
        EXPECT_TRUE(std::equal(played.begin() + kLeadInFrames, played.begin() + kLeadInFrames + 400, tune_.begin() + 1000))
            << "the stretch's first frames play first, neither repeated nor dropped";
    }

    // 8-bit samples cannot change speed: the refusal is shown and the stretch plays as it is.
    control_.Toggle(PlayMode::AnalyzeDialog, Tune(kMono8), 0, 44'100, 0.5);
    EXPECT_TRUE(control_.IsPlaying());
    // Tune(kMono8) holds 200'000 one-byte frames, so the stretch is 44'100 frames, and the
    // 4096-byte lead-in is 4096 frames.
    EXPECT_EQ(control_.PlayFrames(), 44'100u + 4096u);
    // The one message is the refusal to change an 8-bit tune's speed.
    EXPECT_EQ(messages_.messages.size(), 1u);
}

TEST_F(PlaybackControlTest, AnEightBitPlaybackStartsInSilenceOfItsOwnFormat)
{
    // The same bytes as 8-bit samples: 4096 frames of lead-in at one byte each.
    control_.Toggle(PlayMode::Main, Tune(kMono8), 0, 4000, 1.0);
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_GE(port_.played.size(), PlaybackControl::kLeadInBytes);
    EXPECT_TRUE(std::all_of(port_.played.begin(), port_.played.begin() + PlaybackControl::kLeadInBytes,
                            [](std::uint8_t b) { return b == 0x80; }))
        << "no thump: unsigned 8-bit silence is 0x80, not 0";
}

TEST_F(PlaybackControlTest, APlaybackPlaysItsOwnCopyOfTheStretch)
{
    const std::vector<std::int16_t> original = tune_;
    control_.Toggle(PlayMode::Main, Tune(), 0, 4000, 1.0);
    // Overwriting the caller's samples after Toggle must not change what is played.
    std::fill(tune_.begin(), tune_.end(), std::int16_t{-7});  // another tune is loaded meanwhile
    ASSERT_TRUE(RunUntilIdle());
    const auto played = Played();
    ASSERT_GE(played.size(), 4000u + kLeadInFrames);
    EXPECT_TRUE(std::equal(played.begin() + kLeadInFrames, played.begin() + kLeadInFrames + 4000, original.begin()));
}

TEST_F(PlaybackControlTest, TheEndOfAnEarlierPlayerDoesNotEndTheNextPlayback)
{
    control_.Toggle(PlayMode::Main, Tune(), 0, 2000, 1.0);
    // The first player reaches its end and closes the output; its end notice
    // waits for the interface thread, which stops and restarts meanwhile.
    for (int i = 0; i < 2000 && port_.Closes() == 0; ++i) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(port_.Closes(), 1);
    // The first player's end notice has not run yet, so the control still counts as playing and
    // this press stops it.
    control_.Toggle(PlayMode::Main, Tune(), 0, 2000, 1.0);
    EXPECT_FALSE(control_.IsPlaying());
    control_.Toggle(PlayMode::Main, Tune(), 0, 90'000, 1.0);
    // The pause lets the old player's end notice reach the queue; running it must leave the new
    // playback going.
    std::this_thread::sleep_for(50ms);
    ui_.RunPending();
    EXPECT_TRUE(control_.IsPlaying());
    EXPECT_EQ(LastCaption(PlayMode::Main), "  Stop");
}

TEST_F(PlaybackControlTest, ALostOutputEndsThePlaybackWithAMessageAndTheWindowsIdle)
{
    for (PlayMode mode : {PlayMode::Main, PlayMode::AreaList}) {
        SCOPED_TRACE(static_cast<int>(mode));
        messages_.messages.clear();
        control_.Toggle(mode, Tune(), 0, 90'000, 1.0);
        ASSERT_TRUE(control_.IsPlaying());
        const int changes = changes_;
        port_.failed = true;  // the sound server went away under the stream

        ASSERT_TRUE(RunUntilIdle()) << "the playback ends by itself";
        EXPECT_EQ(LastCaption(mode), "  Play");
        EXPECT_EQ(changes_, changes + 1) << "the guidance follows";
        EXPECT_EQ(messages_.Texts(), std::vector<std::string>{std::string(PlaybackControl::kOutputLostText)});
        // 90'000 frames of 16-bit mono would be 180'000 bytes.
        EXPECT_LT(port_.played.size(), 90'000u * 2) << "it ended before the stretch did";

        control_.Toggle(mode, Tune(), 0, 1000, 1.0);
        EXPECT_TRUE(control_.IsPlaying()) << "the next press plays again";
        ASSERT_TRUE(RunUntilIdle());
        port_.played.clear();
    }
}

// A stretch of more than a few seconds (a whole tune with no mark, say) is
// spliced on a thread of its own: Play returns at once. At speed 1 nothing
// is built: the stretch streams from its copy.
TEST_F(PlaybackControlTest, ALongStretchIsBuiltOffTheInterfaceThreadAndPlaysWhenReady)
{
    MakeTune(15 * 44'100);
    control_.Toggle(PlayMode::Main, Tune(), 0, 0, 1.0);
    // At speed 1 there is nothing to build, so PlayFrames is known at once: 15 * 44'100 + 2048 =
    // 663'548.
    EXPECT_FALSE(control_.IsPreparing());
    EXPECT_EQ(control_.PlayFrames(), 15 * 44'100 + kLeadInFrames);
    // This second press stops the unstretched playback before the stretched runs.
    control_.Toggle(PlayMode::Main, Tune(), 0, 0, 1.0);
    for (double speed : {0.5}) {
        SCOPED_TRACE(speed);
        port_.played.clear();
        const int changes = changes_;
        control_.Toggle(PlayMode::Main, Tune(), 0, 0, speed);
        EXPECT_TRUE(control_.IsPlaying());
        EXPECT_TRUE(control_.IsPreparing()) << "Play returned before the buffer was built";
        EXPECT_EQ(LastCaption(PlayMode::Main), "  Stop");

        ASSERT_TRUE(ui_.RunUntil([&] { return !control_.IsPreparing(); }));
        EXPECT_TRUE(control_.IsPlaying());
        // One change notice comes with the press, a second when the built buffer starts playing.
        EXPECT_EQ(changes_, changes + 2) << "the guidance follows the press and the start";
        const double frames = 15 * 44'100 / speed + kLeadInFrames;
        EXPECT_NEAR(control_.PlayFrames(), frames, speed == 1.0 ? 0.0 : 0.02 * frames);
        ASSERT_TRUE(ui_.RunUntil([&] { return port_.PlayedFrames() > kLeadInFrames + 4000; }));
        control_.Toggle(PlayMode::Main, Tune(), 0, 0, speed);
        EXPECT_FALSE(control_.IsPlaying());
        const auto played = Played();
        ASSERT_GE(played.size(), kLeadInFrames + 400u);
        // With no mark the stretch starts at tune frame 0.
        EXPECT_TRUE(std::equal(played.begin() + kLeadInFrames, played.begin() + kLeadInFrames + 400, tune_.begin()));
    }
    EXPECT_TRUE(messages_.messages.empty());
}

// Stop while the buffer is built, or the tune going (another is loaded),
// leaves nothing playing, and no late buffer starts a sound.
TEST_F(PlaybackControlTest, AStopOrTheTuneGoingWhileTheBufferIsBuiltPlaysNothing)
{
    MakeTune(15 * 44'100);
    for (const bool tuneGoes : {false, true}) {
        SCOPED_TRACE(tuneGoes ? "the tune goes" : "Stop");
        control_.Toggle(PlayMode::AnalyzeDialog, Tune(), 0, 0, 0.5);
        ASSERT_TRUE(control_.IsPreparing());
        const int changes = changes_;
        if (tuneGoes) {
            control_.LetGoOfTune();
            std::fill(tune_.begin(), tune_.end(), std::int16_t{-7});  // nothing reads it now
        } else {
            control_.Toggle(PlayMode::AnalyzeDialog, Tune(), 0, 0, 0.5);
        }
        EXPECT_FALSE(control_.IsPlaying());
        EXPECT_FALSE(control_.IsPreparing());
        EXPECT_EQ(LastCaption(PlayMode::AnalyzeDialog), "  Play");
        EXPECT_EQ(changes_, changes + 1);
        (void)ui_.RunUntil([] { return false; }, 300ms);  // the stopped build's result arrives and is dropped
        EXPECT_FALSE(control_.IsPlaying());
        // No write reached the output, so neither a stop nor a dropped tune let the late build
        // sound.
        EXPECT_EQ(port_.writes, 0);
        EXPECT_TRUE(port_.played.empty());
        // The samples are refilled because the tune-going round overwrote them with -7.
        MakeTune(15 * 44'100);
    }
    EXPECT_TRUE(messages_.messages.empty());

    // The window may close while a buffer is built: the control stops it and waits.
    control_.Toggle(PlayMode::Main, Tune(), 0, 0, 0.5);
    // Left building on purpose: destroying control_ at the fixture's end must stop the build and
    // wait for it.
    EXPECT_TRUE(control_.IsPreparing());
}

TEST_F(PlaybackControlTest, NoticesPostedAfterTheControlIsGoneAreDropped)
{
    testing::FakeWaveOutPort port;
    testing::ManualInterfaceThread ui;
    {
        // The port and thread are declared outside this scope, so they outlive the control and can
        // still hold its posted notices.
        PlaybackControl control(port, messages_,
                                {[&](std::function<void()> task) { ui.Post(std::move(task)); },
                                 [](PlayMode, std::string_view) {}, [] {},
                                 [&](int ms) { port.Advance(static_cast<std::uint32_t>(ms * 441 / 10)); }});
        control.Toggle(PlayMode::Main, Tune(), 0, 1000, 1.0);
        // This waits up to ten real seconds for the player to reach its end and close the output.
        for (int i = 0; i < 2000 && port.Closes() == 0; ++i) std::this_thread::sleep_for(5ms);
    }
    // The queued notices run only after the control is destroyed, and must find it gone without
    // touching it.
    EXPECT_GT(ui.RunPending(), 0) << "notices were waiting; running them must not touch the gone control";
}

}  // namespace
}  // namespace harkwell
