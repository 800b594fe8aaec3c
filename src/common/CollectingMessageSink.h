#pragma once

#include "common/MessageSink.h"

#include <string>
#include <vector>

namespace harkwell {

// Keeps the texts shown to it, for a caller that tells them together later
// (in one question, say) instead of one box each.
class CollectingMessageSink final : public MessageSink {
public:
    int Show(std::string_view text, MessageKind) override
    {
        texts.emplace_back(text);
        return kMessageOk;
    }

    std::vector<std::string> texts;
};

}  // namespace harkwell
