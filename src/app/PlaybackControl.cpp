#include "app/PlaybackControl.h"

#include "app/Guidance.h"
#include "common/TextMarks.h"
#include "common/ErrorReport.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace harkwell {

PlaybackControl::PlaybackControl(WaveOutPort& port, MessageSink& messages, Hooks hooks)
    : port_(port), messages_(messages), hooks_(std::move(hooks))
{
}

PlaybackControl::PlaybackControl(WaveOutPort& port, MidiOutDevices& midi, TimerService& timers,
                                 MidiRenderer& renderer, MessageSink& messages, Hooks hooks)
    : PlaybackControl(port, messages, std::move(hooks))
{
    musicPlayer_ = std::make_unique<MusicPlayer>(messages, midi, timers);
    renderer_ = &renderer;
}

PlaybackControl::~PlaybackControl()
{
    self_.reset();
    // A speed change under way stops at its next pass; the builds' threads are joined.
    build_.reset();
    stoppedBuilds_.clear();
    player_.reset();  // stops and joins before the play buffer goes
    if (song_ && scorePlaying_ && musicPlayer_->IsActive()) (void)song_->Stop();  // it always answers 1
    song_.reset();    // joins its play thread before the controller goes
}

std::function<void(std::function<void(PlaybackControl&)>)> PlaybackControl::Poster()
{
    return [post = hooks_.post, weak = std::weak_ptr<PlaybackControl*>(self_)](auto task) {
        post([weak, task] {
            if (const auto self = weak.lock()) task(**self);
        });
    };
}

void PlaybackControl::ToggleScore(const ScoreBar& bar)
{
    if (bar.grid == nullptr) return;
    ToggleSong([&bar](MidiTrackData& track) { BuildBarTrack(track, bar); });
}

void PlaybackControl::ToggleScore(const ScorePassage& passage)
{
    ToggleSong([&passage](MidiTrackData& track) { BuildPassageTrack(track, passage); });
}

void PlaybackControl::ToggleSong(const std::function<void(MidiTrackData&)>& build)
{
    HARKWELL_ASSERT_ON_OWNER(interfaceThread_);
    if (!musicPlayer_) return;
    if (syncedScore_) {
        // The bar mixed into the wave fades out; the wave plays on.
        syncedScore_->FadeOut();
        EndSyncedScore();
        return;
    }
    if (scorePlaying_) {
        // A song that has just ended on its own needs no stop, only its end.
        if (song_ && musicPlayer_->IsActive()) (void)song_->Stop();  // it always answers 1
        EndScore(scoreGeneration_);
        return;
    }
    scorePlaying_ = true;
    hooks_.scoreChanged(true);
    song_ = std::make_unique<MidiF0Data>(messages_, *musicPlayer_);
    build(song_->Track());
    const std::uint64_t generation = ++scoreGeneration_;
    auto post = Poster();
    // The end routine runs on the song's play thread: it only posts.
    song_->Play([post, generation] { post([generation](PlaybackControl& self) { self.EndScore(generation); }); },
                nullptr, 1);
}

void PlaybackControl::EndScore(std::uint64_t generation)
{
    HARKWELL_ASSERT_ON_OWNER(interfaceThread_);
    // An earlier song's end, or one already stopped, changes nothing.
    if (generation != scoreGeneration_ || !scorePlaying_) return;
    song_.reset();  // waits for its play thread
    scorePlaying_ = false;
    hooks_.scoreChanged(false);
}

void PlaybackControl::SyncPlay(const PlaySource& tune, std::uint32_t start, std::uint32_t end, double speed,
                               const ScoreBar& bar)
{
    if (bar.grid == nullptr) return;
    // The bar as it is now, with a grid of its own.
    auto copy = std::make_shared<std::pair<ScoreGrid, ScoreBar>>(*bar.grid, bar);
    copy->second.grid = &copy->first;
    Sync(PlayMode::AnalyzeDialog, tune, start, end, speed,
         {[copy](std::uint32_t rate, std::uint32_t first) { return ScheduleBar(copy->second, rate, first); },
          [copy](PlaybackControl& self) { self.ToggleScore(copy->second); }});
}

void PlaybackControl::SyncPlay(PlayMode mode, const PlaySource& tune, std::uint32_t start, std::uint32_t end,
                               double speed, const ScorePassage& passage)
{
    auto copy = std::make_shared<const ScorePassage>(passage);
    Sync(mode, tune, start, end, speed,
         {[copy](std::uint32_t rate, std::uint32_t first) { return SchedulePassage(*copy, rate, first); },
          [copy](PlaybackControl& self) { self.ToggleScore(*copy); }});
}

