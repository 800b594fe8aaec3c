/*
 * Looks up the English of the program's marked texts in a table built into the binary, and uses it
 * in a sink that rewrites each message before passing it on.
 */
#include "EnglishMessages.h"

#include "common/MessageTranslation.h"

#include <algorithm>
#include <array>
#include <string>

namespace harkwell::cli {

namespace {

struct EnglishRow {
    std::string_view context, source, english;
};

// Made at build time from the translation file.
constexpr EnglishRow kEnglishRows[] = {
#include "EnglishTexts.inc"
};

}  // namespace

std::optional<std::string_view> EnglishText(std::string_view context, std::string_view source)
{
    // A linear search over the whole table, where the first row matching both context and source
    // wins.
    const auto found = std::find_if(std::begin(kEnglishRows), std::end(kEnglishRows), [&](const EnglishRow& row) {
        return row.context == context && row.source == source;
    });
    if (found == std::end(kEnglishRows)) return std::nullopt;
    return found->english;
}

int EnglishMessageSink::Show(std::string_view text, MessageKind kind)
{
    const std::string english = TranslatedMessage(text, [](const std::string& marked) {
        // A marked text missing from the table keeps its original wording.
        return std::string(EnglishText("harkwell::Messages", marked).value_or(marked));
    });
    return shown_.Show(english, kind);
}

}  // namespace harkwell::cli
