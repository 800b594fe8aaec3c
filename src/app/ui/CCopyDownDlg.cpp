#include "app/ui/CCopyDownDlg.h"

#include "analysis/ConcertPitch.h"
#include "analysis/NoteGuess.h"
#include "analysis/ui/CAnalyzeDlg.h"
#include "app/CommandTable.h"
#include "app/CompanionLocator.h"
#include "app/ListeningSteps.h"
#include "app/MarkTimes.h"
#include "app/MainWindowLayout.h"
#include "app/ManualLocation.h"
#include "app/ScoreEditorLaunch.h"
#include "app/ScoreSong.h"
#include "app/TuneFileTypes.h"
#include "app/ui/CLoadProgressDialog.h"
#include "app/ui/CMainDialogs.h"
#include "app/ui/CStretchCommands.h"
#include "areas/AreaListing.h"
#include "areas/BeatMove.h"
#include "areas/ui/CAreaDlg.h"
#include "areas/ui/CAreaListDlg.h"
#include "areas/ui/CSelectionMarking.h"
#include "audio/ui/CWavePicture.h"
#include "common/ErrorReport.h"
#include "common/CollectingMessageSink.h"
#include "common/StderrMessageSink.h"
#include "platform/RubberBandTimeStretcher.h"
#include "transcription/MusicXmlExport.h"
#include "transcription/ui/CScorePicture.h"
#include "transcription/ui/CScoreWindow.h"
#include "widgets/DialogUnits.h"
#include "widgets/ui/CButtonFamily.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

namespace harkwell {

namespace {

constexpr int kGuidanceTop = kTunePicturePlace.bottom + 2;
constexpr int kGuidanceBottom = 218;  // the Play, Copy Down, Help and Close buttons start at 220
constexpr int kQuitDelayMs = 100;
// The play line moves some 33 times a second while a stretch plays.
constexpr int kPlayLineMs = 30;
// The buttons that show the score window follow the commands in the family,
// one beside Area List, one beside Input Score.
constexpr std::uint32_t kScoreButton = command::kCount;
constexpr std::uint32_t kAnalyzeScoreButton = command::kCount + 1;
constexpr PictureRect kScoreButtonPlace{710, 5, 798, 32};
constexpr PictureRect kAnalyzeScoreButtonPlace{210, 10, 298, 37};

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A text of the core in the interface's language, looked up under the context that marks it.
QString Translated(const char* context, std::string_view text)
{
    return QCoreApplication::translate(context, std::string(text).c_str());
}

}  // namespace

CCopyDownDlg::CCopyDownDlg(AppServices services, std::string workDir, QWidget* parent)
    : QDialog(parent), services_(services), workDir_(std::move(workDir))
{
    setWindowTitle(tr("Copy Down Tool"));
    setFixedSize(Units(515), Units(172));
    PlaybackControl::Hooks playbackHooks{
        [this](std::function<void()> task) { QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection); },
        [this](PlayMode mode, std::string_view caption) { SetPlayCaption(mode, caption); },
        [this] {
            UpdateGuidance();
            ShowScoreCaptions();
        },
        [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); },
        [this](bool playing) { OnScorePlaying(playing); }};
    playbackHooks.stretchers = MakeFineStretcher;
    playback_ = std::make_unique<PlaybackControl>(services_.waveOut, services_.midiOut, services_.timers,
                                                  services_.renderer, services_.messages, std::move(playbackHooks));
    dialogs_ = std::make_unique<CMainDialogs>(this, services_);
    CreateControls();
    areaDlg_ = new CAreaDlg(this, [this] { return TuneLoaded(); });
    analyzeDlg_ = new CAnalyzeDlg(this, [this] { return TuneLoaded(); }, services_.messages,
                                  {[this] { return synth_.Port(); }, &setup_.instrument, [this] { synth_.OpenAhead(); }});
    stretches_ = std::make_unique<CStretchCommands>(
        CStretchCommands::Windows{*this, *pictures_, *areaDlg_, *analyzeDlg_}, tune_, setup_, keptBars_,
        services_.messages);
    // Every change to the bar is kept at once, with the tune it belongs to.
    analyzeDlg_->SetGridChanged([this](const ScoreGrid& grid) {
        (void)keptBars_.Keep(stretches_->BarStart(), grid, setup_);
        RefreshScoreWindow();
    });
    analyzeDlg_->SetMoveOn(files_.GuessSetting().MoveOn());
    analyzeDlg_->SetTune([this] { return tune_.AnalysisSamples(); });
    CreateButtons();
    AttachPanelPictures();
    CreateShortcuts();
    UpdateGuidance();
    // Play Setting's Estimate measures the marked stretch, or the whole tune without a mark.
    SetTuningEstimate([this]() -> std::optional<double> {
        if (!TuneLoaded()) return std::nullopt;
        const bool marked = mark_.end > mark_.start;
        const std::int64_t first = marked ? mark_.start : 0;
        const std::int64_t frames = marked ? std::int64_t{mark_.end} - mark_.start : std::int64_t{tune_.Frames()};
        const ConcertPitchEstimate estimate = EstimateConcertPitch(tune_.AnalysisSamples(), first, frames);
        if (estimate.outcome != ConcertPitchEstimate::Outcome::Estimated) return std::nullopt;
        return estimate.a4Hz;
    });
    // The play line follows what the port has played; the listening reaches the playback as it changes.
    SetHeardFrameSource([this] { return playback_->HeardTuneFrame(); });
    SetListeningHook([this](const ListeningSettings& listening) {
        playback_->SetListening(listening);
        // Only the analyze dialog's stretch plays at the chosen speed; it follows a new one as it plays.
        if (IsPlaying() && playback_->Mode() == PlayMode::AnalyzeDialog) playback_->ChangeRunningSpeed(listening.speed);
    });

    RestoreLastWork();
    // The speed as setup.ini has it, the rest as the tune's work keeps it.
    RestoreListening(true);
    // Again: the guidance above was written before the last tune came back.
    UpdateGuidance();
}

