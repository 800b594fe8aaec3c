/*
 * Lists every separator of a SeparatorTable, one row each, and edits the table through buttons
 * that use the panel's selection. The buttons add a separator at the selection start, set the base
 * length to the selection's width, delete a separator, or open CInfoDlg for the chosen one. After
 * each change the bar lines are redrawn through `hooks_.drawSeparators`, and the rows are rebuilt
 * with the separator that governs the selection start as the current row.
 */
#include "areas/ui/CBarDlg.h"

#include "areas/SeparatorListing.h"
#include "areas/ui/CInfoDlg.h"
#include "areas/ui/SeparatorRowText.h"
#include "common/ErrorReport.h"
#include "common/TextMarks.h"

#include <QListWidget>

#include <algorithm>

namespace harkwell {

namespace {

constexpr std::array<DialogButton, 5> kButtons{{
    {CBarDlg::kClose, HARKWELL_TEXT("harkwell::Commands", "  Close"), {110, 200, 198, 227}},
    {CBarDlg::kAddSeparator, HARKWELL_TEXT("harkwell::Commands", "Add Separator"), {10, 10, 98, 37}},
    {CBarDlg::kBaseWidth, HARKWELL_TEXT("harkwell::Commands", "Base Width"), {110, 10, 198, 37}},
    {CBarDlg::kSetInfo, HARKWELL_TEXT("harkwell::Commands", " Set Info"), {10, 200, 98, 227}},
    {CBarDlg::kDelSeparator, HARKWELL_TEXT("harkwell::Commands", "Del Separator"), {10, 40, 98, 67}},
}};

constexpr std::string_view kTooNarrow = HARKWELL_TEXT("harkwell::Messages", "指定されている範囲が無い、あるいは、狭すぎます。");

}  // namespace

CBarDlg::CBarDlg(QWidget* parent, SeparatorTable& table, std::uint32_t sampleRate, const PanelStretch& panel,
                 MessageSink& messages, Hooks hooks)
    : QDialog(parent), table_(table), sampleRate_(sampleRate == 0 ? 44100 : sampleRate), panel_(panel),
      messages_(messages), hooks_(std::move(hooks)), rows_(new QListWidget(this))
{
    setWindowTitle(tr("Separator Information"));
    setFixedSize(330, 240);
    rows_->setGeometry(110, 45, 210, 145);
    rows_->setSortingEnabled(false);
    const auto hosts =
        buttons_.CreateDialogButtons(this, kButtons, [this](std::uint32_t tag) { Press(static_cast<Button>(tag)); });
    for (std::size_t i = 0; i < kButtons.size(); ++i) hosts_[static_cast<std::size_t>(kButtons[i].tag)] = hosts[i];
    FillRows();
}

CBarDlg::~CBarDlg()
{
    buttons_.DestroyAll();
}

std::int32_t CBarDlg::SelectionPosition() const
{
    // The selection start is relative to the panel's dataStart. The sum is taken in 64 bits and
    // capped at INT32_MAX, because table positions are 32-bit.
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(std::uint64_t{panel_.dataStart} + panel_.selection.start, INT32_MAX));
}

void CBarDlg::Press(Button button)
{
    // currentRow is -1 with no row current; the clamp turns that into separator 0.
    const int row = std::clamp(rows_->currentRow(), 0, table_.separatorCount - 1);
    switch (button) {
    case kClose: accept(); return;
    case kAddSeparator: table_.InsertSeparator(SelectionPosition()); break;
    case kBaseWidth: {
        // The width is the selection's length in frames, capped to fit the table. SetBaseLength
        // refuses anything under kMinBaseLength, an empty selection included, and then the message
        // is shown.
        const auto width = static_cast<std::int32_t>(
            std::min<std::uint32_t>(panel_.selection.end - panel_.selection.start, INT32_MAX));
        if (!table_.SetBaseLength(row, width)) ShowPlainMessage(messages_, kTooNarrow);
        break;
    }
    case kSetInfo:
        hooks_.runInfoDialog([&] {
            CInfoDlg info(this, table_, row, sampleRate_, messages_, hooks_.drawSeparators);
            info.exec();
        });
        // Returns without the redraw below, because CInfoDlg draws the separators itself after
        // each change it makes.
        FillRows();
        return;
    case kDelSeparator:
        // Separator 0 is refused here with its own message before DeleteSeparator is reached.
        if (row == 0) {
            ShowPlainMessage(messages_, "Can not delete the first separator.");
            return;
        }
        (void)table_.DeleteSeparator(row);  // any row but the first is in use
        break;
    }
    hooks_.drawSeparators();
    FillRows();
}

void CBarDlg::FillRows()
{
    rows_->clear();
    for (int i = 0; i < table_.separatorCount; ++i) rows_->addItem(SeparatorRowText(table_, i, sampleRate_));
    // The current row becomes the separator that governs the selection start, not the row that was
    // current before the rebuild.
    rows_->setCurrentRow(table_.SeparatorAt(SelectionPosition()));
}

}  // namespace harkwell
