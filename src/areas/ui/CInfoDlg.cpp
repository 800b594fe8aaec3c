/*
 * Edits one separator's time signature, base note value and base note length, with the length in
 * milliseconds and the tempo derived from it. Each value goes into the table as soon as it
 * changes, and then `drawSeparators_` redraws the bar lines. The widgets are filled before their
 * signals are connected, and `ready_` is set last, so opening the dialog changes nothing. Typing a
 * length stores its frame count and shows the tempo; typing a tempo stores the nearest length that
 * gives it; a new note value scales the length so the tempo stays.
 */
#include "areas/ui/CInfoDlg.h"

#include "areas/SeparatorListing.h"
#include "areas/ui/SeparatorRowText.h"
#include "common/ErrorReport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace harkwell {

namespace {

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QLabel* Label(QWidget* parent, const QString& text, int x, int y, int width)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, width, 22);
    return label;
}

}  // namespace

CInfoDlg::CInfoDlg(QWidget* parent, SeparatorTable& table, int index, std::uint32_t sampleRate,
                   MessageSink& messages, std::function<void()> drawSeparators)
    : QDialog(parent), table_(table), index_(std::clamp(index, 0, table.separatorCount - 1)),
      sampleRate_(sampleRate == 0 ? 44100 : sampleRate), messages_(messages),
      drawSeparators_(std::move(drawSeparators)),
      timeSignatures_(new QComboBox(this)), tempo_(new QLineEdit(this)), noteValues_(new QComboBox(this)),
      length_(new QSpinBox(this)), startRow_(new QLabel(this)), closeHost_(new COffScreenPicture(this))
{
    setWindowTitle(tr("Information"));
    setFixedSize(410, 140);
    Label(this, tr("拍子"), 10, 12, 60);
    timeSignatures_->setGeometry(80, 10, 100, 26);
    Label(this, tr("テンポ"), 200, 12, 60);
    tempo_->setGeometry(260, 10, 80, 26);
    Label(this, tr("ＢＰＭ"), 346, 12, 60);
    Label(this, tr("基準音価"), 10, 52, 70);
    noteValues_->setGeometry(80, 50, 120, 26);
    Label(this, tr("長さ"), 210, 52, 50);
    length_->setGeometry(260, 50, 80, 26);
    Label(this, tr("ミリ秒"), 346, 52, 60);

    buttons_.CreateFirstButton([this](std::uint32_t) { accept(); }, nullptr, closeHost_, {310, 100, 398, 127},
                               tr("  Close"), kReleasedButtonBitmap, kPressedButtonBitmap, 0);
    // The English interface also shows where the separator starts, in tenths.
    startRow_->setGeometry(10, 102, 290, 22);
    startRow_->setVisible(SeparatorRowsInTenths());
    // Every handler rewrites the tempo box after a change, so this keeps the start row's text,
    // tempo included, up to date.
    connect(tempo_, &QLineEdit::textChanged, this,
            [this] { startRow_->setText(SeparatorRowText(table_, index_, sampleRate_)); });
    // A typed 0 is allowed by the box but is refused by OnLengthText, which accepts only lengths
    // above 0.
    length_->setRange(0, 10000);
    for (const TimeSignature& signature : kTimeSignatureTable) timeSignatures_->addItem(Text(signature.name));
    for (const NoteValue& value : kNoteValueTable)
        noteValues_->addItem(QCoreApplication::translate("harkwell::Separators", std::string(value.name).c_str()));
    const auto at = static_cast<std::size_t>(index_);
    timeSignatures_->setCurrentIndex(table_.timeSignature[at]);
    noteValues_->setCurrentIndex(table_.baseNote[at]);
    // Runs while `ready_` is false, so the stored length is shown but not rounded to its
    // milliseconds on opening.
    ShowLengthAndTempo();

    connect(length_, &QSpinBox::textChanged, this, &CInfoDlg::OnLengthText);
    connect(tempo_, &QLineEdit::editingFinished, this, &CInfoDlg::OnTempoEdited);
    connect(noteValues_, &QComboBox::currentIndexChanged, this, &CInfoDlg::OnNoteValue);
    connect(timeSignatures_, &QComboBox::currentIndexChanged, this, &CInfoDlg::OnTimeSignature);
    ready_ = true;
}