CCopyDownDlg::~CCopyDownDlg()
{
    // The tune's work file goes with line.dat, or the two would tell different areas.
    if (!files_.Finished()) (void)keptBars_.SaveWork(setup_, AreasOnScreen(), services_.messages);
    files_.SaveAtClose(tune_, AreasOnScreen());
    playback_.reset();
    stretches_.reset();
    pictures_.reset();
    buttons_->DestroyAll();
    buttons_.reset();
    delete areaDlg_;
    delete analyzeDlg_;
}

void CCopyDownDlg::CreateControls()
{
    // The table of lines holds the visible bars only: they follow every move of the view.
    scrollBars_ = new CTuneScrollBars(this, {[this](int zoom) {
                                                 const auto shown = static_cast<std::uint32_t>(zoom);
                                                 if (stretches_)
                                                     stretches_->ShowTuneBarLines(shown, pictures_->ViewStart(kTuneSlot));
                                                 pictures_->SetZoom(kTuneSlot, zoom);
                                             },
                                             [this](std::uint32_t start) {
                                                 if (stretches_)
                                                     stretches_->ShowTuneBarLines(pictures_->Zoom(kTuneSlot), start);
                                                 pictures_->SetViewStart(kTuneSlot, start);
                                             }});

    // The mark's times at the right under the tune's picture, as wide as the
    // longest they can be in the interface's font.
    markTimes_ = new QLabel(this);
    markTimes_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    const QString widest = Translated("harkwell::MarkTimes", kMarkTimesPattern)
                               .arg(QStringLiteral("999:59.9"), QStringLiteral("999:59.9"), QStringLiteral("9999.9"));
    const int timesWidth = markTimes_->fontMetrics().horizontalAdvance(widest) + 8;
    markTimes_->setGeometry(kTunePicturePlace.right - timesWidth, kGuidanceTop, timesWidth,
                            markTimes_->fontMetrics().height() + 4);

    guidanceLabel_ = new QLabel(this);
    // Between the tune's picture and the buttons below it, so all three lines
    // of the guidance show while a stretch plays.
    guidanceLabel_->setGeometry(Units(7), kGuidanceTop, markTimes_->x() - Units(7) - 4, kGuidanceBottom - kGuidanceTop);
    guidanceLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    playLineTimer_ = new QTimer(this);
    playLineTimer_->setInterval(kPlayLineMs);
    connect(playLineTimer_, &QTimer::timeout, this, [this] { ShowPlayLine(); });

    tunePictureHost_ = new COffScreenPicture(this);
    pictures_ = std::make_unique<CWavePicture>(
        services_.messages, tunePictureHost_, kTunePicturePlace, [this](std::uint32_t frame) { OnTunePress(frame); },
        [this](std::uint32_t frame) { OnTuneRelease(frame); });
    pictures_->SetBackground(kTuneSlot, kSlotBackground);
}

void CCopyDownDlg::CreateButtons()
{
    buttons_ = std::make_unique<CButtonFamily>(ButtonFamilyKind::A);
    for (const CommandButton& button : kCommandButtons) {
        COffScreenPicture* host = button.window == CommandWindow::Main        ? new COffScreenPicture(this)
                                  : button.window == CommandWindow::AreaPanel ? areaDlg_->NewButtonHost()
                                                                              : analyzeDlg_->NewButtonHost();
        buttonHosts_[button.command] = host;
        const QString caption = Translated("harkwell::Commands", button.caption);
        const int tag = static_cast<int>(button.command);
        if (button.command == command::kClose) {
            buttons_->CreateFirstButton([this](std::uint32_t command) { Dispatch(command); }, nullptr, host,
                                        button.place, caption, kReleasedButtonBitmap, kPressedButtonBitmap, tag);
        } else {
            buttons_->AddButton(host, button.place, caption, kReleasedButtonBitmap, kPressedButtonBitmap, tag);
        }
    }
    scoreButtonHosts_ = {new COffScreenPicture(this), analyzeDlg_->NewButtonHost()};
    buttons_->AddButton(scoreButtonHosts_[0], kScoreButtonPlace, tr("  Score"), kReleasedButtonBitmap,
                        kPressedButtonBitmap, static_cast<int>(kScoreButton));
    buttons_->AddButton(scoreButtonHosts_[1], kAnalyzeScoreButtonPlace, tr("  Score"), kReleasedButtonBitmap,
                        kPressedButtonBitmap, static_cast<int>(kAnalyzeScoreButton));
    // The tooltips name the keys of the commands.
    for (const std::uint32_t play : {command::kPlay, command::kPlayPanel, command::kPlayAnalyze})
        buttonHosts_[play]->setToolTip(tr("Plays or stops the stretch (Space)"));
    buttonHosts_[command::kLoadWav]->setToolTip(tr("Loads a tune (Ctrl+O)"));
    buttonHosts_[command::kPlaySetting]->setToolTip(
        tr("Speed, loop, transpose and tuning (L: loop, [ and ]: speed, Shift+[ and Shift+]: transpose)"));
    const QString beatKeys = tr("Ctrl+Left and Ctrl+Right move the selection by one beat");
    areaDlg_->PictureHost()->setToolTip(beatKeys);
    analyzeDlg_->PictureHost()->setToolTip(beatKeys);
}

