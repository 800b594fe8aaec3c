#include "app/PlaybackControl.h"

#include "app/Guidance.h"
#include "common/TextMarks.h"
#include "common/ErrorReport.h"

#include "audio/FrameStreams.h"
#include "audio/LoopStream.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace harkwell {

namespace {

// How far the player keeps ahead of what is heard: short, so that a speed
// or transpose changed while a stretch plays is heard within a tenth of a
// second; the sound server's own buffer lies behind it.
constexpr int kStreamLeadMs = 50;

// Speeds outside the musician's range are brought into it; one that is no
// number plays at normal speed.
double UsableSpeed(double speed)
{
    if (!std::isfinite(speed) || speed <= 0) return 1.0;
    return std::clamp(speed, ListeningSettings::kMinSpeed, ListeningSettings::kMaxSpeed);
}

double UsableSemitones(const ListeningSettings& settings)
{
    const double semitones = settings.TransposeInSemitones();
    const double most = ListeningSettings::kMaxSemitones + ListeningSettings::kMaxCents / 100.0;
    return std::isfinite(semitones) ? std::clamp(semitones, -most, most) : 0.0;
}

double PitchScaleOf(const ListeningSettings& settings) { return std::exp2(UsableSemitones(settings) / 12.0); }

double UsableGap(double seconds) { return std::isfinite(seconds) ? std::clamp(seconds, 0.0, 10.0) : 0.0; }

}  // namespace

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

ScoreBar PlaybackControl::Transposed(ScoreBar bar) const
{
    bar.transposition = MidiTransposition::Of(UsableSemitones(listening_));
    return bar;
}

ScorePassage PlaybackControl::Transposed(ScorePassage passage) const
{
    passage.transposition = MidiTransposition::Of(UsableSemitones(listening_));
    return passage;
}

void PlaybackControl::ToggleScore(const ScoreBar& bar)
{
    if (bar.grid == nullptr) return;
    const ScoreBar moved = Transposed(bar);
    ToggleSong([&moved](MidiTrackData& track) { BuildBarTrack(track, moved); });
}

void PlaybackControl::ToggleScore(const ScorePassage& passage)
{
    const ScorePassage moved = Transposed(passage);
    ToggleSong([&moved](MidiTrackData& track) { BuildPassageTrack(track, moved); });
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
    auto copy = std::make_shared<std::pair<ScoreGrid, ScoreBar>>(*bar.grid, Transposed(bar));
    copy->second.grid = &copy->first;
    Sync(PlayMode::AnalyzeDialog, tune, start, end, speed,
         {[copy](std::uint32_t rate, std::uint32_t first) { return ScheduleBar(copy->second, rate, first); },
          [copy](PlaybackControl& self) { self.ToggleScore(copy->second); }});
}

