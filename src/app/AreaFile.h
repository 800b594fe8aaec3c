#pragma once

#include "audio/WaveformAreas.h"
#include "common/MessageSink.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace harkwell {

// The three area lists: the tune's, the area panel's and the analyze dialog's.
inline constexpr std::size_t kAreaListCount = 3;
using AreaLists = std::array<WaveformAreas, kAreaListCount>;

// line.dat: for each list its count, then 44-byte records of start, end,
// colour and a 32-byte Shift-JIS name, all little-endian.
std::vector<std::uint8_t> SerializeAreaLists(const std::array<const WaveformAreas*, kAreaListCount>& lists);

// Reads what the bytes hold; reading stops where they end. Negative counts
// read as 0, areas past a list's capacity and areas that end before they
// start are dropped. True when everything was taken as it stood and no byte
// was left over.
[[nodiscard]] bool ParseAreaLists(std::span<const std::uint8_t> bytes, AreaLists& lists);

// How much of a work file could be read.
enum class ReadExtent {
    Missing,     // no file: nothing to keep
    Whole,       // everything was taken as it stood
    InPart,      // values dropped, counts cut, bytes left over or too many bytes
    Unreadable,  // something is there that cannot be read: it must not be written over
};

struct AreaFileRead {
    AreaLists lists;
    ReadExtent read = ReadExtent::Missing;
    std::string cause;  // why it is unreadable, as "path: cause"
};

// Reads line.dat: what it holds, and how much of it could be taken. Nothing
// is shown for a file that cannot be read; the caller says it.
AreaFileRead ReadAreaFile(MessageSink& sink, const std::string& path);

// Reads line.dat when it can be opened; the lists stay empty otherwise.
AreaLists LoadAreaFile(MessageSink& sink, const std::string& path);

// Areas in the three lists together.
std::size_t AreaCount(const AreaLists& lists);
// Writes line.dat whole; false after a message.
[[nodiscard]] bool SaveAreaFile(MessageSink& sink, const std::string& path,
                  const std::array<const WaveformAreas*, kAreaListCount>& lists);

}  // namespace harkwell