void CCopyDownDlg::AttachPanelPictures()
{
    // Slots 1 and 2 of the five a picture system has: they are always made.
    (void)pictures_->AddSlot(areaDlg_->PictureHost(), kPanelPicturePlace,
                             [this](std::uint32_t frame) { areaDlg_->OnPicturePress(frame); },
                             [this](std::uint32_t frame) { areaDlg_->OnPictureRelease(frame); });
    pictures_->SetBackground(CAreaDlg::kPictureSlot, kPanelBackground);
    areaDlg_->AttachPictures(pictures_.get());
    (void)pictures_->AddSlot(analyzeDlg_->PictureHost(), kAnalyzePicturePlace,
                             [this](std::uint32_t frame) { analyzeDlg_->OnPicturePress(frame); },
                             [this](std::uint32_t frame) { analyzeDlg_->OnPictureRelease(frame); });
    pictures_->SetBackground(CAnalyzeDlg::kPictureSlot, kPanelBackground);
    analyzeDlg_->AttachPictures(pictures_.get());
    pictures_->RedrawAll();
    pictures_->ShowAll();
}

void CCopyDownDlg::Dispatch(std::uint32_t command)
{
    switch (command) {
    case command::kClose:
        QTimer::singleShot(kQuitDelayMs, this, [this] { CloseSavingWork(true); });
        break;
    case command::kLoadWav: LoadWav(); break;
    case command::kLoadCd: LoadCd(); break;
    case command::kPlay: PlayCommand(PlayMode::Main); break;
    case command::kPlayPanel: PlayCommand(PlayMode::AreaPanel); break;
    case command::kPlayAnalyze: PlayCommand(PlayMode::AnalyzeDialog); break;
    case command::kPlaySetting: {
        ListeningSettings edited = listening_;
        if (dialogs_->OpenPlaySetting(edited, tuningEstimate_) && !(edited == listening_)) {
            listening_ = edited;
            ListeningChanged();
        }
        break;
    }
    case command::kCopyDown:
        stretches_->CopyDown(mark_);
        UpdateGuidance();
        break;
    case command::kClosePanel: areaDlg_->hide(); break;
    case command::kAnalyze: stretches_->Analyze(); break;
    case command::kCloseAnalyze: analyzeDlg_->hide(); break;
    case command::kLowPart:
        analyzeDlg_->AnalyzePart(kLowPart, tune_.AnalysisSamples(), files_.GuessSetting().NoteGuessOn());
        break;
    case command::kMidPart:
        analyzeDlg_->AnalyzePart(kMidPart, tune_.AnalysisSamples(), files_.GuessSetting().NoteGuessOn());
        break;
    case command::kHighPart:
        analyzeDlg_->AnalyzePart(kHighPart, tune_.AnalysisSamples(), files_.GuessSetting().NoteGuessOn());
        break;
    case command::kPowerSpectre: ShowPowerSpectrum(); break;
    case command::kAnalyzeSetting:
        dialogs_->OpenAnalyzeSetting(setup_.includeHarmonics, files_.GuessSetting());
        analyzeDlg_->SetMoveOn(files_.GuessSetting().MoveOn());
        break;
    case command::kPlayScore: playback_->ToggleScore(WrittenBar()); break;
    case command::kSyncPlay: SyncPlay(); break;
    case command::kAreaList: OpenAreaList(kTuneAreaList); break;
    case command::kBarInfo:
        dialogs_->OpenBarInfo(setup_.separators, tune_.SampleRate(), areaDlg_->Stretch(), [this] { DrawSeparators(); });
        break;
    case command::kAnalyzeList: OpenAreaList(kPanelAreaList); break;
    case command::kBaseWidth:
        stretches_->BaseWidth();
        RefreshScoreWindow();
        break;
    case command::kAddSeparator:
        stretches_->AddSeparator();
        RefreshScoreWindow();
        break;
    // Help leaves the work as it is; what it could not open goes to stderr.
    case command::kHelp: {
        std::string why;
        if (!OpenManual(services_.shell, why)) ShowPlainMessage(services_.messages, why);
        break;
    }
    case command::kInputScore: InputScore(); break;
    case kScoreButton:
    case kAnalyzeScoreButton: ShowScoreWindow(); break;
    default:
        // An identifier outside the table does nothing.
        break;
    }
}

std::array<const WaveformAreas*, kAreaListCount> CCopyDownDlg::AreasOnScreen() const
{
    return {pictures_->Areas(kTuneSlot), pictures_->Areas(CAreaDlg::kPictureSlot),
            pictures_->Areas(CAnalyzeDlg::kPictureSlot)};
}

