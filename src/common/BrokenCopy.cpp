/*
 * Keeps a timestamped copy of a work file beside it before the file is overwritten. BrokenFileName
 * builds the copy's name from the local time of `when` and an attempt number; KeepBrokenCopy opens
 * the source with OpenForReading, creates each candidate name exclusively, copies through
 * CopyBytes, syncs and closes, and moves to the next attempt only when the name already exists.
 */
#include "common/BrokenCopy.h"

#include "common/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace harkwell {

// The stamp is 15 characters, well inside the 32-byte buffer; attempt 1 or less adds nothing,
// attempt 3 appends "-3" after the stamp.
std::string BrokenFileName(const std::string& path, std::time_t when, int attempt)
{
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = path + ".broken-" + stamp;
    // Appended piece by piece: GCC 12 at -O3 takes "-" + text for an overlapping copy.
    if (attempt > 1) {
        name += '-';
        name += std::to_string(attempt);
    }
    return name;
}

namespace {

// Copies until read returns 0, retrying calls interrupted by a signal and looping over short
// writes; a write of 0 counts as failure so the loop cannot spin. On false, errno is that of the
// failing call.
bool CopyBytes(int from, int to)
{
    char block[1 << 16];
    for (;;) {
        const ssize_t got = read(from, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, block + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += put;
        }
    }
}

}  // namespace

std::string KeepBrokenCopy(const std::string& path, std::time_t when, std::string& failure)
{
    std::string cause;
    FilePtr source = OpenForReading(path, &cause);
    if (!source) {
        failure = FileDetail(path, cause);
        return {};
    }
    // Up to 100 names are tried; only EEXIST moves on, and any other open error ends the attempt
    // at once.
    constexpr int kAttempts = 100;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const std::string copy = BrokenFileName(path, when, attempt);
        // Never over an earlier copy: each is the only trace of what was lost.
        const int target = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (target < 0 && errno == EEXIST) continue;
        if (target < 0) {
            failure = FileDetail(copy, std::strerror(errno));
            return {};
        }
        // errno is cleared so a failure that sets none, such as a write of 0, is reported as EIO;
        // it is saved before fsync and close can change it.
        errno = 0;
        bool copied = CopyBytes(fileno(source.get()), target);
        const int copyError = errno;
        // fsync and close run even after a failed copy so the descriptor is always closed; either
        // failing fails the copy too, and the partial file is unlinked.
        copied = fsync(target) == 0 && copied;
        if (close(target) != 0) copied = false;
        if (!copied) {
            failure = FileDetail(copy, std::strerror(copyError != 0 ? copyError : EIO));
            unlink(copy.c_str());
            return {};
        }
        return copy;
    }
    // The message names the first attempt's file, since all 100 names were taken.
    failure = FileDetail(BrokenFileName(path, when, 1), "too many copies of this name");
    return {};
}

}  // namespace harkwell
