// SPDX-License-Identifier: Apache-2.0
// The exclusive lock on a target folder (flock on its lock file), held by a command for
// the whole of reading the target, planning and changing it.
#ifndef RTPLAN_TOOLS_RTPLAN_TARGET_LOCK_H
#define RTPLAN_TOOLS_RTPLAN_TARGET_LOCK_H

#include <filesystem>
#include <ostream>
#include <string>

namespace rtplan::tool {

// The lock file inside a target folder; it stays there between runs.
inline constexpr const char* kLockFileName = ".rtplan-lock";

class TargetLock {
public:
    TargetLock() = default;
    ~TargetLock();
    TargetLock(const TargetLock&) = delete;
    TargetLock& operator=(const TargetLock&) = delete;

    // Takes the lock on folder. When another process holds it: with wait, tells notice
    // once and waits; without, fails. False with the reason in problem.
    bool Acquire(const std::filesystem::path& folder, bool wait, std::ostream& notice,
                 std::string& problem);

    bool Held() const { return fd_ >= 0; }
    // After a failed Acquire: true when another process held the lock, false when the lock
    // file could not be used at all (a folder this user cannot write, say).
    bool WasBusy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_TARGET_LOCK_H