void CCopyDownDlg::CloseSavingWork(bool ask)
{
    // A second Close, or the session's end while the question is open, waits for the first.
    if (closing_) return;
    closing_ = true;
    if (files_.Finished()) {
        // Nothing to save: the work files were to be left as they are.
        QDialog::done(QDialog::Accepted);
        return;
    }
    for (;;) {
        CollectingMessageSink failures;
        if (SaveAllWork(failures)) {
            workSaved_ = true;
            break;
        }
        workSaved_ = false;
        if (!ask) {
            for (const std::string& failure : failures.texts) std::cerr << "harkwell: " << failure << '\n';
            break;
        }
        QString said;
        for (const std::string& failure : failures.texts) said += QStringLiteral("\n") + FromUtf8(failure);
        QMessageBox question(QMessageBox::Warning, tr("Harkwell"),
                             tr("The work could not be saved:") + QStringLiteral("\n") + said, QMessageBox::NoButton,
                             this);
        QPushButton* again = question.addButton(tr("Try again"), QMessageBox::AcceptRole);
        question.addButton(tr("Quit without saving"), QMessageBox::DestructiveRole);
        question.setDefaultButton(again);
        question.exec();
        if (question.clickedButton() != again) break;
    }
    files_.Finish();
    QDialog::done(QDialog::Accepted);
}

void CCopyDownDlg::SaveWorkWithoutWindows()
{
    if (files_.Finished()) return;
    StderrMessageSink stderrSink;
    workSaved_ = SaveAllWork(stderrSink);
    files_.Finish();
}

void CCopyDownDlg::SaveWorkNow()
{
    StderrMessageSink stderrSink;
    (void)SaveAllWork(stderrSink);
}

bool CCopyDownDlg::SaveAllWork(MessageSink& sink)
{
    // Both are written even when the first fails: each holds work of its own.
    const bool tuneWorkSaved = keptBars_.SaveWork(setup_, AreasOnScreen(), sink);
    return files_.SaveWork(tune_, AreasOnScreen(), sink) && tuneWorkSaved;
}

void CCopyDownDlg::LoadWav()
{
    areaDlg_->hide();
    analyzeDlg_->hide();
    std::string path;
    const std::string filters = TuneFileFilters(tr("audio files").toStdString(), tr("wave files").toStdString());
    if (PromptOpenFile(services_.filePrompt, "wav", filters, path, nullptr, nullptr, &workDir_)) OpenTune(path);
    UpdateGuidance();
}

void CCopyDownDlg::LoadCd()
{
    areaDlg_->hide();
    analyzeDlg_->hide();
    const std::string ripped = dialogs_->RipCdTrack();
    if (!ripped.empty()) OpenTune(ripped);
    UpdateGuidance();
}

void CCopyDownDlg::OpenTune(const std::string& path)
{
    // The new tune is read first: a file the reader refuses (it has said why)
    // leaves the tune, its areas, bars and settings as they were.
    // The work of the tune there was goes to its work file before it is cleared.
    (void)keptBars_.SaveWork(setup_, AreasOnScreen(), services_.messages);
    if (!tune_.OpenNew(path, setup_)) return;
    for (int slot = 0; slot < 3; ++slot) pictures_->ClearAreas(slot);
    keptBars_.OpenTune(path, tune_.SampleRate(), tune_.Frames());
    files_.NameLastTuneWork(keptBars_.File().path);
    // A tune worked on before comes back with its bars, areas and settings.
    ShowAreas(keptBars_.Restore(setup_));
    RestoreListening(false);
    analyzeDlg_->ShowInstrument();
    ShowTune();
}

void CCopyDownDlg::ShowAreas(const ShownAreaLists& lists)
{
    for (std::size_t slot = 0; slot < lists.size(); ++slot)
        for (const WaveformArea& area : lists[slot])
            // A list holds what the file held; more than it keeps is left out.
            (void)pictures_->AddArea(static_cast<int>(slot), area.start, area.end, area.colour, area.name);
}

void CCopyDownDlg::RestoreLastWork()
{
    // The window opens empty without a word; one started from a terminal says why there.
    const std::optional<AreaLists> lists = files_.RestoreLastWork(tune_, std::cerr);
    if (!lists) return;
    if (tune_.Loaded()) {
        keptBars_.OpenTune(tune_.Path(), tune_.SampleRate(), tune_.Frames());
        files_.NameLastTuneWork(keptBars_.File().path);
    }
    ShowTune();
    // line.dat's areas, with the whole names and the owners the tune's work file keeps for them.
    ShowAreas(keptBars_.RestoreShown(*lists));
    analyzeDlg_->ShowInstrument();
    pictures_->RecolourAreas(kTuneSlot, kCurrentColour, kDoneColour);
    pictures_->Redraw(kTuneSlot);
    pictures_->Show(kTuneSlot);
}

TuneRead CCopyDownDlg::ReadTune(const std::string& path)
{
    return LoadTuneInBackground(path, services_.decoder, services_.messages, [this, &path](LoadProgress& progress) {
        CLoadProgressDialog::Wait(this, progress, path);
    });
}

void CCopyDownDlg::LetGoOfSamples()
{
    // A play buffer still being built from the samples stops reading them.
    if (playback_) playback_->LetGoOfTune();
    // The panels show a stretch again after the next Copy Down.
    if (!pictures_) return;
    for (const int slot : {kTuneSlot, CAreaDlg::kPictureSlot, CAnalyzeDlg::kPictureSlot})
        pictures_->SetSamples(slot, nullptr, 0, 1, 16);
}

