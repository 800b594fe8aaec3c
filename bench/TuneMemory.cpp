// harkwell_tune_memory [wav|mp3]... [MINUTES...]: the peak memory of a loaded tune.
//
// For each length (60 and 180 minutes unless told) and each kind (both unless
// told) it writes a tune beside the system's temporary files: a stereo 16-bit
// WAV at 44100 Hz, or music-like stereo at 44100 Hz as a 192 kb/s MP3. It then
// loads it as the main window does (read or decoded, mixed to mono, then shown
// whole in the tune's 880 × 80 picture) and prints the peak of the resident set
// that the load added against the tune's mono 16-bit samples: the ratio, and
// the excess over the samples in MB. The peak should stay within 1.2 times the
// samples plus a few MB. Then it changes the loaded tune's speed to 0.5 with
// the pitch kept, as `harkwell-cli stretch IN 0.5 OUT` does, and prints the
// peak of the resident set from before the load on (the tune read, the
// splicer's blocks, the result) against the result's size. The file is
// removed afterwards.
#include "audio/WaveData.h"
#include "audio/WaveFileWriter.h"
#include "audio/ui/CWavePicture.h"
#include "common/StderrMessageSink.h"
#include "BenchSupport.h"
#include "widgets/ui/COffScreenPicture.h"

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace harkwell;

using bench::ResetPeakResidentSet;
using bench::StatusKilobytes;

enum class TuneKind { Wav, Mp3 };

const char* Extension(TuneKind kind) { return kind == TuneKind::Wav ? "wav" : "mp3"; }

bool WriteTune(TuneKind kind, const std::string& path, std::uint32_t seconds, MessageSink& sink)
{
    return kind == TuneKind::Wav ? bench::WriteStereoTune(path, seconds, sink) : bench::WriteMusicMp3(path, seconds);
}

int Measure(TuneKind kind, std::uint32_t minutes)
{
    StderrMessageSink sink;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("harkwell-memory-" + std::to_string(minutes) + "min." + Extension(kind)))
                                 .string();
    if (!WriteTune(kind, path, minutes * 60, sink)) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        std::filesystem::remove(path);
        return 1;
    }
    // The picture reads the tune's samples in place: the tune outlives it.
    std::optional<WaveData> tune;
    QWidget parent;
    auto* window = new COffScreenPicture(&parent);
    CWavePicture picture(sink, window, PictureRect{10, 70, 890, 150}, nullptr, nullptr);

    const long baseKb = StatusKilobytes("VmRSS:");
    ResetPeakResidentSet();
    tune = WaveData::LoadMono(path, sink);
    if (!tune) {
        std::filesystem::remove(path);
        return 1;
    }
    const double loadedPeak = double(StatusKilobytes("VmHWM:") - baseKb) * 1024.0;
    picture.SetSamples(0, tune->Samples().data(), tune->Frames(), tune->Format().channels, tune->Format().bitsPerSample);
    picture.Show(0);
    const double peak = double(StatusKilobytes("VmHWM:") - baseKb) * 1024.0;
    const double held = double(StatusKilobytes("VmRSS:") - baseKb) * 1024.0;
    const double mono = double(tune->Length());
    std::printf("%s %4u min: file %7.1f MB, mono samples %7.1f MB, peak added %7.1f MB (%.3f x, %+6.1f MB over the "
                "samples; %+6.1f MB at the end of the load), held %7.1f MB (%.3f x)\n",
                Extension(kind), minutes, double(std::filesystem::file_size(path)) / 1e6, mono / 1e6, peak / 1e6,
                peak / mono, (peak - mono) / 1e6, (loadedPeak - mono) / 1e6, held / 1e6, held / mono);
    std::fflush(stdout);

    // The speed change replaces the samples the picture reads.
    picture.SetSamples(0, nullptr, 0, 1, 16);
    ResetPeakResidentSet();
    if (!tune->ChangeSpeed(0.5, 8, sink)) {
        std::filesystem::remove(path);
        return 1;
    }
    const double stretchPeak = double(StatusKilobytes("VmHWM:") - baseKb) * 1024.0;
    const double output = double(tune->Length());
    std::printf("%s %4u min: stretched to 0.5, output %7.1f MB, peak from before the load %7.1f MB (%.3f x the output)\n",
                Extension(kind), minutes, output / 1e6, stretchPeak / 1e6, stretchPeak / output);
    std::fflush(stdout);
    std::filesystem::remove(path);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    std::vector<std::uint32_t> lengths;
    std::vector<TuneKind> kinds;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "wav") {
            kinds.push_back(TuneKind::Wav);
        } else if (argument == "mp3") {
            kinds.push_back(TuneKind::Mp3);
        } else {
            lengths.push_back(static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 10)));
        }
    }
    if (lengths.empty()) lengths = {60, 180};
    if (kinds.empty()) kinds = {TuneKind::Wav, TuneKind::Mp3};
    int status = 0;
    for (const TuneKind kind : kinds)
        for (const std::uint32_t minutes : lengths)
            if (minutes > 0 && Measure(kind, minutes) != 0) status = 1;
    return status;
}
