/*
 * Shows a read-only list: the guess lines first, then the lines FrequencyListLines makes from the
 * note strengths, with one Close button that accepts the dialog.
 */
#include "analysis/ui/CFrequencyListDlg.h"

#include "widgets/ui/COffScreenPicture.h"

#include <QFontDatabase>
#include <QListWidget>

namespace harkwell {

CFrequencyListDlg::CFrequencyListDlg(QWidget* parent, const NoteStrengths& strengths,
                                     const std::vector<std::string>& guessLines)
    : QDialog(parent), strengths_(strengths), list_(new QListWidget(this)), closeHost_(new COffScreenPicture(this))
{
    setWindowTitle(tr("Frequency List"));
    setFixedSize(330, 390);
    list_->setGeometry(10, 10, 310, 330);
    // Sorting stays off, so the guess lines stay ahead of the frequency lines in the order they
    // were added.
    list_->setSortingEnabled(false);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The columns of the lines line up only in a fixed-width face.
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // With no guess lines the list holds only the frequency lines.
    for (const std::string& line : guessLines) list_->addItem(QString::fromStdString(line));
    for (const std::string& line : FrequencyListLines(strengths_)) list_->addItem(QString::fromStdString(line));

    // Close only accepts: this dialog has no setting to write back.
    buttons_.CreateFirstButton([this](std::uint32_t) { accept(); }, nullptr, closeHost_, kClosePlace,
                               tr("  Close"), kReleasedButtonBitmap, kPressedButtonBitmap, 0);
}

}  // namespace harkwell
