#include "platform/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace harkwell {

namespace {

// Written only by the handler, and only with write(2), which a handler may call.
std::atomic<int> writeEnd{-1};

extern "C" void OnTerminationSignal(int signal)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a request to end: one more would say nothing new.
    (void)!write(writeEnd.load(), &byte, 1);
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readEnd_ = ends[0];
    writeEnd.store(ends[1]);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], nullptr, &previous_[i]);
        // A signal ignored by whoever started the program (nohup, a shell's
        // background job) stays ignored, as the starter asked.
        if (previous_[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
    }
    installed_ = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!installed_) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    close(writeEnd.exchange(-1));
    close(readEnd_);
}

int TerminationSignals::Take()
{
    unsigned char byte = 0;
    int first = 0;
    while (read(readEnd_, &byte, 1) == 1)
        if (first == 0) first = byte;
    return first;
}

}  // namespace harkwell
