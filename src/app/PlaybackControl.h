#pragma once

#include "app/BackgroundPlayBuffer.h"
#include "app/PlayBuffer.h"
#include "app/ScoreSong.h"
#include "audio/HeardTimeline.h"
#include "audio/ListeningSettings.h"
#include "audio/LiveListening.h"
#include "audio/PlayOverlay.h"
#include "audio/StretchCopy.h"
#include "audio/StretchedStream.h"
#include "audio/TimeStretcher.h"
#include "audio/WaveFormat.h"
#include "audio/WaveOutPort.h"
#include "audio/WavePlayer.h"
#include "common/MessageSink.h"
#include "common/ThreadChecker.h"
#include "score/MidiF0Data.h"
#include "score/MidiOutPort.h"
#include "score/MidiRenderer.h"
#include "score/MusicPlayer.h"
#include "score/TimerService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <span>
#include <string_view>
#include <vector>

namespace harkwell {

// The window whose Play button started the running playback.
enum class PlayMode { Main = 0, AreaPanel = 1, AnalyzeDialog = 2, AreaList = 3, ScoreWindow = 4 };

// The one owner of what plays. Each window's Play command starts its
// stretch, stops the playback it may stop, or is refused with "Now playing."
// while another window's stretch plays. Every stretch plays from a copy of
// its own, so loading another tune does not disturb it: 4096 bytes of
// silence, then the stretch as it is heard. The player pulls its frames as
// it plays them: the stretch exactly as it is at speed 1 with no transpose,
// through the fine stretcher otherwise (the "Fine" engine), or spliced
// beforehand to its speed (the "Splice" engine), repeated while the loop is
// on. Beside the wave, the written bar plays as a song through the MIDI
// output, moved by the transpose as the wave is. Played with the wave (Sync
// Play), the bar is rendered beforehand and mixed into the wave's own frames,
// its first sixteenth on the stretch's first frame: both leave through one
// stream and are heard together, whatever the sound server's latency.
//
// A spliced stretch longer than a few seconds is built on a thread of its
// own: the Play button says "  Stop" at once, the window stays responsive,
// and the sound starts when the stretch is ready. Stop meanwhile ends the
// build. The fine engine builds nothing beforehand and starts at once.
//
// Threads: every call is made on the interface thread. The player's notices
// arrive on its worker, and a built buffer on its build's thread; `post`
// carries both to the interface thread. Settings changed while a stretch
// plays reach the worker through atomics.
class PlaybackControl {
public:
    static constexpr std::size_t kLeadInBytes = PlayBuffer::kLeadInBytes;
    // Said when a playback ends because the sound output stopped under it.
    static constexpr std::string_view kOutputLostText =
        "The sound output stopped during the playback. Check that the sound server (PipeWire or PulseAudio) "
        "is running and that the output device is there, then press Play again.";

    struct Hooks {
        // Runs a task later on the interface thread; never waits for it.
        std::function<void(std::function<void()>)> post;
        // The caption of the mode's Play button changed: "  Play" or "  Stop".
        std::function<void(PlayMode mode, std::string_view caption)> caption;
        // Playing started or ended (the guidance follows it).
        std::function<void()> changed;
        // How the player's worker waits between its steps.
        WavePlayer::Sleep sleep;
        // The score began or stopped playing: the caption of Play Score,
        // "  Stop" or "  Play", and the keys' sound follow it.
        std::function<void(bool playing)> scoreChanged = [](bool) {};
        // Stretches of up to this many seconds of the tune have their play
        // buffer built at once; longer ones on a thread of their own.
        double inlineBuildSeconds = 10.0;
        // Makes the fine engine's stretchers. Without it the fine engine is
        // not there, and stretches play through the splicer.
        TimeStretcherFactory stretchers = {};
    };

    PlaybackControl(WaveOutPort& port, MessageSink& messages, Hooks hooks);
    // With the MIDI side, for the written bar, and the synth that renders it
    // for Sync Play.
    PlaybackControl(WaveOutPort& port, MidiOutDevices& midi, TimerService& timers, MidiRenderer& renderer,
                    MessageSink& messages, Hooks hooks);
    // Stops what plays and waits for the player's worker.
    ~PlaybackControl();
    PlaybackControl(const PlaybackControl&) = delete;
    PlaybackControl& operator=(const PlaybackControl&) = delete;

