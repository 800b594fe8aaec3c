#include "app/WorkFolderLock.h"

#include "app/SetupFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace harkwell {

WorkFolderLock::WorkFolderLock(const std::string& workDir)
{
    const std::string path = WorkFilePath(workDir, kFileName);
    // A folder where no lock file can be made (read-only, say) cannot be
    // saved into either: the saves will say so, and nothing is held here.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) return;
    int locked;
    do locked = flock(fd_, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        inUse_ = errno == EWOULDBLOCK;
        close(fd_);
        fd_ = -1;
    }
}

WorkFolderLock::~WorkFolderLock()
{
    if (fd_ >= 0) close(fd_);
}

}  // namespace harkwell