void CCopyDownDlg::ShowTune()
{
    const WaveFormat format = tune_.Format();
    stretches_->ShowTuneBarLines(pictures_->Zoom(kTuneSlot), 0);
    pictures_->SetSamples(kTuneSlot, tune_.FrameBytes(0), tune_.Frames(), format.channels, format.bitsPerSample);
    pictures_->Show(kTuneSlot);
    scrollBars_->SetTune(TuneLoaded(), TuneFrames());
    RefreshScoreWindow();
    // The title names the tune first, so that windows and task bars tell copies apart.
    const QString title = tr("Copy Down Tool");
    const std::string name = std::filesystem::path(tune_.Path()).filename().string();
    setWindowTitle(TuneLoaded() && !name.empty() ? FromUtf8(name) + QStringLiteral(" \u2013 ") + title : title);
}

void CCopyDownDlg::PlayCommand(PlayMode mode)
{
    switch (mode) {
    case PlayMode::Main: TogglePlay(mode, mark_.start, mark_.end, 1.0); break;
    case PlayMode::AreaPanel: {
        const auto [start, end] = PlayedStretch(areaDlg_->Stretch());
        TogglePlay(mode, start, end, 1.0);
        break;
    }
    case PlayMode::AnalyzeDialog: {
        const auto [start, end] = PlayedStretch(analyzeDlg_->Stretch());
        TogglePlay(mode, start, end, setup_.playSpeed);
        break;
    }
    case PlayMode::AreaList:     // the list dialog names its own stretch
    case PlayMode::ScoreWindow: break;  // the score window plays from its bar
    }
}

void CCopyDownDlg::TogglePlay(PlayMode mode, std::uint32_t start, std::uint32_t end, double speed)
{
    if (!TuneLoaded()) return;
    playback_->Toggle(mode, {tune_.Format(), tune_.Tune().Samples()}, start, end, speed);
    FollowPlaying();
}

ScoreBar CCopyDownDlg::WrittenBar() const
{
    // The tempo of the separator in force where the analysed piece begins, at the play speed.
    const PanelStretch& piece = analyzeDlg_->Stretch();
    const auto position =
        static_cast<std::int32_t>(std::min<std::uint64_t>(std::uint64_t{piece.dataStart} + piece.selection.start, INT32_MAX));
    return {&analyzeDlg_->Grid(), ScoreTempo(setup_.separators, position, tune_.SampleRate(), setup_.playSpeed),
            setup_.instrument};
}

void CCopyDownDlg::SyncPlay()
{
    // Pressed while it plays, Sync Play stops both halves.
    if (playback_->IsSyncPlaying() && playback_->Mode() == PlayMode::AnalyzeDialog) {
        playback_->StopMode(PlayMode::AnalyzeDialog);
        if (IsScorePlaying()) playback_->ToggleScore(WrittenBar());  // the bar played beside the wave
        return;
    }
    // Wave and score start together, or not at all while either plays.
    if (!TuneLoaded() || IsPlaying() || IsScorePlaying()) return;
    const auto [start, end] = PlayedStretch(analyzeDlg_->Stretch());
    playback_->SyncPlay({tune_.Format(), tune_.Tune().Samples()}, start, end, setup_.playSpeed, WrittenBar());
    buttons_->ShowAll();
    FollowPlaying();
}

void CCopyDownDlg::OnScorePlaying(bool playing)
{
    analyzeDlg_->SetScorePlaying(playing);
    ShowScoreCaptions();
    ShowScorePlaying(IsPlaying() && playback_->Mode() == PlayMode::ScoreWindow);
}

void CCopyDownDlg::ShowScoreCaptions()
{
    // Each button says what a press does: "  Stop" for what it started, its own name otherwise.
    const bool synced = playback_->IsSyncPlaying() && playback_->Mode() == PlayMode::AnalyzeDialog;
    const bool scoreAlone = IsScorePlaying() && !synced && !(IsPlaying() && playback_->Mode() == PlayMode::ScoreWindow);
    buttons_->SetCaption(static_cast<int>(command::kPlayScore), scoreAlone ? tr("  Stop") : tr("Play Score"));
    buttons_->SetCaption(static_cast<int>(command::kSyncPlay), synced ? tr("  Stop") : tr("Sync Play"));
    buttons_->ShowAll();
}

void CCopyDownDlg::ShowScoreWindow()
{
    if (scoreWindow_ == nullptr) {
        scoreWindow_ = new CScoreWindow(this, services_.filePrompt, services_.messages,
                                        {[this](std::size_t measure) {
                                             const auto& plan = scoreWindow_->Picture().Plan();
                                             if (!plan || measure >= plan->measures.size()) return;
                                             const Measure& bar = plan->measures[measure];
                                             stretches_->AnalyzeBar(mark_, static_cast<std::uint32_t>(bar.start),
                                                                    static_cast<std::uint32_t>(bar.start + bar.frames));
                                             UpdateGuidance();
                                         },
                                         [this](std::size_t measure) { PlayScoreFrom(measure, false); },
                                         [this](std::size_t measure) { PlayScoreFrom(measure, true); }});
    }
    scoreWindow_->show();
    RefreshScoreWindow();
    ShowScorePlaying(IsPlaying() && playback_->Mode() == PlayMode::ScoreWindow);
    scoreWindow_->raise();
}

