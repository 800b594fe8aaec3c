#include "app/BackgroundTuneLoad.h"

#include "common/DeferredMessageSink.h"

#include <thread>

namespace harkwell {

TuneRead LoadTuneInBackground(const std::string& path, TuneDecoder& decoder, MessageSink& sink, const LoadWait& wait)
{
    DeferredMessageSink held(sink);
    held.SetDeferring(true);
    LoadProgress progress;
    std::optional<WaveData> tune;
    std::thread reader([&] {
        tune = WaveData::LoadMono(path, held, decoder, progress);
        progress.Finish();
    });
    if (wait) wait(progress);
    // The wait may end early (a stop asked); the read ends soon after.
    progress.WaitFinished();
    reader.join();
    held.Flush();
    // A stop that came as the read ended still keeps the tune there was.
    if (progress.StopAsked()) return {std::nullopt, true};
    return {std::move(tune), false};
}

}  // namespace harkwell
