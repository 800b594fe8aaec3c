#pragma once

#include "platform/module/BackendEntries.h"

#include <optional>
#include <string>
#include <vector>

namespace harkwell {

// harkwell-backends.so, loaded on the first call that needs it. Once loaded
// it stays for the rest of the process: the decoders and stretchers it made
// may outlive any one user, and its libraries keep threads of their own.
class BackendModule {
public:
    // `candidates`: the paths the module may have, first choice first. The
    // first that exists is the one loaded; a broken one is not passed over
    // for another, so that what runs is always what was meant to.
    explicit BackendModule(std::vector<std::string> candidates);

    // The module's table, loading it on the first call. None when the module
    // is missing, cannot be loaded or comes from another build: each such
    // call says why through the sink.
    const BackendEntries* Load(MessageSink& sink);

private:
    std::vector<std::string> candidates_;
    bool tried_ = false;
    const BackendEntries* entries_ = nullptr;
    std::string failure_;  // the message shown when it cannot be loaded
};

// Where the module lies for a program in `programFolder`: beside the program
// (the build tree), then in the program's private library folder of the
// prefix it is installed under (`<prefix>/bin/harkwell-cli` looks in
// `<prefix>/<libdir>/harkwell/modules`, as the install rules put it). Without a
// program folder there is none.
std::vector<std::string> BackendModuleCandidates(const std::string& programFolder);

// A decoder that decodes through the module's, loading the module on its first tune.
class ModuleTuneDecoder final : public TuneDecoder {
public:
    explicit ModuleTuneDecoder(BackendModule& module) : module_(module) {}
    [[nodiscard]] std::optional<DecodedTune> DecodeMono(const std::string& path, MessageSink& sink,
                                                        LoadProgress& progress) override;

private:
    BackendModule& module_;
    std::unique_ptr<TuneDecoder> decoder_;
};

// The module's fine stretch engine, loading the module; an empty factory
// (after saying why) when it cannot be loaded.
TimeStretcherFactory ModuleFineStretchers(BackendModule& module, MessageSink& sink);

}  // namespace harkwell
