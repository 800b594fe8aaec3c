/*
 * Opens the built-in synth on a thread of its own, so a Port() call made after OpenAhead need not
 * wait for the whole opening. That thread keeps the port until destruction, then resets and closes
 * it. mutex_ guards port_, opened_ and ending_, and changed_ wakes whichever side is waiting.
 */
#include "app/SynthAccess.h"

#include "score/ScoreReports.h"

namespace harkwell {

SynthAccess::~SynthAccess()
{
    if (!opener_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    opener_.join();
    // closeFailed_ is read only after join, when the opening thread no longer writes it.
    if (closeFailed_) ReportMidiDeviceError(messages_, MidiDeviceError::CannotClose);
}

void SynthAccess::OpenAhead()
{
    if (!opener_.joinable()) opener_ = std::thread([this] { Keep(); });
}

MidiOutPort* SynthAccess::Port()
{
    OpenAhead();
    MidiOutPort* port = nullptr;
    {
        std::unique_lock lock(mutex_);
        // Waits until the opening thread has finished trying, whether or not it got a port.
        changed_.wait(lock, [this] { return opened_; });
        port = port_.get();
    }
    // The message box belongs to this thread, never to the opening one.
    if (port == nullptr && !reported_) {
        reported_ = true;
        if (devices_.TakeMissingDeviceNotice())
            ReportMidiDeviceError(messages_, MidiDeviceError::CannotOpen, devices_.WhyNone());
    }
    return port;
}

void SynthAccess::Keep()
{
    std::unique_ptr<MidiOutPort> port = devices_.Open(MidiOutDevices::kBuiltInSynth);
    std::unique_lock lock(mutex_);
    port_ = std::move(port);
    opened_ = true;
    changed_.notify_all();
    // The opening thread sleeps here holding nothing until the destructor sets ending_.
    changed_.wait(lock, [this] { return ending_; });
    if (!port_) return;
    const bool silenced = port_->Reset();
    const bool closed = port_->Close();
    closeFailed_ = !silenced || !closed;
    port_.reset();
}

}  // namespace harkwell
