/*
 * Translates a message whole, or else by its head before the first " [", keeping the details as
 * they are.
 */
#include "common/MessageTranslation.h"

namespace harkwell {

std::string TranslatedMessage(std::string_view text, const std::function<std::string(const std::string&)>& translate)
{
    const std::string whole(text);
    std::string translated = translate(whole);
    if (translated != whole) return translated;
    const std::size_t details = text.find(" [");
    // With no head before " [", the untranslated text comes back as given.
    if (details == std::string_view::npos || details == 0) return whole;
    const std::string head(text.substr(0, details));
    return translate(head) + std::string(text.substr(details));
}

}  // namespace harkwell
