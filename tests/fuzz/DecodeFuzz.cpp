// Any sound file as a tune is loaded: the choice of reader, and for every
// file that the WAV reader does not take the decoding through FFmpeg's
// libraries (stream choice, channel layouts, a stream that changes its rate
// or layout midway, a cut-off end, the refused playlists) mixed to mono.
//
// Input: 2 bytes of parameters, then the file.
//   byte 0: the name the file is opened under; its extension steers the
//           libraries' guess of the format (a bare descriptor has none)
//   byte 1: bit 0 also decodes the file with the decoder directly: a file
//           that the WAV reader takes then goes through the libraries too,
//           and any other file is decoded twice, which must give the same
//           frames.
#include "FuzzCheck.h"

#include "audio/AudioFileDecoder.h"
#include "audio/TuneFileKind.h"
#include "audio/WaveData.h"

#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace harkwell::fuzz {
namespace {

constexpr std::size_t kParameterBytes = 2;
constexpr std::uint8_t kDecodeDirectly = 0x01;

// The names a file goes by: none, what each everyday format is called, and
// those of inputs that name further files, which are refused unread.
constexpr const char* kNames[] = {
    nullptr,     "tune.mp3", "tune.m4a",  "tune.ogg",  "tune.opus", "tune.flac",     "tune.aac", "tune.wav",
    "tune.aiff", "tune.mp4", "tune.webm", "tune.m3u8", "tune.mpd",  "tune.ffconcat", "tune.sdp", "tune-%03d.png",
};

// The file lives in memory; the loaders take a path, so it is reached under
// /proc, bare or through a link whose name carries an extension.
class TuneFile {
public:
    TuneFile() : fd_(memfd_create("tune", 0)), bare_("/proc/self/fd/" + std::to_string(fd_))
    {
        Require(fd_ >= 0, "memory file");
        char pattern[] = "/tmp/harkwell-decode-fuzz-XXXXXX";
        Require(mkdtemp(pattern) != nullptr, "folder for the named links");
        folder_ = pattern;
        for (const char* name : kNames) {
            if (name == nullptr) {
                paths_.push_back(bare_);
                continue;
            }
            paths_.push_back(folder_ + "/" + name);
            Require(symlink(bare_.c_str(), paths_.back().c_str()) == 0, "named link");
        }
    }
    ~TuneFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TuneFile(const TuneFile&) = delete;
    TuneFile& operator=(const TuneFile&) = delete;

    const std::string& Write(const std::uint8_t* data, std::size_t size, std::uint8_t name)
    {
        Require(ftruncate(fd_, 0) == 0, "memory file");
        Require(size == 0 || pwrite(fd_, data, size, 0) == static_cast<ssize_t>(size), "memory file write");
        return paths_[name % paths_.size()];
    }

private:
    int fd_;
    std::string bare_;
    std::string folder_;
    std::vector<std::string> paths_;
};

class CountingSink final : public MessageSink {
public:
    int Show(std::string_view text, MessageKind) override
    {
        Require(!text.empty(), "a message says something");
        ++count;
        return kMessageOk;
    }
    int count = 0;
};

int OpenDescriptors()
{
    DIR* folder = opendir("/proc/self/fd");
    Require(folder != nullptr, "descriptors list");
    int count = 0;
    while (readdir(folder) != nullptr) ++count;
    closedir(folder);
    return count;
}

bool IsTuneRate(std::uint32_t rate) { return rate == 44100 || rate == 48000; }

// What every decoded tune holds: whole 16-bit samples, some of them, at a rate
// that playback, bars and analysis take; its source named.
void CheckDecoded(const DecodedTune& tune)
{
    Require(IsTuneRate(tune.sampleRate), "a decoded tune is at 44100 or 48000 Hz");
    Require(tune.samples.size() >= 2 && tune.samples.size() % 2 == 0, "a decoded tune holds whole samples");
    Require(tune.samples.size() <= std::size_t{0xFFFFFFFF}, "a decoded tune fits the 32-bit data size");
    Require(!tune.source.codec.empty(), "a decoded tune names its codec");
}

// A loaded tune is mono and holds the samples its header states; one that the
// decoder gave is 16-bit at a tune rate.
void CheckLoaded(const WaveData& tune, TuneReader reader)
{
    const WaveFormat& format = tune.Format();
    const WaveHeader& header = tune.Header();
    if (reader == TuneReader::Decoder) {
        Require(format.formatTag == kWaveFormatPcm && format.channels == 1 && format.bitsPerSample == 16 &&
                    format.blockAlign == 2,
                "a decoded tune is 16-bit mono PCM");
        Require(IsTuneRate(format.samplesPerSec), "a decoded tune is at 44100 or 48000 Hz");
        Require(format.avgBytesPerSec == format.samplesPerSec * 2, "the byte rate is that of the samples");
        Require(header.riffSize == 36 + header.dataSize, "the RIFF size is that of a plain PCM WAV");
        Require(tune.Length() > 0 && tune.Length() % 2 == 0, "a decoded tune holds whole samples");
    } else {
        Require(format.channels == 1 && (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
                    format.blockAlign == format.bitsPerSample / 8 && format.samplesPerSec > 0,
                "a read tune is 8- or 16-bit mono");
    }
    if (reader == TuneReader::Decoder || tune.Source().channels == 1) {
        Require(tune.Length() == header.dataSize, "the samples are those the header states");
    } else {
        // A stereo WAV is mixed as it is read: its data chunk holds two samples a frame.
        Require(tune.Length() == header.dataSize / (2 * format.blockAlign) * format.blockAlign,
                "the samples are the frames the header states, mixed");
    }
}

}  // namespace
}  // namespace harkwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace harkwell;
    using namespace harkwell::fuzz;
    if (size < kParameterBytes) return -1;
    static TuneFile file;
    const std::string& path = file.Write(data + kParameterBytes, size - kParameterBytes, data[0]);
    const bool decodeDirectly = (data[1] & kDecodeDirectly) != 0;
    const int descriptors = OpenDescriptors();

    const TuneReader reader = ChooseTuneReader(path);
    CountingSink sink;
    const std::optional<WaveData> tune = WaveData::LoadMono(path, sink);
    if (tune) {
        CheckLoaded(*tune, reader);
        // The one message a decoded tune may bring says that the file ends early.
        if (reader == TuneReader::Decoder) Require(sink.count <= 1, "a decoded tune says at most one thing");
    } else {
        Require(sink.count >= 1, "a refused file is said to be refused");
    }

    if (decodeDirectly) {
        CountingSink directSink;
        AudioFileDecoder decoder;
        LoadProgress progress;
        const std::optional<DecodedTune> decoded = decoder.DecodeMono(path, directSink, progress);
        if (decoded) {
            CheckDecoded(*decoded);
            Require(directSink.count <= 1, "a decoded tune says at most one thing");
        } else {
            Require(directSink.count == 1, "a refused file is said to be refused, once");
        }
        if (reader == TuneReader::Decoder) {
            Require(decoded.has_value() == tune.has_value(), "a file decodes on every load or on none");
            Require(!decoded || (decoded->samples.size() == tune->Length() &&
                                 std::memcmp(decoded->samples.data(), tune->Samples().data(), tune->Length()) == 0),
                    "a file gives the same frames on every load");
        }
    }
    Require(OpenDescriptors() == descriptors, "a load leaves no file open");
    return 0;
}
