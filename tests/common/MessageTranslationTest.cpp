/*
 * Checks TranslatedMessage with a lookup that knows two texts and hands back any other text
 * unchanged. The cases cover a known whole text, a known head followed by a bracketed detail, a
 * whole text that is also a known head, unknown text, a detail with no head, and the empty string.
 */
#include "common/MessageTranslation.h"

#include <gtest/gtest.h>

#include <map>

namespace harkwell {
namespace {

TEST(MessageTranslation, TranslatesWholeTextsAndHeadsBeforeTheirDetails)
{
    const std::map<std::string, std::string> english{
        {"ファイルの作成に失敗しました。", "Could not create the file."},
        {"Cant open file! [x]", "Can't open the file! [x]"},
    };
    // Returning the text itself when it is not found means an unknown head passes through
    // untouched, as the fourth case expects.
    const auto translate = [&](const std::string& text) {
        const auto found = english.find(text);
        return found == english.end() ? text : found->second;
    };
    struct Case {
        std::string_view text, shown;
    };
    for (const Case& c : {
             Case{"ファイルの作成に失敗しました。", "Could not create the file."},
             Case{"ファイルの作成に失敗しました。 [/tmp/a: No such file or directory]",
                  "Could not create the file. [/tmp/a: No such file or directory]"},
             Case{"Cant open file! [x]", "Can't open the file! [x]"},  // the whole text wins over its head
             Case{"Not marked at all. [1]", "Not marked at all. [1]"},  // neither known: as it is
             Case{" [only details]", " [only details]"},
             Case{"", ""},
         })
        EXPECT_EQ(TranslatedMessage(c.text, translate), c.shown) << c.text;
}

}  // namespace
}  // namespace harkwell
