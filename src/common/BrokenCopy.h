#pragma once

#include <ctime>
#include <string>

namespace harkwell {

// The name a damaged work file is kept under beside itself:
// PATH.broken-YYYYMMDD-HHMMSS of the local time `when`, "-N" added from the
// second attempt on, for when that name is taken.
std::string BrokenFileName(const std::string& path, std::time_t when, int attempt = 1);

// Keeps a work file that could be read only in part, before the program
// writes over it: a copy beside it named NAME.broken-YYYYMMDD-HHMMSS (local
// time `when`; -2, -3 ... added when that name is taken). The copy's path,
// or an empty text with `failure` saying why ("path: cause").
std::string KeepBrokenCopy(const std::string& path, std::time_t when, std::string& failure);

}  // namespace harkwell