CInfoDlg::~CInfoDlg()
{
    buttons_.DestroyAll();
}

void CInfoDlg::ShowLengthAndTempo()
{
    // The blocker keeps setValue from calling OnLengthText through textChanged; the call is made
    // explicitly below, and only once the dialog is ready.
    const QSignalBlocker quiet(length_);
    length_->setValue(table_.LengthMilliseconds(index_, sampleRate_));
    tempo_->setText(QString::number(table_.Tempo(index_, sampleRate_)));
    // Writing the length box counts as typing it: the stored length becomes
    // the frame count of the milliseconds shown.
    if (ready_) OnLengthText(length_->text());
}

void CInfoDlg::OnLengthText(const QString& text)
{
    if (!ready_) return;
    // Only a leading number counts; text with no positive number gives the error message, and
    // nothing changes.
    const int ms = LeadingMilliseconds(text.toStdString());
    if (ms <= 0) {
        ShowPlainMessage(messages_, "CInfoDlg::ErrorMsg");
        return;
    }
    // FramesFromMilliseconds gives the smallest frame count whose length shown in milliseconds is
    // not below `ms`, so the box shows the same value again afterwards.
    table_.baseLength[static_cast<std::size_t>(index_)] = FramesFromMilliseconds(ms, sampleRate_);
    tempo_->setText(QString::number(table_.Tempo(index_, sampleRate_)));
    drawSeparators_();
}

void CInfoDlg::OnTempoEdited()
{
    if (!ready_) return;
    const QString shown = QString::number(table_.Tempo(index_, sampleRate_));
    // Leaving the box with the tempo unchanged returns early, so the exact stored length is kept
    // rather than reset to a rounded one.
    if (tempo_->text().trimmed() == shown) return;
    bool number = false;
    const int bpm = tempo_->text().trimmed().toInt(&number);
    if (!number || !table_.SetTempo(index_, bpm, sampleRate_)) {
        // The fastest tempo is the one of the shortest base length.
        SeparatorTable fastest = table_;
        fastest.baseLength[static_cast<std::size_t>(index_)] = kMinBaseLength;
        tempo_->setText(shown);
        ShowPlainMessage(messages_, tr("The tempo must be a whole number of beats per minute from 1 to %1.")
                                        .arg(fastest.Tempo(index_, sampleRate_))
                                        .toStdString());
        return;
    }
    // The length box follows without rounding the length to its milliseconds.
    const QSignalBlocker quiet(length_);
    length_->setValue(table_.LengthMilliseconds(index_, sampleRate_));
    // The tempo is shown as the new length gives it, so text such as " 120" is written back as
    // "120".
    tempo_->setText(QString::number(table_.Tempo(index_, sampleRate_)));
    drawSeparators_();
}

void CInfoDlg::OnNoteValue(int index)
{
    if (!ready_ || index < 0) return;
    // ChangeBaseNote scales the length to keep the tempo. ShowLengthAndTempo then rewrites the
    // boxes and, through OnLengthText, stores the length rounded to its milliseconds and redraws.
    table_.ChangeBaseNote(index_, index);
    ShowLengthAndTempo();
}

void CInfoDlg::OnTimeSignature(int index)
{
    if (!ready_ || index < 0) return;
    // The box was filled from kTimeSignatureTable in order, so its index is a valid table index.
    // Only the bars change; the length and tempo boxes stay as they are.
    table_.timeSignature[static_cast<std::size_t>(index_)] = index;
    drawSeparators_();
}

}  // namespace harkwell
