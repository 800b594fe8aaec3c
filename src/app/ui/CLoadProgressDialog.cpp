#include "app/ui/CLoadProgressDialog.h"

#include <QFileInfo>
#include <QTimer>

#include <chrono>

namespace harkwell {

namespace {

constexpr int kSteps = 1000;
constexpr int kFollowMs = 40;

}  // namespace

CLoadProgressDialog::CLoadProgressDialog(QWidget* parent, LoadProgress& progress, const std::string& path)
    : QProgressDialog(parent), progress_(progress), timer_(new QTimer(this))
{
    setWindowTitle(tr("Harkwell"));
    const QString name = QFileInfo(QString::fromStdString(path)).fileName();
    setLabelText(tr("Loading %1 ...").arg(name));
    setCancelButtonText(tr("Cancel"));
    setRange(0, kSteps);
    setWindowModality(Qt::ApplicationModal);
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(0);
    setMinimumWidth(360);
    connect(timer_, &QTimer::timeout, this, [this] { Follow(); });
    timer_->start(kFollowMs);
}

void CLoadProgressDialog::Follow()
{
    if (progress_.Finished()) {
        timer_->stop();
        accept();
        return;
    }
    setValue(progress_.Permille());
}

void CLoadProgressDialog::Wait(QWidget* parent, LoadProgress& progress, const std::string& path)
{
    // Most tunes load in less time than a dialog would take to be noticed.
    if (progress.WaitFinished(std::chrono::milliseconds(kQuietMs))) return;
    if (parent != nullptr && !parent->isVisible()) parent->show();
    CLoadProgressDialog dialog(parent, progress, path);
    dialog.setValue(progress.Permille());
    // Ends when the load does (accepted), or when the user closed the dialog
    // in any way (Cancel, Escape, its close box): the load is then stopped.
    if (!progress.Finished()) dialog.exec();
    if (!progress.Finished()) progress.AskStop();
}

}  // namespace harkwell
