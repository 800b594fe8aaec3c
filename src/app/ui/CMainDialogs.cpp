/*
 * Opens each of the main window's modal dialogs on the stack and runs it inside one of three
 * InputDialogGuard members. The area, bar, frequency and CD lists go through listDialog_, the play
 * and analyze settings through settingDialog_, and the bar list's separator details through
 * infoDialog_. Values from a dialog reach the caller through variables captured by reference in
 * the guarded lambda, so a body that is not run leaves them at their starting values. The About
 * box bypasses every guard.
 */
#include "app/ui/CMainDialogs.h"

#include "analysis/ui/CAnalyzeSettingDlg.h"
#include "analysis/ui/CFrequencyListDlg.h"
#include "app/ui/CAboutDlg.h"
#include "app/ui/CPlaySettingDlg.h"
#include "areas/ui/CBarDlg.h"
#include "cd/CdReader.h"
#include "cd/ui/CRippingDlg.h"

namespace harkwell {

// The services are held by value; the parent becomes the owner of each dialog.
CMainDialogs::CMainDialogs(QWidget* parent, AppServices services) : parent_(parent), services_(services) {}

std::string CMainDialogs::RipCdTrack()
{
    std::string ripped;
    // If the guard does not run the body, ripped stays empty and the caller gets an empty path.
    listDialog_.Run(services_.messages, [&] {
        CdReader reader(services_.cdDrives);
        CRippingDlg ripping(parent_, reader, services_.messages, services_.filePrompt);
        ripping.exec();
        ripped = ripping.RippedPath();
    });
    return ripped;
}

void CMainDialogs::OpenAreaList(CWavePicture& pictures, int list, std::uint32_t sampleRate, CAreaListDlg::Hooks hooks)
{
    // The list's setting dialog shares the main window's rule.
    hooks.settingDialogOpen = [this] { return settingDialog_.IsOpen(); };
    // The list's own setting dialog is routed through settingDialog_, so it counts against the
    // same rule as Play Setting and Analyze Setting.
    hooks.runSettingDialog = [this](const std::function<void()>& setting) {
        settingDialog_.Run(services_.messages, setting);
    };
    listDialog_.Run(services_.messages, [&] {
        CAreaListDlg dialog(parent_, pictures, list, sampleRate, services_.messages, std::move(hooks));
        // areaList_ is a QPointer, so it becomes null again once the stack dialog is destroyed at
        // the end of this lambda.
        areaList_ = &dialog;
        dialog.exec();
    });
}

void CMainDialogs::OpenBarInfo(SeparatorTable& separators, std::uint32_t sampleRate, const PanelStretch& panel,
                               std::function<void()> drawSeparators)
{
    listDialog_.Run(services_.messages, [&] {
        CBarDlg dialog(parent_, separators, sampleRate, panel, services_.messages,
                       {std::move(drawSeparators),
                        [this](const std::function<void()>& info) { infoDialog_.Run(services_.messages, info); }});
        dialog.exec();
    });
}

bool CMainDialogs::OpenPlaySetting(ListeningSettings& listening, std::function<std::optional<double>()> estimateTuning)
{
    bool taken = false;
    settingDialog_.Run(services_.messages, [&] {
        CPlaySettingDlg setting(parent_, listening, std::move(estimateTuning));
        // Stays false when the dialog is closed other than by its set button or when the guard
        // skips the body.
        taken = setting.exec() == QDialog::Accepted;
    });
    return taken;
}

void CMainDialogs::OpenAnalyzeSetting(std::int32_t& includeHarmonics, GuessSettingFile& guessSetting)
{
    settingDialog_.Run(services_.messages, [&] {
        // The dialog edits local copies; the file is only touched after an accept.
        bool noteGuess = guessSetting.NoteGuessOn();
        bool moveOn = guessSetting.MoveOn();
        CAnalyzeSettingDlg setting(parent_, includeHarmonics, noteGuess, moveOn);
        // A failed write has been shown; the setting holds until the program ends.
        if (setting.exec() != QDialog::Accepted) return;
        // Only a value that actually changed is written, and the result of each write is dropped.
        if (noteGuess != guessSetting.NoteGuessOn()) (void)guessSetting.SetNoteGuess(noteGuess);
        if (moveOn != guessSetting.MoveOn()) (void)guessSetting.SetMoveOn(moveOn);
    });
}

void CMainDialogs::ShowFrequencyList(const NoteStrengths& values, const std::vector<std::string>& guessLines)
{
    listDialog_.Run(services_.messages, [&] {
        CFrequencyListDlg list(parent_, values, guessLines);
        list.exec();
    });
}

void CMainDialogs::ShowAbout()
{
    CAboutDlg about(parent_);
    about.exec();
}

}  // namespace harkwell
