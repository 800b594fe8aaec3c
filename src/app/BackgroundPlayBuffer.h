#pragma once

#include "app/PlayBuffer.h"
#include "common/MessageSink.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace harkwell {

// One play buffer built on a thread of its own, so that a long stretch, or a
// speed change of one, never stalls the window.
//
// Threads: made, stopped and destroyed on one thread (the interface
// thread). `done` runs on the build's thread, last of all, once the buffer is
// built or the build stopped; it should only post the result on.
class BackgroundPlayBuffer {
public:
    struct Result {
        std::optional<PlayBuffer> buffer;  // none when the build stopped or failed
        // What the build had to say, for the interface thread to show.
        std::vector<std::pair<std::string, MessageKind>> messages;
    };
    using Done = std::function<void(std::shared_ptr<Result>)>;

    // The tune's samples must stay in place until the build has read them:
    // until LetGoOfTune returns, or the build is done.
    BackgroundPlayBuffer(const PlaySource& tune, std::uint32_t start, std::uint32_t end, double speed, Done done);
    // Stops the build and waits for its thread.
    ~BackgroundPlayBuffer();
    BackgroundPlayBuffer(const BackgroundPlayBuffer&) = delete;
    BackgroundPlayBuffer& operator=(const BackgroundPlayBuffer&) = delete;

    // Asks the build to stop; its result then holds no buffer.
    void Stop() { stop_.store(true); }
    // Stops the build and returns once it reads the tune no more: the copy
    // stops within a few megabytes, and a speed change works on its own copy.
    void LetGoOfTune();

private:
    void Run(PlaySource tune, std::uint32_t start, std::uint32_t end, double speed, Done done);

    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable tuneReleased_;
    bool tuneRead_ = false;
    std::thread thread_;
};

}  // namespace harkwell
