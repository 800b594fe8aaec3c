#pragma once

#include "app/GuessSettingFile.h"
#include "common/Shell.h"

#include <functional>
#include <string_view>

namespace harkwell {

// The version of the program that the product page greets.
inline constexpr std::string_view kProgramVersion = "1.0";

// Opens the product page through `open` at the first start of each version,
// and only on a desktop with a web browser to show it: a desktop whose HTML
// files open in an editor gets no page. A page shown is kept in the settings,
// so that the next start of the same version opens none. True when it opened.
bool ShowProductPageOnce(GuessSettingFile& settings, Shell& shell, const std::function<bool()>& open);

}  // namespace harkwell
