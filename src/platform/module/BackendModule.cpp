/*
 * Loads the backends module lazily and hands its table to the decoder and stretcher adapters. Load
 * tries the candidate paths once per BackendModule and keeps either the checked table or a refusal
 * text. Every later call returns the kept result and repeats the refusal through the sink.
 * ModuleTuneDecoder and ModuleFineStretchers call Load only when first used, so a command that
 * needs neither never opens the module.
 */
#include "platform/module/BackendModule.h"

#include "common/ErrorReport.h"
#include "common/TextMarks.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <utility>

// The module's folder relative to the installed program's, set by the build
// from its install folders.
#ifndef HARKWELL_BACKENDS_FROM_PROGRAM
#define HARKWELL_BACKENDS_FROM_PROGRAM "../lib/harkwell/modules"
#endif

namespace harkwell {

namespace {

std::string Refusal(std::string_view detail)
{
    // Every refusal shares one translatable sentence, with its cause in brackets after it.
    std::string text =
        HARKWELL_TEXT("harkwell::Messages", "The sound and decoding module that this command needs cannot be loaded.");
    text.append(" [").append(detail).append("]");
    return text;
}

// Why dlopen or dlsym failed, as the loader says it; its text already names the path.
std::string LoaderError()
{
    // dlerror returns null when no loader error is pending, hence the fallback text.
    const char* error = dlerror();
    return error != nullptr ? error : "unknown loader error";
}

}  // namespace

BackendModule::BackendModule(std::vector<std::string> candidates) : candidates_(std::move(candidates)) {}

const BackendEntries* BackendModule::Load(MessageSink& sink)
{
    if (!tried_) {
        tried_ = true;
        std::string looked;
        for (const std::string& path : candidates_) {
            // Paths that do not exist are only collected for the message. The first path that
            // exists ends the search, whether it then loads or not.
            if (access(path.c_str(), F_OK) != 0) {
                looked += (looked.empty() ? "" : ", ") + path;
                continue;
            }
            // Every symbol is bound now, so that a library missing from the
            // machine is told here instead of ending the process later.
            void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
            if (handle == nullptr) {
                failure_ = Refusal(LoaderError());
                break;
            }
            const auto entry = reinterpret_cast<BackendsEntry>(dlsym(handle, kBackendsEntryName));
            const BackendEntries* entries = entry != nullptr ? entry() : nullptr;
            // The interface number, the table size and the version string must all match this
            // program's. Any mismatch, or an entry function that is missing or returns null,
            // refuses the module.
            if (entries == nullptr || entries->interface != kBackendsInterface || entries->size != sizeof(BackendEntries) ||
                entries->version == nullptr || std::strcmp(entries->version, HARKWELL_VERSION) != 0) {
                failure_ = Refusal(path + ": not the module of this harkwell-cli (" HARKWELL_VERSION ")");
                break;
            }
            entries_ = entries;
            break;
        }
        // Neither a table nor a failure is set here only when no candidate existed, giving for
        // example "harkwell-backends.so is not in a, b".
        if (entries_ == nullptr && failure_.empty())
            failure_ = Refusal(std::string(kBackendsModuleFile) + " is not in " + (looked.empty() ? "any folder" : looked));
    }
    if (entries_ == nullptr) ShowPlainMessage(sink, failure_);
    return entries_;
}

std::vector<std::string> BackendModuleCandidates(const std::string& programFolder)
{
    if (programFolder.empty()) return {};
    const std::filesystem::path program(programFolder);
    // With the default folder, a program folder /usr/bin gives /usr/bin/harkwell-backends.so and,
    // once lexically_normal folds the "..", /usr/lib/harkwell/modules/harkwell-backends.so.
    return {(program / kBackendsModuleFile).lexically_normal().string(),
            (program / HARKWELL_BACKENDS_FROM_PROGRAM / kBackendsModuleFile).lexically_normal().string()};
}

std::optional<DecodedTune> ModuleTuneDecoder::DecodeMono(const std::string& path, MessageSink& sink,
                                                         LoadProgress& progress)
{
    // The module's decoder is made once, on the first tune. While the module cannot load, each
    // tune calls Load again and shows the refusal again.
    if (!decoder_) {
        const BackendEntries* entries = module_.Load(sink);
        if (entries == nullptr) return std::nullopt;
        decoder_ = entries->makeDecoder();
    }
    return decoder_->DecodeMono(path, sink, progress);
}

TimeStretcherFactory ModuleFineStretchers(BackendModule& module, MessageSink& sink)
{
    const BackendEntries* entries = module.Load(sink);
    if (entries == nullptr) return {};
    // Captures the module's function pointer by value; the module was opened with RTLD_NODELETE,
    // so it stays mapped.
    return [make = entries->makeFineStretcher](std::uint32_t sampleRate, std::uint16_t channels) {
        return make(sampleRate, channels);
    };
}

}  // namespace harkwell
