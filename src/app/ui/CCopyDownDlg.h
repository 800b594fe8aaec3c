#pragma once

#include "app/AppServices.h"
#include "app/Guidance.h"
#include "app/PlaybackControl.h"
#include "app/SetupData.h"
#include "app/SynthAccess.h"
#include "app/KeptBars.h"
#include "app/TuneWork.h"
#include "app/WorkFiles.h"
#include "app/ui/CTuneScrollBars.h"
#include "areas/AreaColours.h"
#include "audio/ListeningSettings.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QKeySequence;
class QScrollBar;
class QTimer;

namespace harkwell {

class CAnalyzeDlg;
class CAreaDlg;
class CAreaListDlg;
class CButtonFamily;
class CMainDialogs;
class COffScreenPicture;
class CScoreWindow;
class CStretchCommands;
class CWavePicture;

// The main window: it holds the work (the tune, the settings and the tune's
// mark), builds the windows and the three waveform pictures, and dispatches
// the 25 commands of the command table. The commands' work is done by its
// collaborators: TuneWork and WorkFiles load, restore and save the work,
// CStretchCommands carries stretches into the panels and edits the bars,
// CMainDialogs opens the modal dialogs and PlaybackControl plays. Only the
// Close command ends it.
class CCopyDownDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr std::uint32_t kSlotBackground = 0xA5BEA0;   // red 160, green 190, blue 165
    static constexpr std::uint32_t kPanelBackground = 0xAABE96;  // red 150, green 190, blue 170

    // Reads setup.ini in `workDir`, builds the windows and reloads the last
    // tune with its areas from line.dat.
    CCopyDownDlg(AppServices services, std::string workDir, QWidget* parent = nullptr);
    // Writes line.dat, then setup.ini, unless the window was closed saving them.
    ~CCopyDownDlg() override;

    void Dispatch(std::uint32_t command);
    // Saves the work as Close does and ends the window. When `ask`, a save
    // that fails asks "Try again" or "Quit without saving"; otherwise (the
    // session ends) the failure goes to stderr and the window ends all the same.
    void CloseSavingWork(bool ask);
    // Writes the work files with nothing shown on screen, the messages on
    // stderr: the display is gone and the program about to end.
    void SaveWorkWithoutWindows();
    // Writes the work files and goes on (the session manager asks before a
    // logout); the messages on stderr, as no box may wait for the user then.
    void SaveWorkNow();
    // False when the work could not be saved at the end.
    bool WorkSaved() const { return workSaved_; }
    // The program's own settings beside setup.ini.
    GuessSettingFile& Settings() { return files_.GuessSetting(); }
    // Another copy of the program works in this folder: this one reads the
    // work files but never writes them.
    void KeepWorkFilesAsTheyAre()
    {
        files_.Finish();
        keptBars_.KeepFilesAsTheyAre();
    }
    // The Play command of the mode's window for frames start..end of the tune.
    void TogglePlay(PlayMode mode, std::uint32_t start, std::uint32_t end, double speed);
    // A new tune replaces the work: settings back to their defaults, areas
    // cleared. A file that is refused leaves the work as it was.
    void OpenTune(const std::string& path);
    void UpdateGuidance();
    void ShowMainMessage(MainMessage message);
    // Puts the bar and beat lines of the separator table on all three pictures.
    void DrawSeparators();

    // Seams of the playback and the analysis, filled in where the program is put together:
    // the tune frame heard now while a stretch plays, which the play line follows;
    using HeardFrameSource = std::function<std::optional<std::uint32_t>()>;
    void SetHeardFrameSource(HeardFrameSource source);
    // told of every change of the listening settings, and of those a loaded tune brings back;
    void SetListeningHook(std::function<void(const ListeningSettings&)> hook) { listeningHook_ = std::move(hook); }
    // the recording's A4 in Hz as the analysis estimates it, for Play Setting's Estimate.
    void SetTuningEstimate(std::function<std::optional<double>()> estimate) { tuningEstimate_ = std::move(estimate); }

    // How the tune is heard; its speed is setup.playSpeed.
    const ListeningSettings& Listening() const { return listening_; }
    // The listening settings changed: the speed goes to setup.playSpeed, the
    // settings are kept with the tune, the keys sound at the new transpose
    // and the listening hook is told.
    void ListeningChanged();
    // The play line moves over the pictures while a stretch plays, and only then.
    bool FollowsPlaying() const;
    // The mark's start, end and length under the tune's picture.
    QLabel* MarkTimes() { return markTimes_; }

