/*
 * Builds a play buffer on its own thread and calls `done` on that thread with the result and any
 * messages held during the build. LetGoOfTune stops the build and waits until BuildPlayBuffer
 * reports that it is done reading the tune. The destructor stops the build and joins the thread.
 */
#include "app/BackgroundPlayBuffer.h"

namespace harkwell {

namespace {

// Keeps what the build says: no box may open on its thread.
class HeldMessages final : public MessageSink {
public:
    explicit HeldMessages(std::vector<std::pair<std::string, MessageKind>>& held) : held_(held) {}
    int Show(std::string_view text, MessageKind kind) override
    {
        // Each message is only recorded and answered as OK. The texts travel in the result to
        // whoever receives it.
        held_.emplace_back(std::string(text), kind);
        return kMessageOk;
    }

private:
    std::vector<std::pair<std::string, MessageKind>>& held_;
};

}  // namespace

BackgroundPlayBuffer::BackgroundPlayBuffer(const PlaySource& tune, std::uint32_t start, std::uint32_t end,
                                           double speed, Done done)
    : thread_([this, tune, start, end, speed, done = std::move(done)] { Run(tune, start, end, speed, done); })
{
}

BackgroundPlayBuffer::~BackgroundPlayBuffer()
{
    // Stopping first lets a running build end early, so the join does not wait for a whole build.
    Stop();
    thread_.join();
}

void BackgroundPlayBuffer::LetGoOfTune()
{
    Stop();
    std::unique_lock lock(mutex_);
    // Returns once the build has reported the tune read, at once if it already has.
    tuneReleased_.wait(lock, [this] { return tuneRead_; });
}

void BackgroundPlayBuffer::Run(PlaySource tune, std::uint32_t start, std::uint32_t end, double speed, Done done)
{
    auto result = std::make_shared<Result>();
    HeldMessages messages(result->messages);
    // The callback sets the flag under the mutex, so a waiting LetGoOfTune sees it when woken.
    PlayBufferStop stop{&stop_, [this] {
                            const std::lock_guard lock(mutex_);
                            tuneRead_ = true;
                            tuneReleased_.notify_all();
                        }};
    result->buffer = BuildPlayBuffer(tune, start, end, speed, messages, stop);
    done(std::move(result));
}

}  // namespace harkwell
