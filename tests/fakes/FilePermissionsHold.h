#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace harkwell::testing {

// Makes file permissions hold for the calling thread while it lives, as they
// hold for an ordinary user: a test run as root drops the capabilities that
// let root read and write any file (from the thread's effective set only, so
// they come back at the end). Nothing to do for an ordinary user.
class FilePermissionsHold {
public:
    FilePermissionsHold()
    {
        if (geteuid() != 0) return;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~(Bit(CAP_DAC_OVERRIDE) | Bit(CAP_DAC_READ_SEARCH));
        dropped_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~FilePermissionsHold()
    {
        if (dropped_) (void)syscall(SYS_capset, &header_, saved_);
    }
    FilePermissionsHold(const FilePermissionsHold&) = delete;
    FilePermissionsHold& operator=(const FilePermissionsHold&) = delete;

private:
    static std::uint32_t Bit(int capability) { return std::uint32_t{1} << capability; }

    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

}  // namespace harkwell::testing
