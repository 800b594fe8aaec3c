/*
 * Holds the work's single tune and replaces it only through Install, which calls letGo first so
 * that readers of the samples in place stop before those samples change. OpenNew and Reload both
 * read through read_, which by default loads at once with WaveData::LoadMono.
 */
#include "app/TuneWork.h"

#include <algorithm>

namespace harkwell {

TuneWork::TuneWork(MessageSink& messages, std::function<void()> letGo, Reader read)
    : messages_(messages), letGo_(std::move(letGo)), read_(std::move(read))
{
    if (!read_) read_ = [this](const std::string& path) { return TuneRead{WaveData::LoadMono(path, messages_)}; };
}

bool TuneWork::OpenNew(const std::string& path, SetupData& setup)
{
    TuneRead read = read_(path);
    // A refused read returns before Install, so the old tune and the settings stay.
    if (!read.tune) return false;
    setup = SetupData();
    // A path too long for setup.ini is not kept there: a cut path would name
    // another file. The tune's work file keeps it whole.
    setup.tunePath = FitsTunePath(path) ? path : std::string();
    Install(std::move(read.tune), path);
    return true;
}

TuneWork::Reloaded TuneWork::Reload(const std::string& path)
{
    TuneRead read = read_(path);
    const bool stopped = read.stopped;
    // Unlike OpenNew, a failed read is installed too, so the old tune goes. The result then tells
    // a refusal from a stop by read.stopped.
    Install(std::move(read.tune), path);
    if (Loaded()) return Reloaded::Yes;
    return stopped ? Reloaded::Stopped : Reloaded::Refused;
}

void TuneWork::Install(std::optional<WaveData> tune, const std::string& path)
{
    if (letGo_) letGo_();
    tune_ = std::move(tune);
    path_ = tune_ ? path : std::string();
    if (tune_) hadTune_ = true;
}

const std::uint8_t* TuneWork::FrameBytes(std::uint32_t frame) const
{
    if (!tune_) return nullptr;
    const std::size_t offset = std::size_t{frame} * tune_->Format().blockAlign;
    // The offset is clamped to the end of the samples: with blockAlign 2 and 50 frames, frame 100
    // gives offset 200, which is clamped to 100, the end pointer.
    return tune_->Samples().data() + std::min(offset, tune_->Samples().size());
}

TuneSamples TuneWork::AnalysisSamples() const
{
    if (!tune_) return {};
    const WaveFormat& format = tune_->Format();
    return {tune_->Samples().data(), tune_->Samples().size(), static_cast<std::int32_t>(format.samplesPerSec),
            format.channels, format.bitsPerSample};
}

}  // namespace harkwell
