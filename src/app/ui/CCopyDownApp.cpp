#include "app/ui/CCopyDownApp.h"

#include "app/ProductPage.h"
#include "app/WorkFolderLock.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QDir>
#include <QPalette>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <cstdlib>

namespace harkwell {

namespace {

// The window whose work is saved when the program ends from inside Qt, which
// exits when the display goes away: there is no event loop left to close it.
CCopyDownDlg* windowAtExit = nullptr;

void SaveWorkAtExit()
{
    if (windowAtExit != nullptr) windowAtExit->SaveWorkWithoutWindows();
}

// Another copy works in the folder: true when the user works on without saving, false to quit.
bool AskToWorkWithoutSaving(const std::string& workDir)
{
    QMessageBox question(QMessageBox::Warning, QCoreApplication::translate("CCopyDownApp", "Harkwell"),
                         QCoreApplication::translate("CCopyDownApp",
                                                     "The work folder %1 is in use by another copy of Harkwell. "
                                                     "Working here too would mix the two copies' work.")
                             .arg(QString::fromStdString(workDir)));
    QPushButton* quit = question.addButton(QCoreApplication::translate("CCopyDownApp", "Quit"), QMessageBox::RejectRole);
    question.addButton(QCoreApplication::translate("CCopyDownApp", "Work without saving"), QMessageBox::AcceptRole);
    question.setDefaultButton(quit);
    question.exec();
    return question.clickedButton() != quit;
}

}  // namespace

int CCopyDownApp::Run()
{
    // Made first: a request to end during the start-up waits for the window.
    TerminationSignals endRequests;
    const WorkFolderLock folderLock(workDir_);
    if (folderLock.InUse() && !AskToWorkWithoutSaving(workDir_)) return 0;
    CCopyDownDlg mainWindow(services_, workDir_);
    if (folderLock.InUse()) mainWindow.KeepWorkFilesAsTheyAre();
    // The program works without its product page; nothing more to do when it cannot be shown.
    (void)ShowProductPageOnce(mainWindow.Settings(), services_.shell, [this] { return OpenProductPage(services_.shell); });

    windowAtExit = &mainWindow;
    static const bool atExitRegistered = std::atexit(SaveWorkAtExit) == 0;
    (void)atExitRegistered;
    // Logout, a closed terminal or a kill end the program as Close does, without questions.
    QSocketNotifier signalled(endRequests.Descriptor(), QSocketNotifier::Read);
    QObject::connect(&signalled, &QSocketNotifier::activated, &mainWindow, [&] {
        (void)endRequests.Take();
        mainWindow.CloseSavingWork(false);
    });
    // The session manager asks for the work before it ends the session.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &mainWindow,
                     [&mainWindow](QSessionManager&) { mainWindow.SaveWorkNow(); });

    mainWindow.exec();
    windowAtExit = nullptr;
    // A run whose work could not be saved says so to whoever started it.
    return mainWindow.WorkSaved() ? 0 : 1;
}

bool OpenProductPage(Shell& shell)
{
    // The page ships inside the program; a browser needs it as a file.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString page = folder + QStringLiteral("/product.html");
    QDir().mkpath(folder);
    QFile::remove(page);
    if (!QFile::copy(QStringLiteral(":/product/index.html"), page)) return false;
    return shell.OpenUrl(QUrl::fromLocalFile(page).toString().toStdString());
}

void ApplyDialogColours(QApplication& application)
{
    QPalette palette = application.palette();
    const QColor background(172, 205, 172);
    const QColor text(64, 127, 64);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    application.setPalette(palette);
}

}  // namespace harkwell
