#pragma once

#include "audio/LoadProgress.h"
#include "audio/TuneDecoder.h"
#include "audio/WaveData.h"
#include "common/MessageSink.h"

#include <functional>
#include <optional>
#include <string>

namespace harkwell {

// A tune as a read left it: nothing when the reader refused the file (it has
// said why) or when the user stopped the read.
struct TuneRead {
    std::optional<WaveData> tune;
    bool stopped = false;
};

// Keeps the interface going until `progress` has finished; it may ask the
// load to stop. It runs on the calling thread while the load runs on its own.
using LoadWait = std::function<void(LoadProgress& progress)>;

// Reads a tune as WaveData::LoadMono does, on a thread of its own, while
// `wait` keeps the interface going. What the read has to say reaches `sink`
// from the calling thread once the read has ended, as a message box may
// only be shown there.
TuneRead LoadTuneInBackground(const std::string& path, TuneDecoder& decoder, MessageSink& sink, const LoadWait& wait);

}  // namespace harkwell
