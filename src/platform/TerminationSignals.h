#pragma once

#include <csignal>

namespace harkwell {

// The signals that ask the program to end (SIGTERM at logout, SIGHUP when its
// terminal goes, SIGINT from the terminal), turned into bytes on a pipe that
// the interface thread watches, so the work is saved there as Close saves it
// instead of the program dying mid-work. While it lives, the signals do not
// end the program by themselves; its end puts their old handling back. A
// signal that was ignored when the program started (nohup) stays ignored.
class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Readable when a signal came; -1 when the pipe could not be made.
    int Descriptor() const { return readEnd_; }
    // The signal that came first since the last call, or 0.
    int Take();

private:
    static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

    int readEnd_ = -1;
    struct sigaction previous_[3]{};
    bool installed_ = false;
};

}  // namespace harkwell
