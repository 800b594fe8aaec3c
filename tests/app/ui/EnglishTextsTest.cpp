// The windows in both languages: their own texts as they stand without a
// translation, and English with the program's English texts installed.
#include "analysis/ui/CAnalyzeSettingDlg.h"
#include "app/ui/CAboutDlg.h"
#include "areas/SeparatorTable.h"
#include "areas/ui/CAreaDlg.h"
#include "areas/ui/CAreaSettingDlg.h"
#include "areas/ui/CInfoDlg.h"

#include "fakes/RecordingMessageSink.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace harkwell {
namespace {

// The texts of the window's labels and boxes, in the order they were made.
QStringList Texts(const QWidget& window)
{
    // The window title comes first, then every label, every check box and every item of every
    // combo box, so a text is found wherever it sits in the window.
    QStringList texts{window.windowTitle()};
    for (const QLabel* label : window.findChildren<QLabel*>()) texts << label->text();
    for (const QCheckBox* box : window.findChildren<QCheckBox*>()) texts << box->text();
    for (const QComboBox* list : window.findChildren<QComboBox*>())
        for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    return texts;
}

// Made afresh in each language: a window takes its texts as it is made.
QStringList WindowTexts()
{
    // These windows are built only to read their texts, so a recording sink, a fresh table and
    // plain local values are enough to construct them.
    testing::RecordingMessageSink messages;
    SeparatorTable table;
    // The info dialog is given separator 0 of a default table at 44100 Hz, so its start and tempo
    // texts come from that table's defaults.
    CInfoDlg info(nullptr, table, 0, 44100, messages, [] {});
    std::int32_t harmonics = 1;
    bool guess = false, moveOn = false;
    CAnalyzeSettingDlg analyzeSetting(nullptr, harmonics, guess, moveOn);
    std::string name = "Bar 1";
    std::uint32_t colour = 0xBFBFFF;
    CAreaSettingDlg areaSetting(nullptr, name, colour);
    CAreaDlg area(nullptr, [] { return true; });
    CAboutDlg about;
    return Texts(info) + Texts(analyzeSetting) + Texts(areaSetting) + Texts(area) + Texts(about);
}

// The same windows are built twice, first with no translator installed and then with the English
// catalogue, because a window picks up its texts only when it is made.
TEST(EnglishTexts, WithoutTheTranslationTheWindowsKeepTheirOwnTextsAndWithItSpeakEnglish)
{
    const QStringList own = WindowTexts();
    // Most of the untranslated texts are Japanese, but a few, such as the note-value item and the
    // area hint, are English already and must come through unchanged.
    for (const char* text : {"拍子", "テンポ", "ＢＰＭ", "基準音価", "長さ", "ミリ秒", "倍音も含めて解析", "名称", "色",
                             "Harkwellのﾊﾞｰｼﾞｮﾝ情報", "Eight Note", "赤", "灰",
                             "Click play button to play.\nStart copying down after area is detemined."})
        EXPECT_TRUE(own.contains(QString::fromUtf8(text))) << text;

    // The catalogue is read from the Qt resource system. If it does not load, the test stops
    // rather than checking untranslated windows against English.
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/i18n/harkwell_en.qm")));
    QApplication::installTranslator(&english);
    const QStringList translated = WindowTexts();
    // The translator is removed straight after the second build, so windows made later in the same
    // process are not translated.
    QApplication::removeTranslator(&english);

    for (const char* text : {"Time", "Tempo", "BPM", "Base note", "Length", "ms", "Count the overtones", "Name",
                             "Colour", "About Harkwell", "Eighth Note", "Red", "Grey",
                             "Click the play button to play.\nStart copying down once the area is determined.",
                             "Start 0:00.0  60 bpm"})
        EXPECT_TRUE(translated.contains(QString::fromUtf8(text))) << text;
    // Every character at U+3000 or above counts as left over. That range covers kana, ideographs
    // and full-width forms, and it also catches the full-width letters and half-width katakana of
    // the untranslated texts.
    for (const QString& text : translated)
        EXPECT_FALSE(std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; }))
            << "no Japanese is left in English: " << text.toStdString();
}

}  // namespace
}  // namespace harkwell