void PlaybackControl::Sync(PlayMode mode, const PlaySource& tune, std::uint32_t start, std::uint32_t end,
                           double speed, SyncedSong song)
{
    HARKWELL_ASSERT_ON_OWNER(interfaceThread_);
    if (playing_ || scorePlaying_ || !musicPlayer_) return;
    StartMode(mode, tune, start, end, speed, &song);
    synced_ = playing_;
    hooks_.changed();
    // No synth rendered the score: it plays beside the wave instead (once the
    // wave starts, when its buffer is still being built).
    if (!syncedScore_ && !build_) song.alone(*this);
}

void PlaybackControl::EndSyncedScore()
{
    if (!syncedScore_) return;
    syncedScore_.reset();  // the player keeps its own hold while it mixes
    scorePlaying_ = false;
    hooks_.scoreChanged(false);
}

std::shared_ptr<PlayOverlay> PlaybackControl::RenderSynced(const SyncedSong& song, const WaveFormat& format)
{
    // A bar whose notes end after the stretch would be cut short: the buffer
    // grows by silence, with time for the last notes to ring out.
    constexpr double kRingSeconds = 1.5;
    if (renderer_ == nullptr || format.blockAlign == 0) return nullptr;
    const std::vector<TimedMidiMessage> messages = song.schedule(format.samplesPerSec, firstStretchFrame_);
    if (messages.empty()) return nullptr;
    const auto frames = static_cast<std::uint32_t>(messages.back().frame + kRingSeconds * format.samplesPerSec);
    std::vector<float> stereo;
    if (!renderer_->Render(messages, format.samplesPerSec, frames, stereo)) return nullptr;
    if (playFrames_ < frames) {
        const std::size_t held = playBuffer_.size();
        const std::size_t size = std::size_t{frames} * format.blockAlign;
        // Without room for the ringing the bar plays beside the wave instead.
        if (!playBuffer_.Grow(size)) return nullptr;
        std::memset(playBuffer_.data() + held, format.bitsPerSample == 8 ? 0x80 : 0, size - held);
        playFrames_ = frames;
    }
    return std::make_shared<PlayOverlay>(std::move(stereo), 0);
}

bool PlaybackControl::MayStop(PlayMode pressed, PlayMode playing)
{
    // The analyze dialog's Play also stops a row of the area list.
    return pressed == playing || (pressed == PlayMode::AnalyzeDialog && playing == PlayMode::AreaList);
}

void PlaybackControl::Toggle(PlayMode mode, const PlaySource& tune, std::uint32_t start, std::uint32_t end,
                             double speed)
{
    HARKWELL_ASSERT_ON_OWNER(interfaceThread_);
    if (!playing_) {
        StartMode(mode, tune, start, end, speed, nullptr);
    } else if (MayStop(mode, mode_)) {
        if (player_) player_->Stop();
        StopBuild();
        SetIdle();
        EndSyncedScore();
    } else {
        ShowPlainMessage(messages_, MainMessageText(MainMessage::NowPlaying));
    }
    hooks_.changed();
}

void PlaybackControl::StartMode(PlayMode mode, const PlaySource& tune, std::uint32_t start, std::uint32_t end,
                                double speed, const SyncedSong* synced)
{
    playing_ = true;
    synced_ = false;
    mode_ = mode;
    hooks_.caption(mode, HARKWELL_TEXT("harkwell::Commands", "  Stop"));
    player_.reset();
    if (tune.format.blockAlign == 0) return NotStarted();
    const double seconds = static_cast<double>(StretchFrames(tune, start, end)) /
                           std::max<std::uint32_t>(tune.format.samplesPerSec, 1);
    if (seconds <= hooks_.inlineBuildSeconds) {
        // A play that cannot start leaves nothing playing.
        std::optional<PlayBuffer> buffer = BuildPlayBuffer(tune, start, end, speed, messages_);
        if (!buffer || !StartPlayer(std::move(*buffer), tune.format, synced)) NotStarted();
        return;
    }
    buildFormat_ = tune.format;
    buildSynced_.reset();
    if (synced != nullptr) buildSynced_ = *synced;
    const std::uint64_t generation = ++buildGeneration_;
    build_ = std::make_unique<BackgroundPlayBuffer>(
        tune, start, end, speed, [post = Poster(), generation](std::shared_ptr<BackgroundPlayBuffer::Result> result) {
            post([generation, result](PlaybackControl& self) { self.OnBuilt(generation, result); });
        });
}

void PlaybackControl::NotStarted()
{
    playing_ = false;
    synced_ = false;
    hooks_.caption(mode_, HARKWELL_TEXT("harkwell::Commands", "  Play"));
}

void PlaybackControl::StopBuild()
{
    if (!build_) return;
    build_->Stop();
    stoppedBuilds_.emplace_back(buildGeneration_, std::move(build_));
}

