/*
 * Checks CutOffTexts against a window holding a label, a check box, a combo box, a word-wrapped
 * label and a bitmap button hosted on an off-screen picture. The controls are first placed with
 * room to spare, where nothing may be reported, then shrunk and the button given a longer caption,
 * where each cut text must be named with its control's kind. Hiding a control must then drop its
 * entry.
 */
#include "widgets/ui/CBitmapResources.h"
#include "widgets/ui/CButtonFamily.h"
#include "widgets/ui/COffScreenPicture.h"
#include "widgets/ui/TextFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace harkwell {
namespace {

// One control of each kind, first roomy, then too small for its text.
TEST(TextFit, NamesEachTextItsControlCutsAndNoneThatFits)
{
    QWidget window;
    window.resize(800, 300);
    auto* label = new QLabel(QStringLiteral("Time signature"), &window);
    auto* box = new QCheckBox(QStringLiteral("Count the overtones"), &window);
    auto* list = new QComboBox(&window);
    list->addItems({QStringLiteral("Eighth Note"), QStringLiteral("Quarter Note")});
    auto* wrapped = new QLabel(QStringLiteral("Click the play button to play. Start copying down once the area is "
                                              "determined."),
                               &window);
    wrapped->setWordWrap(true);
    auto* host = new COffScreenPicture(&window);
    CButtonFamily buttons(ButtonFamilyKind::B);
    const auto place = [](QWidget* control, int x, int y, int width, int height) {
        control->setGeometry(x, y, width, height);
    };
    place(label, 10, 10, 200, 22);
    place(box, 10, 40, 300, 26);
    place(list, 10, 70, 200, 26);
    place(wrapped, 10, 100, 300, 60);
    // The caption changed later through SetCaption(1, ...) uses the same 1 passed last here, for
    // the window's one bitmap button.
    ASSERT_TRUE(buttons.CreateFirstButton(nullptr, nullptr, host, {10, 170, 98, 197}, QStringLiteral("Power Spectrum"),
                                          kReleasedButtonBitmap, kPressedButtonBitmap, 1));
    window.show();
    // CutOffTexts is called a second time only to print what it found when the list is not empty.
    EXPECT_TRUE(CutOffTexts(window).isEmpty()) << CutOffTexts(window).join(QLatin1Char('\n')).toStdString();

    // The same controls are shrunk in place while the window keeps its size, so only each
    // control's own room changes.
    place(label, 10, 10, 40, 22);
    place(box, 10, 40, 60, 26);
    place(list, 10, 70, 50, 26);
    place(wrapped, 10, 100, 300, 16);  // one line of three
    // A longer caption makes the button's unchanged rectangle too small for its text.
    buttons.SetCaption(1, QStringLiteral("Power Spectrum of the whole selection"));
    const QStringList cut = CutOffTexts(window);
    EXPECT_EQ(cut.size(), 6) << cut.join(QLatin1Char('\n')).toStdString();  // both list entries
    // Each expected text is searched as a substring of the joined list, so the wrapped label is
    // matched by its opening words alone.
    for (const char* text : {"label 'Time signature'", "button 'Count the overtones'", "list entry 'Eighth Note'",
                             "list entry 'Quarter Note'", "label 'Click the play button",
                             "bitmap button 'Power Spectrum of the whole selection'"})
        EXPECT_TRUE(cut.join(QLatin1Char('\n')).contains(QString::fromUtf8(text))) << text;

    label->hide();  // hidden controls show nothing to cut
    // Dropping the label's one entry leaves five of the six.
    EXPECT_EQ(CutOffTexts(window).size(), 5);
}

}  // namespace
}  // namespace harkwell
