// harkwell-backends.so: the backends of harkwell-cli that stand on the large
// libraries, loaded by the program when a command first needs one.
#include "SyncCheckCommand.h"

#include "audio/AudioFileDecoder.h"
#include "platform/RubberBandTimeStretcher.h"
#include "platform/module/BackendEntries.h"

namespace {

std::unique_ptr<harkwell::TuneDecoder> MakeDecoder()
{
    return std::make_unique<harkwell::AudioFileDecoder>();
}

constexpr harkwell::BackendEntries kEntries{harkwell::kBackendsInterface, sizeof(harkwell::BackendEntries),
                                            HARKWELL_VERSION,           &MakeDecoder,
                                            &harkwell::MakeFineStretcher, &harkwell::cli::RunSyncCheck};

}  // namespace

// The module's one exported symbol; everything else in it stays inside.
extern "C" __attribute__((visibility("default"))) const harkwell::BackendEntries* harkwell_backends()
{
    return &kEntries;
}
