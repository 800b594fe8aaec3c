#pragma once

#include "common/MessageSink.h"

#include <ctime>
#include <string>

namespace harkwell {

// A work file that is there but cannot be read: the user is told its path and
// the cause, and that it will be left as it is. `detail` is "path: cause".
void ReportUnreadableWorkFile(MessageSink& sink, const std::string& detail);

// A work file that could be read only in part: a copy of it is kept beside it
// (see KeepBrokenCopy) before the program writes over it, and the user is told
// once what was kept and where the copy is. False when no copy could be made
// (the user is told so): the file must then be left as it is.
[[nodiscard]] bool KeepWorkFileReadInPart(MessageSink& sink, const std::string& path, const std::string& kept,
                                          std::time_t when);

}  // namespace harkwell