void CCopyDownDlg::RefreshScoreWindow()
{
    // A hidden window is planned anew when it is shown: planning the whole
    // score at every edit of the grid would cost the writing for nothing.
    if (scoreWindow_ == nullptr || !scoreWindow_->isVisible()) return;
    if (TuneLoaded() && keptBars_.HasTune())
        scoreWindow_->ShowWork(keptBars_.Current(setup_));
    else
        scoreWindow_->ShowNoTune();
}

void CCopyDownDlg::ShowScorePlaying(bool synced)
{
    if (scoreWindow_ != nullptr) scoreWindow_->ShowPlaying(IsScorePlaying(), synced);
}

void CCopyDownDlg::PlayScoreFrom(std::size_t measure, bool withRecording)
{
    // A second press stops what the window started.
    if (IsPlaying() && playback_->Mode() == PlayMode::ScoreWindow) {
        playback_->StopMode(PlayMode::ScoreWindow);
        return;
    }
    const auto& plan = scoreWindow_->Picture().Plan();
    if (!TuneLoaded() || !plan || measure >= plan->measures.size()) return;
    const ScorePassage passage = PassageFrom(*plan, measure, tune_.SampleRate(), setup_.playSpeed, setup_.instrument);
    if (!withRecording || IsScorePlaying()) {
        playback_->ToggleScore(passage);
        return;
    }
    if (IsPlaying()) {
        ShowMainMessage(MainMessage::NowPlaying);
        return;
    }
    playback_->SyncPlay(PlayMode::ScoreWindow, {tune_.Format(), tune_.Tune().Samples()},
                        static_cast<std::uint32_t>(plan->measures[measure].start), 0, setup_.playSpeed, passage);
}

void CCopyDownDlg::InputScore()
{
    // The score as it stands goes to a file of its own in the work folder;
    // without a tune the editor starts empty.
    std::string score;
    if (TuneLoaded() && keptBars_.HasTune()) {
        const std::string folder = WorkFolder(workDir_);
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        score = ExportedScorePath(folder, keptBars_.File().path, setup_.tunePath);
        // A write that fails has said which file and why.
        if (!ExportMusicXml(score, keptBars_.Current(setup_), services_.messages)) return;
    }
    std::vector<ScoreEditorStart> tried;
    switch (OpenInScoreEditor(services_.shell, score, &tried)) {
    case ScoreEditorOutcome::Started: break;
    case ScoreEditorOutcome::NoneInstalled:
        ShowPlainMessage(services_.messages,
                         tr("Input Score: no score editor is installed.\n"
                            "Install MuseScore (the package musescore3, or the Flatpak org.musescore.MuseScore), "
                            "or another program that opens MusicXML files. The score is in %1")
                             .arg(score.empty() ? tr("no file yet: load a tune first.") : FromUtf8(score))
                             .toStdString());
        break;
    case ScoreEditorOutcome::NoneStarted: {
        QString programs;
        for (const ScoreEditorStart& editor : tried) programs += QStringLiteral("\n") + FromUtf8(editor.program);
        ShowPlainMessage(services_.messages,
                         tr("Input Score: no score editor could be started. Tried:").toStdString() +
                             programs.toStdString());
        break;
    }
    }
}

void CCopyDownDlg::SetPlayCaption(PlayMode mode, std::string_view caption)
{
    std::uint32_t button = command::kPlay;
    switch (mode) {
    case PlayMode::Main: button = command::kPlay; break;
    case PlayMode::AreaPanel: button = command::kPlayPanel; break;
    case PlayMode::AnalyzeDialog: button = command::kPlayAnalyze; break;
    case PlayMode::AreaList:
        if (CAreaListDlg* list = dialogs_->AreaList())
            list->SetPlayCaption(Translated("harkwell::Commands", caption));
        return;
    case PlayMode::ScoreWindow: ShowScorePlaying(caption == "  Stop"); return;
    }
    buttons_->SetCaption(static_cast<int>(button), Translated("harkwell::Commands", caption));
    buttons_->ShowAll();
}

QString CCopyDownDlg::ButtonCaption(std::uint32_t command) const
{
    // Buttons were made in command order, so a command is its button's index.
    return buttons_->Caption(static_cast<int>(command));
}

void CCopyDownDlg::OpenAreaList(int list)
{
    // Rows of the panel's list count from the panel's stretch; the tune plays them in its own frames.
    const std::uint32_t origin = list == kPanelAreaList ? areaDlg_->Stretch().dataStart : 0;
    CAreaListDlg::Hooks hooks;
    hooks.play = [this, origin](std::uint32_t start, std::uint32_t end) {
        TogglePlay(PlayMode::AreaList, origin + start, origin + end, 1.0);
    };
    hooks.stopPlaying = [this] { playback_->StopMode(PlayMode::AreaList); };
    hooks.select = [this, list](std::uint32_t start, std::uint32_t end) {
        if (list == kPanelAreaList) {
            areaDlg_->Selection() = {start, end, false};
            Dispatch(command::kAnalyze);
        } else {
            mark_ = {start, end, false};
            Dispatch(command::kCopyDown);
        }
    };
    dialogs_->OpenAreaList(*pictures_, list, tune_.SampleRate(), std::move(hooks));
}