void PlaybackControl::LetGoOfTune()
{
    HARKWELL_ASSERT_ON_OWNER(interfaceThread_);
    // Stopped builds may still be in their copy too.
    for (auto& [generation, build] : stoppedBuilds_) build->LetGoOfTune();
    if (!build_) return;
    build_->LetGoOfTune();
    StopBuild();
    SetIdle();
    EndSyncedScore();
    hooks_.changed();
}

void PlaybackControl::OnBuilt(std::uint64_t generation, const std::shared_ptr<BackgroundPlayBuffer::Result>& result)
{
    HARKWELL_ASSERT_ON_OWNER(interfaceThread_);
    // A stopped build's thread ends here, and nothing of it plays.
    const auto stopped = std::find_if(stoppedBuilds_.begin(), stoppedBuilds_.end(),
                                      [generation](const auto& entry) { return entry.first == generation; });
    if (stopped != stoppedBuilds_.end()) {
        stoppedBuilds_.erase(stopped);
        return;
    }
    if (!build_ || generation != buildGeneration_) return;
    build_.reset();  // its thread has done
    for (const auto& [text, kind] : result->messages) messages_.Show(text, kind);
    const std::optional<SyncedSong> synced = std::exchange(buildSynced_, std::nullopt);
    if (!result->buffer || !StartPlayer(std::move(*result->buffer), buildFormat_, synced ? &*synced : nullptr))
        NotStarted();
    else if (synced && !syncedScore_)
        synced->alone(*this);  // no synth rendered the score: it plays beside the wave
    hooks_.changed();
}

void PlaybackControl::StopMode(PlayMode mode)
{
    HARKWELL_ASSERT_ON_OWNER(interfaceThread_);
    if (!playing_ || mode_ != mode) return;
    if (player_) player_->Stop();
    StopBuild();
    SetIdle();
    EndSyncedScore();
    hooks_.changed();
}

void PlaybackControl::SetIdle()
{
    // The caption of the window that started the playback, whichever stopped it.
    hooks_.caption(mode_, HARKWELL_TEXT("harkwell::Commands", "  Play"));
    playing_ = false;
    synced_ = false;
}

bool PlaybackControl::StartPlayer(PlayBuffer buffer, const WaveFormat& format, const SyncedSong* synced)
{
    playBuffer_ = std::move(buffer.bytes);
    playFrames_ = buffer.frames;
    firstStretchFrame_ = buffer.firstStretchFrame;
    std::shared_ptr<PlayOverlay> overlay = synced ? RenderSynced(*synced, format) : nullptr;
    const std::uint64_t generation = ++generation_;
    // Both notices come from the player's threads; they are acted on in the
    // interface thread, and only while this control lives.
    const auto post = Poster();
    player_ = std::make_unique<WavePlayer>(
        port_, messages_, format, playBuffer_.data(), playFrames_, WavePlayerSettings{},
        [post, generation](WaveBufferHeader* header) {
            post([generation, header](PlaybackControl& self) {
                HARKWELL_ASSERT_ON_OWNER(self.interfaceThread_);
                if (generation == self.generation_ && self.player_) self.player_->OnBufferDone(header);
            });
        },
        [post, generation, scoreEnd = overlay ? overlay->EndFrame() : 0u,
         scoreEnded = std::make_shared<std::atomic<bool>>(false)](std::uint32_t written, std::uint32_t total) {
            // The synced bar ends with the last of its frames written.
            if (scoreEnd > 0 && written >= scoreEnd && !scoreEnded->exchange(true))
                post([generation](PlaybackControl& self) {
                    if (generation == self.generation_) self.EndSyncedScore();
                });
            if (written >= total) post([generation](PlaybackControl& self) { self.OnEnded(generation); });
        },
        hooks_.sleep);
    if (overlay) player_->SetOverlay(overlay);
    player_->SetLostNotice([post, generation] { post([generation](PlaybackControl& self) { self.OnLost(generation); }); });
    if (!player_->Play()) return false;
    if (overlay) {
        syncedScore_ = std::move(overlay);
        ++scoreGeneration_;  // a song's late end notice ends nothing now
        scorePlaying_ = true;
        hooks_.scoreChanged(true);
    }
    return true;
}

void PlaybackControl::OnEnded(std::uint64_t generation)
{
    HARKWELL_ASSERT_ON_OWNER(interfaceThread_);
    if (generation != generation_ || !playing_) return;
    SetIdle();
    EndSyncedScore();
    hooks_.changed();
}

void PlaybackControl::OnLost(std::uint64_t generation)
{
    HARKWELL_ASSERT_ON_OWNER(interfaceThread_);
    if (generation != generation_ || !playing_) return;
    SetIdle();
    EndSyncedScore();
    hooks_.changed();
    ShowPlainMessage(messages_, kOutputLostText);
}

}  // namespace harkwell
