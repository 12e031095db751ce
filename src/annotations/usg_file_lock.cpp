/*
 * Takes an exclusive flock on a lock file by polling, with one non-blocking attempt every 10 ms
 * until the deadline, so a held lock waits about `seconds` and never blocks forever. The open
 * descriptor is the only state, and the destructor unlocks and closes it.
 */
#include "annotations/usg_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "support/error.h"

namespace folia {

usgFileLock::usgFileLock(const std::string& lockFile, double seconds) {
    // O_CLOEXEC keeps the descriptor, and so the lock, from passing into a program started by
    // exec.
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        throw Error("The lock file " + lockFile + " cannot be opened: " + std::strerror(errno));
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // EINTR is retried like a held lock; any other error fails at once. With seconds at 0, exactly
    // one attempt is made.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if ((error != EWOULDBLOCK && error != EINTR) || std::chrono::steady_clock::now() >= until) {
            ::close(fd_);
            fd_ = -1;
            throw Error(error == EWOULDBLOCK
                            ? "The lock file " + lockFile +
                                  " is still held by another reader; try again in a moment."
                            : "The lock file " + lockFile +
                                  " cannot be locked: " + std::strerror(error));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

usgFileLock::~usgFileLock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

}  // namespace folia