CAreaListDlg* CCopyDownDlg::AreaList() { return dialogs_->AreaList(); }

void CCopyDownDlg::DrawSeparators()
{
    stretches_->DrawSeparators();
    RefreshScoreWindow();
}

void CCopyDownDlg::ShowPowerSpectrum()
{
    const NoteStrengths values = FrequencyListValues(services_.messages, tune_.AnalysisSamples(), analyzeDlg_->Range(),
                                                     setup_.includeHarmonics == 1, analyzeDlg_->ConcertPitchHz());
    std::vector<std::string> guessLines;
    if (files_.GuessSetting().NoteGuessOn())
        guessLines = GuessListLines(GuessNotes(tune_.AnalysisSamples(), analyzeDlg_->Range(), analyzeDlg_->GuessSettings()));
    dialogs_->ShowFrequencyList(values, guessLines);
}

void CCopyDownDlg::UpdateGuidance()
{
    guidance_ = GuidanceText(TuneLoaded(), mark_.start != 0 || mark_.end != 0, IsPlaying());
    // The text keeps its line breaks as "\n\r"; a label wants "\n" alone. Each line is translated by itself.
    QStringList lines;
    for (const QString& line : QString::fromStdString(guidance_).split(QStringLiteral("\n\r")))
        lines << Translated("harkwell::Guidance", line.toStdString());
    guidanceLabel_->setText(lines.join(QLatin1Char('\n')));
    ShowMarkTimes();
    FollowPlaying();
}

void CCopyDownDlg::ShowMarkTimes()
{
    const std::string pattern = Translated("harkwell::MarkTimes", kMarkTimesPattern).toStdString();
    const std::string times = TuneLoaded() ? MarkTimeText(mark_.start, mark_.end, tune_.SampleRate(), pattern) : "";
    markTimes_->setText(QString::fromStdString(times));
}

void CCopyDownDlg::SetHeardFrameSource(HeardFrameSource source)
{
    heardFrame_ = std::move(source);
    FollowPlaying();
}

bool CCopyDownDlg::FollowsPlaying() const { return playLineTimer_->isActive(); }

void CCopyDownDlg::FollowPlaying()
{
    if (playLineTimer_ == nullptr) return;
    if (IsPlaying() && heardFrame_) {
        if (!playLineTimer_->isActive()) playLineTimer_->start();
        ShowPlayLine();
        return;
    }
    playLineTimer_->stop();
    if (!pictures_) return;
    for (const int slot : {kTuneSlot, CAreaDlg::kPictureSlot, CAnalyzeDlg::kPictureSlot})
        pictures_->SetPlayLine(slot, std::nullopt);
}

void CCopyDownDlg::ShowPlayLine()
{
    if (!IsPlaying() || !heardFrame_) {
        FollowPlaying();
        return;
    }
    const std::optional<std::uint32_t> heard = heardFrame_();
    // Each picture shows the line in its own frames, when the frame heard is in what it shows.
    const auto inStretch = [&heard](const PanelStretch& stretch, bool shown) -> std::optional<std::uint32_t> {
        if (!shown || !heard || *heard < stretch.dataStart || *heard - stretch.dataStart >= stretch.dataLength)
            return std::nullopt;
        return *heard - stretch.dataStart;
    };
    pictures_->SetPlayLine(kTuneSlot, heard && *heard < TuneFrames() ? heard : std::nullopt);
    pictures_->SetPlayLine(CAreaDlg::kPictureSlot, inStretch(areaDlg_->Stretch(), areaDlg_->isVisible()));
    pictures_->SetPlayLine(CAnalyzeDlg::kPictureSlot, inStretch(analyzeDlg_->Stretch(), analyzeDlg_->isVisible()));
}

void CCopyDownDlg::AddShortcut(QWidget* window, const QList<QKeySequence>& keys, std::function<void()> action)
{
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    }
}