    // The Play command of the mode's window for the frames start..end of the
    // tune (an end of 0 plays to the tune's end).
    void Toggle(PlayMode mode, const PlaySource& tune, std::uint32_t start, std::uint32_t end, double speed);
    // Stops the running playback when the mode started it (the list dialog
    // stops its row when it closes).
    void StopMode(PlayMode mode);

    // Play Score: plays the bar, or stops it while it plays.
    void ToggleScore(const ScoreBar& bar);
    // The same for a passage of the written score (the score window's play from a bar).
    void ToggleScore(const ScorePassage& passage);
    bool IsScorePlaying() const { return scorePlaying_; }

    // Sync Play: the analyze dialog's stretch and the bar together, or
    // nothing while either plays. Without a synth to render with, the bar
    // starts through the MIDI output beside the wave, as Play Score would.
    void SyncPlay(const PlaySource& tune, std::uint32_t start, std::uint32_t end, double speed,
                  const ScoreBar& bar);
    // The same for a passage of the written score and the tune from its first
    // frame, started by the mode's window.
    void SyncPlay(PlayMode mode, const PlaySource& tune, std::uint32_t start, std::uint32_t end, double speed,
                  const ScorePassage& passage);
    // The frame of the play buffer on which the stretch (and a synced bar) begins.
    std::uint32_t FirstStretchFrame() const { return firstStretchFrame_; }

    // The engine, loop, gap and transpose of the next Play; the loop, gap and
    // transpose apply to the running playback too. The transpose moves the
    // score's sound as well (the written notes stay as they are). The speed
    // is not taken from here: each Play brings its own, and
    // ChangeRunningSpeed changes the running one.
    void SetListening(const ListeningSettings& settings);
    const ListeningSettings& Listening() const { return listening_; }
    // The running stretch changes speed within a tenth of a second with the
    // fine engine. A spliced stretch is made at its speed before it plays, so
    // with the splicer the speed takes effect at the next Play; so it does
    // while a Sync Play's bar, rendered at its speed, sounds with the wave.
    void ChangeRunningSpeed(double speed);
    // The engine of the running (or last) playback.
    StretchEngine RunningEngine() const { return runningEngine_; }
    // The tune's frame heard now, from what the output has played, mapped
    // back through speed changes and repeats; none when nothing plays, in the
    // lead-in, and in a loop's gap. Cheap: the interface thread may ask it
    // for every picture it draws.
    std::optional<std::uint32_t> HeardTuneFrame() const;

    // The samples given to Toggle or SyncPlay are about to go: a play buffer
    // still being built from them stops, and nothing plays.
    void LetGoOfTune();

    bool IsPlaying() const { return playing_; }
    // Whether the running playback is a Sync Play's wave (its buffer may still be built).
    bool IsSyncPlaying() const { return playing_ && synced_; }
    // Whether the running playback waits for its play buffer to be built.
    bool IsPreparing() const { return build_ != nullptr; }
    PlayMode Mode() const { return mode_; }
    // Frames of one pass of the running (or last) playback, lead-in
    // included, as far as can be told when it started.
    std::uint32_t PlayFrames() const { return playFrames_; }

    // Which modes' playbacks the mode's Play button stops.
    static bool MayStop(PlayMode pressed, PlayMode playing);
    // Whether the mode's stretch repeats while the loop is on: the stretches
    // being studied do; the main window's tune, the score window's passage
    // and Sync Play, whose bar sounds once, play once.
    static bool Loops(PlayMode mode);

private:
    // What Sync Play plays beside the wave: its messages at the frames of a
    // sound of a rate from a first frame, and how it plays alone when no synth
    // renders it. Both own copies of the score, which may change meanwhile.
    struct SyncedSong {
        std::function<std::vector<TimedMidiMessage>(std::uint32_t rate, std::uint32_t firstFrame)> schedule;
        std::function<void(PlaybackControl&)> alone;
    };