void PlaybackControl::SyncPlay(PlayMode mode, const PlaySource& tune, std::uint32_t start, std::uint32_t end,
                               double speed, const ScorePassage& passage)
{
    auto copy = std::make_shared<const ScorePassage>(Transposed(passage));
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

std::shared_ptr<PlayOverlay> PlaybackControl::RenderSynced(const SyncedSong& song, const WaveFormat& format,
                                                          std::uint32_t& minimumFrames)
{
    // A bar whose notes end after the stretch would be cut short: the
    // playback goes on in silence, with time for the last notes to ring out.
    constexpr double kRingSeconds = 1.5;
    if (renderer_ == nullptr || format.blockAlign == 0) return nullptr;
    const std::vector<TimedMidiMessage> messages = song.schedule(format.samplesPerSec, firstStretchFrame_);
    if (messages.empty()) return nullptr;
    const auto frames = static_cast<std::uint32_t>(messages.back().frame + kRingSeconds * format.samplesPerSec);
    std::vector<float> stereo;
    if (!renderer_->Render(messages, format.samplesPerSec, frames, stereo)) return nullptr;
    minimumFrames = frames;
    playFrames_ = std::max(playFrames_, frames);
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

bool PlaybackControl::Loops(PlayMode mode)
{
    return mode == PlayMode::AreaPanel || mode == PlayMode::AnalyzeDialog || mode == PlayMode::AreaList;
}

std::shared_ptr<LiveListening> PlaybackControl::MakeLive(double speed) const
{
    auto live = std::make_shared<LiveListening>();
    live->speed.store(UsableSpeed(speed));
    live->pitchScale.store(PitchScaleOf(listening_));
    live->loop.store(listening_.loop && loops_);
    live->gapSeconds.store(UsableGap(listening_.loopGapSeconds));
    return live;
}

void PlaybackControl::StartMode(PlayMode mode, const PlaySource& tune, std::uint32_t start, std::uint32_t end,
                                double speed, const SyncedSong* synced)
{
    playing_ = true;
    synced_ = false;
    mode_ = mode;
    hooks_.caption(mode, HARKWELL_TEXT("harkwell::Commands", "  Stop"));
    player_.reset();
    copy_.reset();
    timeline_.reset();
    if (tune.format.blockAlign == 0) return NotStarted();
    const bool fine = listening_.engine == StretchEngine::Fine && hooks_.stretchers;
    runningEngine_ = fine ? StretchEngine::Fine : StretchEngine::Splice;
    loops_ = synced == nullptr && Loops(mode);
    live_ = MakeLive(speed);
    const std::span<const std::uint8_t> bytes = StretchSamples(tune, start, end);
    const std::uint16_t b = tune.format.blockAlign;
    const auto firstTuneFrame = static_cast<std::uint32_t>(bytes.empty() ? 0 : (bytes.data() - tune.samples.data()) / b);
    const std::uint64_t stretchFrames = bytes.size() / b;
    if (fine || speed == 1.0 || stretchFrames == 0) {
        // Nothing is built beforehand: the copy runs ahead of the playback.
        copy_ = StretchCopy::Start(bytes.first(stretchFrames * b), b);
        if (!copy_) {
            ReportGeneralError(messages_, GeneralError::NeedsMoreMemory);
            return NotStarted();
        }
        auto stretch = std::make_unique<StretchedStream>(copy_, tune.format, StretchedStream::Mapping{double(firstTuneFrame), 1.0},
                                                         live_, fine, hooks_.stretchers);
        if (!StartStream(std::move(stretch), tune.format, synced)) NotStarted();
        return;
    }
    const double seconds = static_cast<double>(stretchFrames) / std::max<std::uint32_t>(tune.format.samplesPerSec, 1);
    if (seconds <= hooks_.inlineBuildSeconds) {
        // A play that cannot start leaves nothing playing.
        std::optional<PlayBuffer> buffer = BuildPlayBuffer(tune, start, end, speed, messages_);
        if (!buffer || !StartSpliced(std::move(*buffer), tune.format, firstTuneFrame, stretchFrames, synced))
            NotStarted();
        return;
    }
    buildFormat_ = tune.format;
    buildFirstTuneFrame_ = firstTuneFrame;
    buildStretchFrames_ = stretchFrames;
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
    // The running playback's copy completes; it plays on from it.
    if (copy_) copy_->Finish();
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
    if (!result->buffer || !StartSpliced(std::move(*result->buffer), buildFormat_, buildFirstTuneFrame_,
                                         buildStretchFrames_, synced ? &*synced : nullptr))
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

bool PlaybackControl::StartSpliced(PlayBuffer buffer, const WaveFormat& format, std::uint32_t firstTuneFrame,
                                   std::uint64_t stretchFrames, const SyncedSong* synced)
{
    // The spliced frames follow the tune at the speed they were made at.
    const std::uint32_t spliced = buffer.frames - buffer.firstStretchFrame;
    const double tunePerFrame = spliced == 0 ? 1.0 : static_cast<double>(stretchFrames) / spliced;
    copy_ = StretchCopy::Adopt(std::move(buffer.bytes), std::size_t{buffer.firstStretchFrame} * format.blockAlign,
                               format.blockAlign);
    if (!copy_) return false;
    // Only the transpose still applies: the speed is in the frames already.
    auto stretch = std::make_unique<StretchedStream>(copy_, format, StretchedStream::Mapping{double(firstTuneFrame), tunePerFrame},
                                                     live_, false, hooks_.stretchers);
    return StartStream(std::move(stretch), format, synced);
}

bool PlaybackControl::StartStream(std::unique_ptr<StretchedStream> stretch, const WaveFormat& format,
                                  const SyncedSong* synced)
{
    const auto lead = static_cast<std::uint32_t>(kLeadInBytes / format.blockAlign);
    firstStretchFrame_ = lead;
    auto stream = std::make_unique<LeadInStream>(lead, std::make_unique<LoopStream>(std::move(stretch), live_));
    playFrames_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(stream->ExpectedFrames(), UINT32_MAX));
    std::uint32_t minimumFrames = 0;
    std::shared_ptr<PlayOverlay> overlay = synced ? RenderSynced(*synced, format, minimumFrames) : nullptr;
    timeline_ = std::make_shared<HeardTimeline>();
    WavePlayerSettings settings;
    settings.leadMs = kStreamLeadMs;
    const std::uint64_t generation = ++generation_;
    // Both notices come from the player's threads; they are acted on in the
    // interface thread, and only while this control lives.
    const auto post = Poster();
    player_ = std::make_unique<WavePlayer>(
        port_, messages_, std::move(stream), settings,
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
    player_->SetMinimumFrames(minimumFrames);
    player_->SetTimeline(timeline_);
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

std::optional<std::uint32_t> PlaybackControl::HeardTuneFrame() const
{
    HARKWELL_ASSERT_ON_OWNER(interfaceThread_);
    if (!playing_ || !player_ || !timeline_ || !player_->IsPlaying()) return std::nullopt;
    return timeline_->TuneFrameAt(port_.PlayedFrames());
}

void PlaybackControl::SetListening(const ListeningSettings& settings)
{
    HARKWELL_ASSERT_ON_OWNER(interfaceThread_);
    listening_ = settings;
    if (!live_) return;
    // The engine and the speed stay as the running playback started.
    live_->pitchScale.store(PitchScaleOf(listening_));
    live_->loop.store(listening_.loop && loops_);
    live_->gapSeconds.store(UsableGap(listening_.loopGapSeconds));
}

void PlaybackControl::ChangeRunningSpeed(double speed)
{
    HARKWELL_ASSERT_ON_OWNER(interfaceThread_);
    // A spliced stretch was made at its speed before it played: the new
    // speed is the caller's to pass to the next Play.
    if (!playing_ || !live_ || runningEngine_ != StretchEngine::Fine) return;
    // A bar mixed in for Sync Play was rendered at the speed it started with:
    // the wave keeps it too, so that both stay together.
    if (syncedScore_) return;
    live_->speed.store(UsableSpeed(speed));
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
