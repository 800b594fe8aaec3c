/*
 * Qt dialog that lists the CD drives and the tracks of the chosen disc, and rips the selected
 * track into a WAV file named through a save prompt. Every button press goes through Press, which
 * refuses Close and Update Info while a rip runs; the Ripping button toggles between starting and
 * stopping a TrackExtractor. The worker's completion is queued back to the interface thread
 * through a QPointer, so Completed runs there only while the dialog exists. ripping_ follows the
 * user's intent and extractor_.Running() follows the worker; both are checked, because they differ
 * after a stop.
 */
#include "cd/ui/CRippingDlg.h"

#include "common/ErrorReport.h"
#include "common/TextMarks.h"
#include "widgets/DialogUnits.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPointer>

namespace harkwell {

namespace {

// Each rectangle is left, top, right, bottom: the corners come from Units values, with 88 and 27
// added as the button's width and height.
constexpr std::array<DialogButton, 3> kButtons{{
    {CRippingDlg::kClose, HARKWELL_TEXT("harkwell::Commands", "  Close"),
     {Units(80), Units(215), Units(80) + 88, Units(215) + 27}},
    {CRippingDlg::kRipping, HARKWELL_TEXT("harkwell::Commands", "  Ripping"),
     {Units(80), Units(7), Units(80) + 88, Units(7) + 27}},
    {CRippingDlg::kUpdateInfo, HARKWELL_TEXT("harkwell::Commands", "Update Info"),
     {Units(80), Units(33), Units(80) + 88, Units(33) + 27}},
}};
constexpr const char* kStopCaption = HARKWELL_TEXT("harkwell::Commands", "   Stop");
// The tick label advances once per 200 ms, five times a second while ripping.
constexpr int kTickMs = 200;

// A button caption in the interface's language.
QString Caption(const char* text) { return QCoreApplication::translate("harkwell::Commands", text); }

}  // namespace

// Fills the drive list from the current device nodes and selects the first; with none it tells the
// user, and FillTracks then returns at once. Button hosts are stored in hosts_ by each button's
// tag, not by its place in kButtons.
CRippingDlg::CRippingDlg(QWidget* parent, CdReader& reader, MessageSink& messages, FilePrompt& prompt)
    : QDialog(parent), reader_(reader), messages_(messages), prompt_(prompt), drives_(new QComboBox(this)),
      tracks_(new QListWidget(this)), status_(new QLabel(this)), ticks_(new QLabel(this)),
      extractor_(reader, messages)
{
    setWindowTitle(tr("Ripping"));
    setFixedSize(Units(80) + 100, Units(240));
    drives_->setGeometry(Units(7), Units(7), Units(63), Units(14));
    tracks_->setGeometry(Units(7), Units(33), Units(62), Units(137));
    status_->setGeometry(Units(7), Units(195), Units(62), Units(21));
    status_->setWordWrap(true);
    ticks_->setGeometry(Units(7), Units(223), Units(65), Units(12));
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });

    for (const std::string& path : ListCdDrives(reader_)) drives_->addItem(QString::fromStdString(path));
    if (drives_->count() > 0) drives_->setCurrentIndex(0);
    else ShowPlainMessage(messages_, cd_text::kNoDrive);
    FillTracks();
    const auto hosts =
        buttons_.CreateDialogButtons(this, kButtons, [this](std::uint32_t tag) { Press(static_cast<Button>(tag)); });
    for (std::size_t i = 0; i < kButtons.size(); ++i) hosts_[static_cast<std::size_t>(kButtons[i].tag)] = hosts[i];
}

CRippingDlg::~CRippingDlg()
{
    // The worker ends after the piece it is reading; its last report finds the
    // dialog gone and is dropped.
    extractor_.Stop();
    extractor_.Join();
    // Buttons are destroyed only after the worker has been joined.
    buttons_.DestroyAll();
}

// Close is refused while the worker runs or ripping_ is set; the worker check covers the gap after
// Stop, when ripping_ is false but the worker still finishes its piece.
void CRippingDlg::Press(Button button)
{
    switch (button) {
    case kClose:
        if (extractor_.Running() || ripping_) {
            ShowPlainMessage(messages_, cd_text::kRipping);
            return;
        }
        QDialog::reject();
        return;
    case kRipping: StartOrStop(); return;
    case kUpdateInfo:
        if (!extractor_.Running() && !ripping_) FillTracks();
        return;
    }
}

