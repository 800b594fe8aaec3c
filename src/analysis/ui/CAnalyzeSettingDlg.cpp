/*
 * Builds the Analyze Setting dialog over three settings that the caller owns by reference. The
 * boxes start from those settings, and only the Close button's handler writes them back. Closing
 * the window any other way leaves all three as they were.
 */
#include "analysis/ui/CAnalyzeSettingDlg.h"

#include "widgets/ui/COffScreenPicture.h"

#include <QCheckBox>

#include <algorithm>

namespace harkwell {

CAnalyzeSettingDlg::CAnalyzeSettingDlg(QWidget* parent, std::int32_t& includeHarmonics, bool& noteGuess, bool& moveOn)
    : QDialog(parent), includeHarmonics_(includeHarmonics), noteGuess_(noteGuess), moveOn_(moveOn),
      box_(new QCheckBox(tr("倍音も含めて解析"), this)),
      guessBox_(new QCheckBox(tr("Guess the notes that sound"), this)),
      moveOnBox_(new QCheckBox(tr("Move on after each note"), this)), closeHost_(new COffScreenPicture(this))
{
    setWindowTitle(tr("Analyze Setting"));
    // Two boxes stand above "  Close", which keeps its place, and the third beside it, whole.
    constexpr int kMoveOnLeft = kClosePlace.right + 12;
    // The move-on box is as wide as its text needs. The dialog is at least 220 wide, or wider to
    // hold that box right of Close plus a 10-pixel margin: with Close ending at 98 the box starts
    // at 110, so a hint of 150 gives max(220, 270) = 270.
    const int moveOnWidth = moveOnBox_->sizeHint().width();
    setFixedSize(std::max(220, kMoveOnLeft + moveOnWidth + 10), 90);
    box_->setGeometry(10, 4, 200, 22);
    // Harmonics is kept as an integer: the box is checked only for exactly 1, and any other value
    // shows unchecked and comes back as 0.
    box_->setChecked(includeHarmonics_ == 1);
    guessBox_->setGeometry(10, 26, 200, 22);
    guessBox_->setChecked(noteGuess_);
    moveOnBox_->setGeometry(kMoveOnLeft, kClosePlace.top + 2, moveOnWidth, 22);
    moveOnBox_->setChecked(moveOn_);
    buttons_.CreateFirstButton([this](std::uint32_t) { Close(); }, nullptr, closeHost_, kClosePlace,
                               tr("  Close"), kReleasedButtonBitmap, kPressedButtonBitmap, 0);
}

void CAnalyzeSettingDlg::Close()
{
    // Harmonics is written as 1 or 0, the two values the box is read against when the dialog
    // opens.
    includeHarmonics_ = box_->isChecked() ? 1 : 0;
    noteGuess_ = guessBox_->isChecked();
    moveOn_ = moveOnBox_->isChecked();
    accept();
}

}  // namespace harkwell
