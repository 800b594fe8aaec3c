/*
 * A fixed-size dialog that shows a picture host and one line of guidance, and passes each press or
 * release on its picture on to the shared selection helpers. Presses and releases act on the
 * dialog's stretch selection in slot kPictureSlot of `pictures_`, and only while `pictures_` is
 * set.
 */
#include "areas/ui/CAreaDlg.h"

#include "areas/ui/CSelectionMarking.h"
#include "audio/ui/CWavePicture.h"
#include "widgets/ui/COffScreenPicture.h"

#include <QLabel>

namespace harkwell {

// `tuneLoaded` is stored and called at each press and release, so the selection helpers see
// whether a tune is loaded at that moment.
CAreaDlg::CAreaDlg(QWidget* parent, std::function<bool()> tuneLoaded)
    : QDialog(parent), tuneLoaded_(std::move(tuneLoaded)), pictureHost_(new COffScreenPicture(this)),
      guidance_(new QLabel(this))
{
    setWindowTitle(tr("Area"));
    setFixedSize(900, 240);
    guidance_->setGeometry(10, 128, 880, 64);
    guidance_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Set once: it describes the panel, not what plays.
    guidance_->setText(tr("Click play button to play.\nStart copying down after area is detemined."));
}

// Each call makes a new host with the dialog as its Qt parent, so it is deleted along with the
// dialog.
COffScreenPicture* CAreaDlg::NewButtonHost()
{
    return new COffScreenPicture(this);
}

// Does nothing while `pictures_` is null.
void CAreaDlg::OnPicturePress(std::uint32_t frame)
{
    if (pictures_ != nullptr) PressSelection(*pictures_, kPictureSlot, stretch_.selection, tuneLoaded_(), frame);
}

void CAreaDlg::OnPictureRelease(std::uint32_t frame)
{
    if (pictures_ != nullptr) ReleaseSelection(*pictures_, kPictureSlot, stretch_.selection, tuneLoaded_(), frame);
}

QString CAreaDlg::GuidanceText() const
{
    return guidance_->text();
}

}  // namespace harkwell