    // Starts a song built by `build`, or stops the one that plays.
    void ToggleSong(const std::function<void(MidiTrackData&)>& build);
    // Sync Play of the mode with the song.
    void Sync(PlayMode mode, const PlaySource& tune, std::uint32_t start, std::uint32_t end, double speed,
              SyncedSong song);
    // The mode's playback begins: its caption, a new player, and back to idle when it cannot.
    void StartMode(PlayMode mode, const PlaySource& tune, std::uint32_t start, std::uint32_t end, double speed,
                   const SyncedSong* synced);
    // The player starts on the spliced buffer of the stretch from tune frame
    // `firstTuneFrame` of `stretchFrames` frames, with the synced song mixed in.
    [[nodiscard]] bool StartSpliced(PlayBuffer buffer, const WaveFormat& format, std::uint32_t firstTuneFrame,
                                    std::uint64_t stretchFrames, const SyncedSong* synced);
    // The player starts on the stretch, after the lead-in, in the loop.
    [[nodiscard]] bool StartStream(std::unique_ptr<StretchedStream> stretch, const WaveFormat& format,
                                   const SyncedSong* synced);
    // A play buffer built on its thread has come.
    void OnBuilt(std::uint64_t generation, const std::shared_ptr<BackgroundPlayBuffer::Result>& result);
    // The build of the running playback stops; its thread is joined when its result comes.
    void StopBuild();
    // A playback that did not start: back to idle.
    void NotStarted();
    // The bar rendered to lie over the playback from the stretch's first
    // frame, and the frames the playback needs to hold it; null without a synth.
    std::shared_ptr<PlayOverlay> RenderSynced(const SyncedSong& song, const WaveFormat& format,
                                              std::uint32_t& minimumFrames);
    // The settings the running playback starts with.
    std::shared_ptr<LiveListening> MakeLive(double speed) const;
    bool loops_ = false;  // the running playback repeats while the loop is on
    // The score moved by the transpose.
    ScoreBar Transposed(ScoreBar bar) const;
    ScorePassage Transposed(ScorePassage passage) const;
    // The synced bar has sounded to its end, or the wave under it stopped.
    void EndSyncedScore();
    void OnEnded(std::uint64_t generation);
    // The player stopped because the sound output was lost.
    void OnLost(std::uint64_t generation);
    // After a song has ended or been stopped: it goes, and the keys may sound again.
    void EndScore(std::uint64_t generation);
    // Runs a task on the interface thread, only while this control lives.
    std::function<void(std::function<void(PlaybackControl&)>)> Poster();
    void SetIdle();

    WaveOutPort& port_;
    MessageSink& messages_;
    Hooks hooks_;
    ThreadChecker interfaceThread_;  // the thread that made the control
    bool playing_ = false;
    bool synced_ = false;  // the running playback was started by Sync Play
    PlayMode mode_ = PlayMode::Main;
    ListeningSettings listening_;
    StretchEngine runningEngine_ = StretchEngine::Fine;
    // What the running playback reads while it plays: its settings, its copy
    // of the stretch, and where the worker notes which tune frames it wrote.
    std::shared_ptr<LiveListening> live_;
    std::shared_ptr<StretchCopy> copy_;
    std::shared_ptr<HeardTimeline> timeline_;
    std::uint32_t playFrames_ = 0;
    std::uint32_t firstStretchFrame_ = 0;
    // Tells the notices of an earlier player from those of the running one.
    std::uint64_t generation_ = 0;
    std::unique_ptr<WavePlayer> player_;
    // The written bar: one controller for the program's songs, the song
    // that plays, and which song the notices belong to.
    std::unique_ptr<MusicPlayer> musicPlayer_;
    std::unique_ptr<MidiF0Data> song_;
    bool scorePlaying_ = false;
    std::uint64_t scoreGeneration_ = 0;
    // Sync Play's renderer, and the bar it mixed into the playing wave.
    MidiRenderer* renderer_ = nullptr;
    std::shared_ptr<PlayOverlay> syncedScore_;
    // The play buffer being built for the running playback, the ones stopped
    // whose threads have yet to end (by the generation they were started
    // for), and what the waiting playback needs when its buffer comes.
    std::unique_ptr<BackgroundPlayBuffer> build_;
    std::uint64_t buildGeneration_ = 0;
    std::vector<std::pair<std::uint64_t, std::unique_ptr<BackgroundPlayBuffer>>> stoppedBuilds_;
    WaveFormat buildFormat_;
    std::uint32_t buildFirstTuneFrame_ = 0;
    std::uint64_t buildStretchFrames_ = 0;
    std::optional<SyncedSong> buildSynced_;
    // Posted notices run only while this control lives.
    std::shared_ptr<PlaybackControl*> self_ = std::make_shared<PlaybackControl*>(this);
};

}  // namespace harkwell
