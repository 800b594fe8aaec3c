#pragma once

#include "common/MessageSink.h"

#include <optional>
#include <string_view>

namespace harkwell::cli {

// The English of a marked text of the program, by its context and source
// text, as the translation file has it; none for a text without one.
std::optional<std::string_view> EnglishText(std::string_view context, std::string_view source);

// Shows the core's messages in English through another sink: a marked
// message in its English, with its details kept, and any other as it is.
class EnglishMessageSink final : public MessageSink {
public:
    explicit EnglishMessageSink(MessageSink& shown) : shown_(shown) {}
    int Show(std::string_view text, MessageKind kind) override;

private:
    MessageSink& shown_;
};

}  // namespace harkwell::cli
