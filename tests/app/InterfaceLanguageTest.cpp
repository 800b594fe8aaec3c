/*
 * Checks that the option, then the setting, then the locale choose the interface language, each
 * one only when it names a language that is known.
 */
#include "app/InterfaceLanguage.h"

#include <gtest/gtest.h>

namespace harkwell {
namespace {

TEST(InterfaceLanguage, TheOptionThenTheSettingThenTheLocaleChoose)
{
    struct Case {
        const char* option;
        const char* setting;
        const char* locale;
        InterfaceLanguage language;
    };
    constexpr auto kOriginal = InterfaceLanguage::Original;
    constexpr auto kEnglish = InterfaceLanguage::English;
    // A setting such as fr names no known language and gives way to the locale. ja and ja_JP
    // choose Original but jam does not, so the locale must match as a whole language.
    const Case cases[] = {
        {"", "", "ja_JP.UTF-8", kOriginal}, {"", "", "ja", kOriginal},       {"", "", "en_GB.UTF-8", kEnglish},
        {"", "", "C", kEnglish},            {"", "", "", kEnglish},          {"", "", "jam", kEnglish},
        {"", "ja", "de_DE", kOriginal},     {"", "en", "ja_JP", kEnglish},   {"", "fr", "ja_JP", kOriginal},
        {"en", "ja", "ja_JP", kEnglish},    {"ja", "en", "en_US", kOriginal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseInterfaceLanguage(c.option, c.setting, c.locale), c.language)
            << c.option << " / " << c.setting << " / " << c.locale;
}

}  // namespace
}  // namespace harkwell
