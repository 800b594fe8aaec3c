/*
 * Draws and drives a fixed array of up to 64 bitmap buttons, each painted onto an off-screen host
 * widget. AddButton gives a host press and release callbacks that carry the button's slot index,
 * loads its two looks, and draws and shows it at once. A press or release flips the slot's pressed
 * flag, repaints it, and passes the host's tag to the one handler the family shares.
 * CreateFirstButton must set those handlers before any button can fire. SetCaption and DestroyAll
 * work on the slots below count_ and skip hosts that are gone.
 */
#include "widgets/ui/CButtonFamily.h"

#include "widgets/ui/CBitmapResources.h"

#include <QCoreApplication>
#include <QPainter>

#include <string>

namespace harkwell {

namespace {

// Captions are written from (2, 2) in a box wider than the button, so a long
// caption runs off its right edge instead of wrapping.
const QRect kCaptionBox(QPoint(2, 2), QPoint(209, 27));

}  // namespace

// Tries sizes from 11 pixels down to 9 and stops at the first that fits. If even 9 is too wide,
// the font is left at 9, because the loop sets that size last.
QFont CButtonFamily::CaptionFont(QFont font, const QString& caption, int width)
{
    // A caption wider than its button, as a translation may be, is written smaller rather than cut.
    for (int pixels = kCaptionPixels; pixels >= kSmallestCaptionPixels; --pixels) {
        font.setPixelSize(pixels);
        // The 2 is the caption's left inset in kCaptionBox, so this test matches where Draw
        // actually writes the text.
        if (2 + QFontMetrics(font).horizontalAdvance(caption) <= width) break;
    }
    return font;
}

bool CButtonFamily::CreateFirstButton(Handler onPress, Handler onRelease, COffScreenPicture* host,
                                      const PictureRect& rect, const QString& caption, int releasedBitmap,
                                      int pressedBitmap, int tag)
{
    onPress_ = std::move(onPress);
    onRelease_ = std::move(onRelease);
    // Family A keeps its count, so a new first button lands after the buttons it already has. B, C
    // and D restart at slot 0 and reuse the old slots.
    if (kind_ != ButtonFamilyKind::A) count_ = 0;
    // The handlers are stored before the button is added, so the button can fire its command as
    // soon as it appears.
    return AddButton(host, rect, caption, releasedBitmap, pressedBitmap, tag);
}

std::vector<COffScreenPicture*> CButtonFamily::CreateDialogButtons(QWidget* window,
                                                                  std::span<const DialogButton> buttons,
                                                                  Handler onPress)
{
    std::vector<COffScreenPicture*> hosts;
    for (const DialogButton& button : buttons) {
        // The host is a child of the window, so Qt deletes it with the window. The slot's QPointer
        // then becomes null, and the other methods skip it.
        auto* host = new COffScreenPicture(window);
        // The captions are the command's marked texts, shown in the interface's language.
        const QString caption = QCoreApplication::translate("harkwell::Commands", std::string(button.caption).c_str());
        // A dialog has a few buttons of a family of 64: they always fit.
        if (hosts.empty())
            (void)CreateFirstButton(onPress, nullptr, host, button.place, caption, kReleasedButtonBitmap,
                                    kPressedButtonBitmap, button.tag);
        else
            (void)AddButton(host, button.place, caption, kReleasedButtonBitmap, kPressedButtonBitmap, button.tag);
        hosts.push_back(host);
    }
    return hosts;
}

bool CButtonFamily::AddButton(COffScreenPicture* host, const PictureRect& rect, const QString& caption,
                              int releasedBitmap, int pressedBitmap, int tag)
{
    // A full family or a null host is refused before anything is touched, so count_ and the slots
    // stay as they were.
    if (count_ >= kCapacity || host == nullptr) return false;
    // The index is captured by value, so each host's callbacks reach their own slot even after
    // count_ has moved on.
    const int index = count_;
    host->CreateOffScreen(rect, {[this, index](int, int, int) { OnPress(index); },
                                 [this, index](int, int, int) { OnRelease(index); }, nullptr, nullptr});
    host->SetTag(tag);
    Button& button = buttons_[static_cast<std::size_t>(index)];
    // The whole slot is assigned, so a reused slot keeps nothing of its earlier button, including
    // a pressed flag.
    button = {host, LoadBitmapResource(releasedBitmap), LoadBitmapResource(pressedBitmap), caption, false};
    // The button speaks its caption; the check of cut-off texts reads it there too.
    host->setAccessibleName(caption);
    // Shown at once too, so a new button never appears blank before its owner repaints.
    Draw(index);
    Show(index);
    // count_ rises only after drawing, so Draw and Show work on the slot that was just filled.
    ++count_;
    return true;
}

void CButtonFamily::SetCaption(int tag, const QString& caption)
{
    for (int index = 0; index < count_; ++index) {
        Button& button = buttons_[static_cast<std::size_t>(index)];
        // Only the first live button with the tag is changed. A host that is gone is passed over.
        if (button.host && button.host->Tag() == tag) {
            button.caption = caption;
            button.host->setAccessibleName(caption);
            Draw(index);
            return;
        }
    }
}

void CButtonFamily::DrawAll()
{
    for (int index = 0; index < count_; ++index) Draw(index);
}

void CButtonFamily::ShowAll()
{
    for (int index = 0; index < count_; ++index) Show(index);
}

void CButtonFamily::DestroyAll()
{
    for (int index = 0; index < count_; ++index) {
        Button& button = buttons_[static_cast<std::size_t>(index)];
        if (button.host) {
            button.host->ReleaseOffScreen();
            // Clearing the callbacks means a late event on the host no longer calls OnPress or
            // OnRelease here. count_ itself is left as it is.
            button.host->SetCallbacks({});
        }
        button.releasedLook = QImage();
        button.pressedLook = QImage();
        if (kind_ != ButtonFamilyKind::D) button.caption.clear();
    }
}

QColor CButtonFamily::CaptionColour(bool down) const
{
    // The constants are 0x00BBGGRR values and are turned into a QColor here.
    if (!down) return ColourFromBgr(kCaptionReleased);
    return ColourFromBgr(kind_ == ButtonFamilyKind::D ? kCaptionPressedFamilyD : kCaptionPressed);
}

void CButtonFamily::Draw(int index)
{
    Button& button = buttons_[static_cast<std::size_t>(index)];
    // A host with no surface, before CreateOffScreen or after ReleaseOffScreen, is not painted.
    if (!button.host || button.host->Surface().isNull()) return;
    QImage& surface = button.host->Surface();
    QPainter painter(&surface);
    // White goes down first, so a null look or a look with transparent parts shows nothing of the
    // previous frame.
    painter.fillRect(surface.rect(), Qt::white);
    const QImage& look = button.pressed ? button.pressedLook : button.releasedLook;
    if (!look.isNull()) painter.drawImage(surface.rect(), look);
    // The font is fitted again on every draw, so a longer caption set by SetCaption is shrunk as
    // well.
    painter.setFont(CaptionFont(button.host->font(), button.caption, button.host->width()));
    painter.setPen(CaptionColour(button.pressed));
    painter.drawText(kCaptionBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, button.caption);
}

void CButtonFamily::Show(int index)
{
    Button& button = buttons_[static_cast<std::size_t>(index)];
    if (button.host) button.host->ShowOffScreen();
}

void CButtonFamily::OnPress(int index)
{
    Button& button = buttons_[static_cast<std::size_t>(index)];
    // A host tagged -1 ignores presses: it is not redrawn and the handler is not called.
    if (!button.host || button.host->Tag() == -1) return;
    const auto tag = static_cast<std::uint32_t>(button.host->Tag());
    button.pressed = true;
    Draw(index);
    Show(index);
    // The handler runs after the pressed look is shown, so a command fires on the way down and not
    // on release.
    if (onPress_) onPress_(tag);
}

void CButtonFamily::OnRelease(int index)
{
    Button& button = buttons_[static_cast<std::size_t>(index)];
    if (!button.host) return;
    const auto tag = static_cast<std::uint32_t>(button.host->Tag());
    button.pressed = false;
    Draw(index);
    Show(index);
    // Buttons made by CreateDialogButtons have no release handler, so their release only repaints
    // the released look.
    if (onRelease_) onRelease_(tag);
}

}  // namespace harkwell
