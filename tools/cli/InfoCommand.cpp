/*
 * Loads a tune with WaveData::LoadMono and prints its format, header and length fields, then what
 * its source held, as key=value lines; 1 when the load gives nothing.
 */
#include "InfoCommand.h"

#include "audio/WaveData.h"

namespace harkwell::cli {

int RunInfo(const std::string& path, MessageSink& sink, std::FILE* out, TuneDecoder& decoder)
{
    std::optional<WaveData> tune = WaveData::LoadMono(path, sink, decoder);
    if (!tune) return 1;
    const WaveFormat& format = tune->Format();
    // Each field is widened to unsigned so that it matches %u, whatever its own width.
    std::fprintf(out,
                 "channels=%u\nsamplesPerSec=%u\navgBytesPerSec=%u\nblockAlign=%u\nbitsPerSample=%u\n"
                 "fmtSize=%u\ndataSize=%u\nlength=%u\nframes=%u\n",
                 unsigned{format.channels}, unsigned{format.samplesPerSec}, unsigned{format.avgBytesPerSec},
                 unsigned{format.blockAlign}, unsigned{format.bitsPerSample}, unsigned{tune->Header().fmtSize},
                 unsigned{tune->Header().dataSize}, unsigned{tune->Length()}, unsigned{tune->Frames()});
    // What the file itself holds, before the tune was made mono at its rate.
    const TuneSource& source = tune->Source();
    std::fprintf(out, "codec=%s\nsource_channels=%u\nsource_rate=%u\n", source.codec.c_str(), unsigned{source.channels},
                 unsigned{source.sampleRate});
    return 0;
}

}  // namespace harkwell::cli