void CCopyDownDlg::CreateShortcuts()
{
    const std::pair<QWidget*, std::uint32_t> windows[] = {
        {this, command::kPlay}, {areaDlg_, command::kPlayPanel}, {analyzeDlg_, command::kPlayAnalyze}};
    for (const auto& [window, play] : windows) {
        AddShortcut(window, {QKeySequence(Qt::Key_Space)}, [this, play] { Dispatch(play); });
        AddShortcut(window, {QKeySequence(Qt::Key_L)},
                    [this] { ChangeListening([](ListeningSettings& l) { l.loop = !l.loop; }); });
        AddShortcut(window, {QKeySequence(Qt::Key_BracketLeft)},
                    [this] { ChangeListening([](ListeningSettings& l) { l = WithSpeedSteps(l, -1); }); });
        AddShortcut(window, {QKeySequence(Qt::Key_BracketRight)},
                    [this] { ChangeListening([](ListeningSettings& l) { l = WithSpeedSteps(l, 1); }); });
        // Shift+[ arrives as Shift+[, as { or as Shift+{, as the keyboard's layout has it.
        AddShortcut(window,
                    {QKeySequence(Qt::SHIFT | Qt::Key_BracketLeft), QKeySequence(Qt::Key_BraceLeft),
                     QKeySequence(Qt::SHIFT | Qt::Key_BraceLeft)},
                    [this] { ChangeListening([](ListeningSettings& l) { l = WithTransposeSteps(l, -1); }); });
        AddShortcut(window,
                    {QKeySequence(Qt::SHIFT | Qt::Key_BracketRight), QKeySequence(Qt::Key_BraceRight),
                     QKeySequence(Qt::SHIFT | Qt::Key_BraceRight)},
                    [this] { ChangeListening([](ListeningSettings& l) { l = WithTransposeSteps(l, 1); }); });
    }
    AddShortcut(this, {QKeySequence(Qt::CTRL | Qt::Key_O)}, [this] { Dispatch(command::kLoadWav); });
    AddShortcut(this, {QKeySequence(Qt::Key_Home)}, [this] { scrollBars_->ShowStart(); });
    AddShortcut(areaDlg_, {QKeySequence(Qt::CTRL | Qt::Key_Left)},
                [this] { MoveSelectionByBeat(CAreaDlg::kPictureSlot, -1); });
    AddShortcut(areaDlg_, {QKeySequence(Qt::CTRL | Qt::Key_Right)},
                [this] { MoveSelectionByBeat(CAreaDlg::kPictureSlot, 1); });
    AddShortcut(analyzeDlg_, {QKeySequence(Qt::CTRL | Qt::Key_Left)},
                [this] { MoveSelectionByBeat(CAnalyzeDlg::kPictureSlot, -1); });
    AddShortcut(analyzeDlg_, {QKeySequence(Qt::CTRL | Qt::Key_Right)},
                [this] { MoveSelectionByBeat(CAnalyzeDlg::kPictureSlot, 1); });
}

void CCopyDownDlg::ChangeListening(const std::function<void(ListeningSettings&)>& change)
{
    ListeningSettings changed = listening_;
    change(changed);
    if (changed == listening_) return;
    listening_ = changed;
    ListeningChanged();
}

void CCopyDownDlg::ListeningChanged()
{
    ApplyListening();
    KeepListening();
}

void CCopyDownDlg::ApplyListening()
{
    setup_.playSpeed = listening_.speed;
    analyzeDlg_->SetHeardTranspose(listening_.TransposeInSemitones());
    // The analysis reads notes against the recording's own A4.
    analyzeDlg_->SetConcertPitch(listening_.tuningA4Hz);
    if (listeningHook_) listeningHook_(listening_);
}

void CCopyDownDlg::KeepListening()
{
    if (!TuneLoaded()) return;
    // A failed write has said so; the settings hold for this run.
    if (keptBars_.HasWorkFile())
        (void)keptBars_.KeepListening(listening_, setup_);
    else
        (void)files_.GuessSetting().SetListening(tune_.Path(), listening_);
}

void CCopyDownDlg::RestoreListening(bool keepSpeed)
{
    const double speed = setup_.playSpeed;
    if (!TuneLoaded())
        listening_ = ListeningSettings{};
    else if (keptBars_.HasWorkFile())
        listening_ = keptBars_.Listening(setup_);
    else
        listening_ = files_.GuessSetting().ListeningFor(tune_.Path()).value_or(ListeningSettings{});
    // setup.ini's speed, or the work file's (which Restore put into the settings);
    // harkwell.ini's when it kept the tune's listening.
    if (keepSpeed || !TuneLoaded() || keptBars_.HasWorkFile()) listening_.speed = speed;
    ApplyListening();
}

void CCopyDownDlg::MoveSelectionByBeat(int slot, int direction)
{
    const bool panel = slot == CAreaDlg::kPictureSlot;
    const PanelStretch& stretch = panel ? areaDlg_->Stretch() : analyzeDlg_->Stretch();
    if (!TuneLoaded() || stretch.dataLength == 0) return;
    const StretchSelection moved = SelectionMovedByBeat(setup_.separators, stretch, direction);
    StretchSelection& selection = panel ? areaDlg_->Selection() : analyzeDlg_->Selection();
    if (moved.start == selection.start && moved.end == selection.end) return;
    selection = moved;
    pictures_->RemoveAreaByColour(slot, kSelectionColour);
    // A full list has said so; the selection is then not shown, but kept.
    if (moved.start != moved.end) (void)pictures_->AddArea(slot, moved.start, moved.end, kSelectionColour);
    pictures_->Redraw(slot);
    pictures_->Show(slot);
}

void CCopyDownDlg::ShowMainMessage(MainMessage message)
{
    ShowPlainMessage(services_.messages, MainMessageText(message));
}

void CCopyDownDlg::OnTunePress(std::uint32_t frame)
{
    PressSelection(*pictures_, kTuneSlot, mark_, TuneLoaded(), frame);
}

void CCopyDownDlg::OnTuneRelease(std::uint32_t frame)
{
    ReleaseSelection(*pictures_, kTuneSlot, mark_, TuneLoaded(), frame);
    UpdateGuidance();
}

void CCopyDownDlg::closeEvent(QCloseEvent* event)
{
    // The close box ends the program as Close does, the work saved first;
    // the window goes only once it is.
    event->ignore();
    Dispatch(command::kClose);
}

void CCopyDownDlg::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

void CCopyDownDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addSeparator();
    menu.addAction(tr("Harkwell のﾊﾞｰｼﾞｮﾝ情報(&A)..."), this, [this] { dialogs_->ShowAbout(); });
    menu.exec(event->globalPos());
}

}  // namespace harkwell