// Escape and the window's close box reach QDialog::reject through this override, so they meet the
// same refusal as the Close button.
void CRippingDlg::reject() { Press(kClose); }

// Does nothing without drives. A count of -1 clears the list and adds no rows, its message already
// shown; 0 adds the no-disc message. Rows are labelled with two-digit numbers from 1, while the
// row index from 0 is what StartOrStop passes as the track.
void CRippingDlg::FillTracks()
{
    if (drives_->count() == 0) return;
    const int count = CountTracks(reader_, drives_->currentIndex(), messages_);
    tracks_->clear();
    if (count == 0) ShowPlainMessage(messages_, cd_text::kNoDisc);
    for (int number = 1; number <= count; ++number)
        tracks_->addItem(tr("トラック%1").arg(number, 2, 10, QLatin1Char('0')));
}

void CRippingDlg::StartOrStop()
{
    // Stopping only asks the worker; Completed arrives later with Stopped and sets the same
    // caption and status again.
    if (ripping_) {
        buttons_.SetCaption(kRipping, Caption(kButtons[kRipping].caption.data()));
        extractor_.Stop();
        status_->setText(QCoreApplication::translate("harkwell::Messages", cd_text::kRipStopped));
        ripping_ = false;
        return;
    }
    if (extractor_.Running()) return;  // a stopped extraction is still finishing its piece
    if (drives_->count() == 0) return;
    if (tracks_->currentRow() < 0) {
        ShowPlainMessage(messages_, cd_text::kSelectTrack);
        return;
    }
    // ripping_ and the Stop caption are set before the prompt; path_ keeps the chosen name, and
    // Completed clears it unless the rip succeeded.
    ripping_ = true;
    buttons_.SetCaption(kRipping, Caption(kStopCaption));
    // A cancelled prompt leaves the name empty; the extraction says so.
    path_ = prompt_.PromptSave({"wav", ParseFileFilters("WAV files|*.wav|")}).value_or(std::string());
    // The QPointer turns null when the dialog is destroyed, so the queued call is dropped rather
    // than reaching a deleted dialog.
    QPointer<CRippingDlg> self(this);
    const bool started = extractor_.Start(
        [self](ExtractionResult result) {
            // From the worker: the dialog is touched only on the interface thread.
            QMetaObject::invokeMethod(
                self.data(), [self, result] { if (self) self->Completed(result); }, Qt::QueuedConnection);
        },
        drives_->currentIndex(), tracks_->currentRow(), path_);
    // On refusal the status text and timer are left as they were.
    if (!started) return;
    status_->setText(QCoreApplication::translate("harkwell::Messages", cd_text::kRipping));
    tickCount_ = 0;
    // tickCount_ restarts at zero and the first value shows only after the first 200 ms interval.
    timer_.start();
}

void CRippingDlg::Tick()
{
    ticks_->setText(QStringLiteral("%1").arg(tickCount_, 4, 10, QLatin1Char('0')));
    ++tickCount_;
}

// Runs on the interface thread through the queued call. Success shows its message and accepts the
// dialog, keeping path_ for the caller; otherwise path_ is cleared, and only Failed adds the
// failure message, since a user stop has already shown its status.
void CRippingDlg::Completed(ExtractionResult result)
{
    timer_.stop();
    ticks_->clear();
    buttons_.SetCaption(kRipping, Caption(kButtons[kRipping].caption.data()));
    status_->setText(QCoreApplication::translate("harkwell::Messages", cd_text::kRipStopped));
    ripping_ = false;
    if (result == ExtractionResult::Succeeded) {
        ShowPlainMessage(messages_, cd_text::kRipSucceeded);
        accept();
        return;
    }
    // A stopped rip has said so and left the target as it was: there is nothing to load.
    if (result != ExtractionResult::Stopped) ShowPlainMessage(messages_, cd_text::kRipFailed);
    path_.clear();
}

}  // namespace harkwell
