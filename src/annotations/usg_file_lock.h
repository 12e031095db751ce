#pragma once
// An exclusive lock between processes on a lock file beside a file that several readers rewrite.

#include <string>

namespace folia {

class usgFileLock {
  public:
    // Opens (creating, mode 0600) the lock file and takes an exclusive lock on it, waiting up to
    // `seconds` for another process to let go. Throws folia::Error naming the file when it cannot
    // be opened or stays locked. The lock file is left in place: removing it would let a waiting
    // process lock a file that no longer has a name.
    explicit usgFileLock(const std::string& lockFile, double seconds = 10);
    ~usgFileLock();
    usgFileLock(const usgFileLock&) = delete;
    usgFileLock& operator=(const usgFileLock&) = delete;

  private:
    int fd_ = -1;
};

}  // namespace folia
