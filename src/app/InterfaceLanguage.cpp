/*
 * Picks the interface language from the command-line option first, then the harkwell.ini setting,
 * then the locale name.
 */
#include "app/InterfaceLanguage.h"

namespace harkwell {

InterfaceLanguage ChooseInterfaceLanguage(std::string_view option, std::string_view setting,
                                          std::string_view localeName)
{
    for (const std::string_view chosen : {option, setting}) {
        if (chosen == "ja") return InterfaceLanguage::Original;
        if (chosen == "en") return InterfaceLanguage::English;
    }
    // The locale must be exactly "ja" or begin with "ja" followed by '_', '.' or '-', so
    // "ja_JP.UTF-8" counts but "jav" does not.
    const bool japanese = localeName.substr(0, 2) == "ja" && (localeName.size() == 2 || localeName[2] == '_' ||
                                                               localeName[2] == '.' || localeName[2] == '-');
    return japanese ? InterfaceLanguage::Original : InterfaceLanguage::English;
}

}  // namespace harkwell
