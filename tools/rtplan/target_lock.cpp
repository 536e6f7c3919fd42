// SPDX-License-Identifier: Apache-2.0
// flock on the target folder's lock file. The file stays empty, so that a target folder
// compares byte for byte before and after a run that was undone.
#include "target_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "file_io.h"

namespace rtplan::tool {

namespace fs = std::filesystem;

TargetLock::~TargetLock() {
    // Closing the descriptor releases the lock; the file stays, so that no second
    // process can lock a fresh file of the same name while a third still waits on the old.
    if (fd_ >= 0) ::close(fd_);
}

bool TargetLock::Acquire(const fs::path& folder, bool wait, std::ostream& notice,
                         std::string& problem) {
    busy_ = false;
    fs::path file = folder / kLockFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        problem = IoFailure("open lock file", file, errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            problem = IoFailure("lock", file, errno);
            ::close(fd);
            return false;
        }
        busy_ = true;
        if (!wait) {
            problem = "target folder " + folder.string() +
                      " is in use by another rtplan; not waiting (--no-wait)";
            ::close(fd);
            return false;
        }
        notice << "rtplan: waiting for target folder " << folder.string()
               << ", in use by another rtplan ..." << std::endl;
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            problem = IoFailure("lock", file, errno);
            ::close(fd);
            return false;
        }
    }
    fd_ = fd;
    return true;
}

}  // namespace rtplan::tool
