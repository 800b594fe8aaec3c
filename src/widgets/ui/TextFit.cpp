/*
 * Reports the texts of a window's visible descendants that do not fit the space their widget gives
 * them. Each widget type is sent to its own checker, which measures the size the text needs with
 * the widget's font metrics or size hints. The checker compares that with the space available and
 * adds one description per overflow to the shared list. Bitmap buttons are found through the
 * accessible name that CButtonFamily sets to their caption.
 */
#include "widgets/ui/TextFit.h"

#include "widgets/ui/CButtonFamily.h"
#include "widgets/ui/COffScreenPicture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyleOptionComboBox>

namespace harkwell {

namespace {

// For example, Describe("button", "OK", QSize(60, 24), QSize(50, 24)) gives "button 'OK' needs
// 60x24, has 50x24". The two string args fill %1 and %2, and the int args fill %3 to %6 in order.
QString Describe(const char* kind, const QString& text, QSize needs, QSize has)
{
    return QStringLiteral("%1 '%2' needs %3x%4, has %5x%6")
        .arg(QString::fromUtf8(kind), text)
        .arg(needs.width())
        .arg(needs.height())
        .arg(has.width())
        .arg(has.height());
}

// A text fits only if both its width and its height fit.
bool Fits(QSize needs, QSize has)
{
    return needs.width() <= has.width() && needs.height() <= has.height();
}

void CheckLabel(const QLabel& label, QStringList& cut)
{
    const QString text = label.text();
    // Rich text is skipped because plain font metrics would measure the markup as though it were
    // text.
    if (text.isEmpty() || label.textFormat() == Qt::RichText || Qt::mightBeRichText(text)) return;
    // The label's margin is taken off every side of the contents rectangle.
    const QRect box = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    const int flags = static_cast<int>(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    // Measured within the box and with the label's flags, a wrapped text grows in height. This is
    // why the height is compared too.
    const QSize needs = label.fontMetrics().boundingRect(box, flags, text).size();
    if (!Fits(needs, box.size())) cut << Describe("label", text, needs, box.size());
}

void CheckButton(const QAbstractButton& button, QStringList& cut)
{
    if (button.text().isEmpty()) return;
    // The size hint holds the caption, its indicator or frame, and the style's margins.
    const QSize needs = button.sizeHint();
    // Only the width is compared, so a button that is too short is not reported.
    if (needs.width() > button.width()) cut << Describe("button", button.text(), needs, button.size());
}

void CheckComboBox(const QComboBox& list, QStringList& cut)
{
    // An entry is written in the box's edit field, which the style places within the frame and the arrow.
    QStyleOptionComboBox option;
    option.initFrom(&list);
    option.editable = list.isEditable();
    // The edit field leaves out the frame and the arrow, so an entry is measured against the space
    // it really has.
    const QRect field =
        list.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &list);
    for (int i = 0; i < list.count(); ++i) {
        const QString text = list.itemText(i);
        // Each entry needs its horizontal advance and one line of the box's font.
        const QSize needs(list.fontMetrics().horizontalAdvance(text), list.fontMetrics().height());
        if (!Fits(needs, field.size())) cut << Describe("list entry", text, needs, field.size());
    }
}

void CheckGroupBox(const QGroupBox& group, QStringList& cut)
{
    if (group.title().isEmpty()) return;
    // The minimum size hint includes the title, so a title wider than the group is reported.
    const QSize needs = group.minimumSizeHint();
    if (needs.width() > group.width()) cut << Describe("group", group.title(), needs, group.size());
}

// A bitmap button names its caption as its accessible name.
void CheckBitmapButton(const COffScreenPicture& host, QStringList& cut)
{
    const QString caption = host.accessibleName();
    if (caption.isEmpty()) return;
    const QFontMetrics metrics(CButtonFamily::CaptionFont(host.font(), caption, host.width()));
    // This uses the font that Draw uses and the same 2-pixel inset. A caption that shrinks enough
    // to fit is not reported; only one that is still too wide at 9 pixels is.
    const QSize needs(2 + metrics.horizontalAdvance(caption), metrics.height());
    if (!Fits(needs, host.size())) cut << Describe("bitmap button", caption, needs, host.size());
}

}  // namespace

QStringList CutOffTexts(const QWidget& window)
{
    QStringList cut;
    // findChildren searches the whole tree, not just the direct children.
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        // Visibility is judged relative to the window, so the check also works before the window
        // is shown.
        if (!child->isVisibleTo(&window)) continue;
        // The first cast that matches wins. QAbstractButton covers check boxes and radio buttons
        // as well.
        if (const auto* label = qobject_cast<const QLabel*>(child)) CheckLabel(*label, cut);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(child)) CheckButton(*button, cut);
        else if (const auto* list = qobject_cast<const QComboBox*>(child)) CheckComboBox(*list, cut);
        else if (const auto* group = qobject_cast<const QGroupBox*>(child)) CheckGroupBox(*group, cut);
        else if (const auto* host = qobject_cast<const COffScreenPicture*>(child)) CheckBitmapButton(*host, cut);
    }
    return cut;
}

}  // namespace harkwell