    bool TuneLoaded() const { return tune_.Loaded(); }
    bool IsPlaying() const { return playback_->IsPlaying(); }
    bool IsScorePlaying() const { return playback_->IsScorePlaying(); }
    std::uint32_t PlayFrames() const { return playback_->PlayFrames(); }
    std::uint32_t TuneFrames() const { return tune_.Frames(); }
    const SetupData& Setup() const { return setup_; }
    const StretchSelection& Mark() const { return mark_; }
    CWavePicture& Pictures() { return *pictures_; }
    CAreaDlg& AreaPanel() { return *areaDlg_; }
    CAnalyzeDlg& AnalyzeDialog() { return *analyzeDlg_; }
    // The open area list dialog, or null.
    CAreaListDlg* AreaList();
    // The built-in synth that sounds scores and keys, opened on first use.
    SynthAccess& Synth() { return synth_; }
    COffScreenPicture* ButtonHost(std::uint32_t command) { return buttonHosts_.at(command); }
    QString ButtonCaption(std::uint32_t command) const;
    COffScreenPicture* TunePictureHost() { return tunePictureHost_; }
    QString Guidance() const { return QString::fromStdString(guidance_); }
    QScrollBar* ZoomBar() { return scrollBars_->ZoomBar(); }
    QScrollBar* PositionBar() { return scrollBars_->PositionBar(); }
    // The button that shows the score window, on the main window or on the analyze dialog.
    COffScreenPicture* ScoreButtonHost(bool analyzeDialog) { return scoreButtonHosts_.at(analyzeDialog ? 1 : 0); }
    // The score window, once it was shown.
    CScoreWindow* ScoreWindow() { return scoreWindow_; }

protected:
    // Escape and Enter leave the window open; the close box is Close.
    void reject() override {}
    void accept() override {}
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    // The keys of listening on each of the three windows, and the main window's own.
    void CreateShortcuts();
    void AddShortcut(QWidget* window, const QList<QKeySequence>& keys, std::function<void()> action);
    void ChangeListening(const std::function<void(ListeningSettings&)>& change);
    // The settings the tune had: from its work file, else harkwell.ini, else
    // the defaults; `keepSpeed` keeps setup.playSpeed as setup.ini gave it.
    void RestoreListening(bool keepSpeed);
    // Tells the windows and the hook the settings in force.
    void ApplyListening();
    void KeepListening();
    // Starts or stops the play line with what plays; moves it to the frame heard.
    void FollowPlaying();
    void ShowPlayLine();
    // Ctrl+Left and Ctrl+Right: a panel's selection moved by a beat.
    void MoveSelectionByBeat(int slot, int direction);
    void ShowMarkTimes();
    void CreateButtons();
    void AttachPanelPictures();
    // Shows the tune the work now holds, or none.
    void ShowTune();
    void RestoreLastWork();
    // Adds the areas of each list to its picture.
    void ShowAreas(const ShownAreaLists& lists);
    std::array<const WaveformAreas*, kAreaListCount> AreasOnScreen() const;
    // The work files of the folder and the tune's own; messages to `sink`. True when all were written.
    bool SaveAllWork(MessageSink& sink);
    // Reads a tune off the interface thread; a long read shows its progress, with Cancel.
    TuneRead ReadTune(const std::string& path);
    // The pictures stop reading the tune's samples, which are about to go.
    void LetGoOfSamples();

    void OnTunePress(std::uint32_t frame);
    void OnTuneRelease(std::uint32_t frame);

    void LoadWav();
    void LoadCd();
    void PlayCommand(PlayMode mode);
    void OpenAreaList(int list);
    // The analyze dialog's bar, at the tempo in force where its piece begins.
    ScoreBar WrittenBar() const;
    void SyncPlay();
    void OnScorePlaying(bool playing);
    // The captions of Play Score and Sync Play follow what plays.
    void ShowScoreCaptions();
    void SetPlayCaption(PlayMode mode, std::string_view caption);
    void ShowPowerSpectrum();
    // The score window: made on first use, it shows the work as it stands.
    void ShowScoreWindow();
    void RefreshScoreWindow();
    void ShowScorePlaying(bool synced);
    // The score window's play commands, from a measure of its plan.
    void PlayScoreFrom(std::size_t measure, bool withRecording);
    // Input Score: the work exported as MusicXML into the work folder, opened in a score editor.
    void InputScore();

    AppServices services_;
    SynthAccess synth_{services_.midiOut, services_.messages};
    std::string workDir_;
    SetupData setup_;
    WorkFiles files_{workDir_, setup_, services_.messages};
    KeptBars keptBars_{workDir_, services_.messages};
    TuneWork tune_{services_.messages, [this] { LetGoOfSamples(); },
                   [this](const std::string& path) { return ReadTune(path); }};
    StretchSelection mark_;
    bool closing_ = false;
    bool workSaved_ = true;
    std::string guidance_;

    std::unique_ptr<PlaybackControl> playback_;
    std::unique_ptr<CMainDialogs> dialogs_;
    std::unique_ptr<CStretchCommands> stretches_;

    std::unique_ptr<CButtonFamily> buttons_;
    std::array<COffScreenPicture*, 25> buttonHosts_{};
    COffScreenPicture* tunePictureHost_ = nullptr;
    std::unique_ptr<CWavePicture> pictures_;
    CAreaDlg* areaDlg_ = nullptr;
    CAnalyzeDlg* analyzeDlg_ = nullptr;
    CScoreWindow* scoreWindow_ = nullptr;
    std::array<COffScreenPicture*, 2> scoreButtonHosts_{};
    QLabel* guidanceLabel_ = nullptr;
    QLabel* markTimes_ = nullptr;
    ListeningSettings listening_;
    std::function<void(const ListeningSettings&)> listeningHook_;
    std::function<std::optional<double>()> tuningEstimate_;
    HeardFrameSource heardFrame_;
    QTimer* playLineTimer_ = nullptr;
    CTuneScrollBars* scrollBars_ = nullptr;
};

}  // namespace harkwell
