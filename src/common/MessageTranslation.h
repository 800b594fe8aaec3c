#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace harkwell {

// Gives a message's text in the interface's language. `translate` returns a
// marked text's translation, or the text itself when it has none. A message
// that carries details after its text, as in "TEXT [PATH: cause]", is found
// by its head: the head is translated and the details are kept.
std::string TranslatedMessage(std::string_view text, const std::function<std::string(const std::string&)>& translate);

}  // namespace harkwell
