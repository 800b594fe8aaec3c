#pragma once

#include <string_view>

namespace harkwell {

// The two languages of the interface: the program's own texts as they stand
// (Japanese included), and English.
enum class InterfaceLanguage { Original, English };

// The setting in harkwell.ini that chooses the language: "lang=ja" or "lang=en".
inline constexpr std::string_view kLanguageKey = "lang=";

// The command line's choice first ("ja" or "en"), then the setting, then the
// locale: a Japanese locale ("ja_JP.UTF-8", "ja") shows the original texts,
// every other locale English. A setting other than ja or en is passed over.
InterfaceLanguage ChooseInterfaceLanguage(std::string_view option, std::string_view setting,
                                          std::string_view localeName);

}  // namespace harkwell
