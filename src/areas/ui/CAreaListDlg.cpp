/*
 * Shows one area list of a CWavePicture as rows and acts on the selected row through five buttons:
 * play, select, set info, delete and close. Each row is built from the area at the same index, and
 * rows are rebuilt from `pictures_.Areas(list_)` after each change, so row numbers and area
 * indexes stay equal. Playing, selecting, stopping and the setting dialog are all reached through
 * `hooks_`, so the dialog never drives playback itself. Closing in any way, through the button or
 * through reject, stops playback first.
 */
#include "areas/ui/CAreaListDlg.h"

#include "areas/AreaColours.h"
#include "areas/AreaListing.h"
#include "areas/ui/CAreaSettingDlg.h"
#include "audio/ui/CWavePicture.h"
#include "common/ErrorReport.h"
#include "common/TextMarks.h"

#include <QCoreApplication>
#include <QListWidget>

namespace harkwell {

namespace {

// Each entry holds the tag, caption and rectangle of one button. The array order differs from the
// tag values, so the constructor files each host under its tag.
constexpr std::array<DialogButton, 5> kButtons{{
    {CAreaListDlg::kClose, HARKWELL_TEXT("harkwell::Commands", "  Close"), {210, 190, 298, 217}},
    {CAreaListDlg::kDelete, HARKWELL_TEXT("harkwell::Commands", "  Delete"), {210, 150, 298, 177}},
    {CAreaListDlg::kSelect, HARKWELL_TEXT("harkwell::Commands", "  Select"), {110, 150, 198, 177}},
    {CAreaListDlg::kSetInfo, HARKWELL_TEXT("harkwell::Commands", " Set Info"), {10, 190, 98, 217}},
    {CAreaListDlg::kPlay, HARKWELL_TEXT("harkwell::Commands", "  Play"), {10, 150, 98, 177}},
}};

}  // namespace

// A sample rate of 0 falls back to 44100 Hz for the row text.
CAreaListDlg::CAreaListDlg(QWidget* parent, CWavePicture& pictures, int list, std::uint32_t sampleRate,
                           MessageSink& messages, Hooks hooks)
    : QDialog(parent), pictures_(pictures), list_(list), sampleRate_(sampleRate == 0 ? 44100 : sampleRate),
      messages_(messages), hooks_(std::move(hooks)), rows_(new QListWidget(this))
{
    setWindowTitle(list_ == kPanelAreaList ? tr("Analyze List") : tr("Area List"));
    setFixedSize(310, 230);
    rows_->setGeometry(10, 10, 288, 130);
    rows_->setSortingEnabled(false);
    const auto hosts =
        buttons_.CreateDialogButtons(this, kButtons, [this](std::uint32_t tag) { Press(static_cast<Button>(tag)); });
    // The hosts come back in kButtons order; indexing by tag lets hosts_[kPlay] and the others
    // find their own button.
    for (std::size_t i = 0; i < kButtons.size(); ++i) hosts_[static_cast<std::size_t>(kButtons[i].tag)] = hosts[i];
    FillRows();
}

CAreaListDlg::~CAreaListDlg()
{
    buttons_.DestroyAll();
}

void CAreaListDlg::SetPlayCaption(const QString& caption)
{
    buttons_.SetCaption(kPlay, caption);
    buttons_.ShowAll();
}

void CAreaListDlg::reject()
{
    // However the list closes, a row it plays stops with it.
    hooks_.stopPlaying();
    QDialog::reject();
}

void CAreaListDlg::Press(Button button)
{
    const int row = SelectedRow();
    const WaveformAreas* areas = pictures_.Areas(list_);
    // SelectedRow gives -1 when nothing is selected. A missing list or a row past its end also
    // counts as invalid, and then delete, select and play do nothing.
    const bool valid = areas != nullptr && row >= 0 && static_cast<std::size_t>(row) < areas->size();
    switch (button) {
    case kClose:
        hooks_.stopPlaying();
        accept();
        break;
    case kDelete:
        if (!valid) return;
        // The row item is removed and freed before the area at the same index goes, so the rows
        // and the areas stay in step.
        delete rows_->takeItem(row);
        pictures_.RemoveAreaAt(list_, row);
        RedrawSlot();
        break;
    case kSelect: {
        if (!valid) return;
        // The area is copied because the removal and recolouring below change the list that
        // `areas` points into.
        const WaveformArea area = (*areas)[static_cast<std::size_t>(row)];
        // Any earlier selection area goes and the current area becomes a done one, before the hook
        // is asked to select the new span.
        pictures_.RemoveAreaByColour(list_, kSelectionColour);
        pictures_.RecolourAreas(list_, kCurrentColour, kDoneColour);
        hooks_.select(area.start, area.end);
        FillRows();
        break;
    }
    case kSetInfo:
        // The checks run in this order: with no row selected, message 1; with another setting
        // dialog open, message 2.
        if (row < 0) {
            ShowMessage(1);
            return;
        }
        if (hooks_.settingDialogOpen()) {
            ShowMessage(2);
            return;
        }
        if (valid) SetInfo(row);
        break;
    case kPlay:
        if (!valid) return;
        hooks_.play((*areas)[static_cast<std::size_t>(row)].start, (*areas)[static_cast<std::size_t>(row)].end);
        break;
    }
}

void CAreaListDlg::SetInfo(int row)
{
    // The name and colour are copied into locals that CAreaSettingDlg edits by reference. They
    // change only when its Update is pressed, so RenameArea gets the old values back when it is
    // closed some other way.
    const WaveformArea area = (*pictures_.Areas(list_))[static_cast<std::size_t>(row)];
    std::string name = area.name;
    std::uint32_t colour = area.colour;
    hooks_.runSettingDialog([&] {
        CAreaSettingDlg setting(this, name, colour);
        setting.exec();
    });
    pictures_.RenameArea(list_, row, name, colour);
    RedrawSlot();
    FillRows();
    // FillRows clears the list, so the edited row is selected again.
    rows_->setCurrentRow(row);
}

void CAreaListDlg::FillRows()
{
    rows_->clear();
    if (const WaveformAreas* areas = pictures_.Areas(list_))
        for (const WaveformArea& area : *areas)
            rows_->addItem(QString::fromStdString(AreaListRow(area, list_, sampleRate_, [](std::string_view state) {
                return QCoreApplication::translate("harkwell::Areas", std::string(state).c_str()).toStdString();
            })));
}

int CAreaListDlg::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = rows_->selectedItems();
    // The first selected item decides the row; -1 when none is selected.
    return selected.isEmpty() ? -1 : rows_->row(selected.front());
}

void CAreaListDlg::RedrawSlot()
{
    pictures_.Redraw(list_);
    pictures_.Show(list_);
}

void CAreaListDlg::ShowMessage(int code)
{
    switch (code) {
    case 1: ShowPlainMessage(messages_, HARKWELL_TEXT("harkwell::Messages", "選択されていません。")); break;
    case 2: ShowPlainMessage(messages_, HARKWELL_TEXT("harkwell::Messages", "他に開いている入力ダイアログがあります。")); break;
    default: ShowPlainMessage(messages_, "CAreaListDlg::ErrorMsg"); break;
    }
}

}  // namespace harkwell
