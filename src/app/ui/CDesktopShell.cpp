/*
 * Serves the shell's questions and actions on a Linux desktop: web addresses open through Qt's
 * desktop services, programs start detached and PATH is read from the environment. Questions about
 * installed programs go to short helper programs (flatpak, xdg-mime) through AnswerOf, whose empty
 * answer means "no".
 */
#include "app/ui/CDesktopShell.h"

#include "app/InstallLayout.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

#include <cstdlib>

namespace harkwell {

namespace {

// A hung helper costs at most twice this: one wait to finish, one more after the kill.
constexpr int kAnswerMs = 5000;

// What a short helper program prints, or nothing when it fails or takes too long.
QString AnswerOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kAnswerMs)) {
        process.kill();
        process.waitForFinished(kAnswerMs);
        return {};
    }
    // A crash or nonzero exit counts as no answer, even if the helper printed something.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

}  // namespace

bool CDesktopShell::OpenUrl(const std::string& url)
{
    // fromUserInput also accepts a bare host name or a local path, not only a full URL.
    return QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(url)));
}

bool CDesktopShell::StartProgram(const std::string& path, const std::vector<std::string>& arguments)
{
    QStringList given;
    for (const std::string& argument : arguments) given << QString::fromStdString(argument);
    // True once the program has started; it runs on independently of this one.
    return QProcess::startDetached(QString::fromStdString(path), given);
}

std::vector<std::string> CDesktopShell::DataFolders() { return DataFoldersFor(RunningProgramFolder()); }

std::string CDesktopShell::SearchPath()
{
    const char* path = std::getenv("PATH");
    // An unset PATH gives an empty search path.
    return path != nullptr ? path : "";
}

std::vector<std::string> CDesktopShell::FlatpakApps()
{
    std::vector<std::string> apps;
    const QString listed = AnswerOf(QStringLiteral("flatpak"), {QStringLiteral("list"), QStringLiteral("--app"),
                                                                QStringLiteral("--columns=application")});
    // flatpak prints one application ID per line; a failed query leaves the list empty.
    for (const QString& line : listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        apps.push_back(line.trimmed().toStdString());
    return apps;
}

bool CDesktopShell::HasWebBrowser()
{
    // A browser the user named, or the desktop's handler of web addresses:
    // an editor may be the handler of HTML files, never of http.
    const char* named = std::getenv("BROWSER");
    if (named != nullptr && *named != '\0') return true;
    // https is asked first; either scheme having any handler is enough.
    for (const QString& scheme : {QStringLiteral("x-scheme-handler/https"), QStringLiteral("x-scheme-handler/http")})
        if (!AnswerOf(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), scheme}).isEmpty())
            return true;
    return false;
}

bool CDesktopShell::HasDefaultProgramFor(const std::string& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
    QStringList names{type.name()};
    names << type.aliases();
    // A default may be registered under an alias rather than the canonical type name, so each is
    // asked until one answers.
    for (const QString& name : names)
        if (!AnswerOf(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), name}).isEmpty())
            return true;
    return false;
}

}  // namespace harkwell
