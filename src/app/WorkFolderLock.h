#pragma once

#include <string>

namespace harkwell {

// One copy of the program works in a folder at a time: the first holds a lock
// on the folder's lock file (.harkwell.lock) for as long as it runs, so that a
// second copy learns the folder is in use instead of mixing the two copies'
// work in one setup.ini and line.dat. The system drops the lock with the
// process, however it ends.
class WorkFolderLock {
public:
    explicit WorkFolderLock(const std::string& workDir);
    ~WorkFolderLock();
    WorkFolderLock(const WorkFolderLock&) = delete;
    WorkFolderLock& operator=(const WorkFolderLock&) = delete;

    // Another copy holds the folder.
    bool InUse() const { return inUse_; }

    static constexpr const char* kFileName = ".harkwell.lock";

private:
    int fd_ = -1;
    bool inUse_ = false;
};

}  // namespace harkwell
