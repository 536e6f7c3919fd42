// SPDX-License-Identifier: Apache-2.0
// Durable host file writes and the wording of I/O failures.
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace rtplan::tool {

namespace fs = std::filesystem;

// Reads, copies and replaces host files with plain POSIX calls, reporting failure as false plus a
// sentence in the caller's problem string. The error number is a parameter so that callers pass
// errno straight after the failing call, before a close or another call can change it. Reads and
// writes interrupted by a signal are repeated, and short writes continue where they stopped.
// Replacing a file ends with a flush of its folder, which makes the rename itself durable.
std::string IoFailure(std::string_view operation, const fs::path& path, int errnum) {
    return std::string(operation) + " " + path.string() + " failed: " + std::strerror(errnum);
}

bool SyncFolder(const fs::path& folder, std::string& problem) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        problem = IoFailure("open folder", folder, errno);
        return false;
    }
    // Some file systems cannot flush a folder; what matters there is the file's own fsync.
    bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    // The text is made before close, which may set errno itself.
    if (!ok) problem = IoFailure("fsync", folder, errno);
    ::close(fd);
    return ok;
}

// Works from the current offset of both descriptors and leaves them open for the caller. A failure
// can leave part of the data in the destination.
bool CopyDescriptor(int from, const fs::path& fromPath, int to, const fs::path& toPath,
                    std::string& problem) {
    std::vector<char> buffer(1 << 16);
    while (true) {
        ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            problem = IoFailure("read", fromPath, errno);
            return false;
        }
        if (got == 0) break;
        // A write may accept fewer bytes than offered: if 40000 of 65536 are taken, the next round
        // offers the remaining 25536.
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) {
                problem = IoFailure("write", toPath, errno);
                return false;
            }
            done += put;
        }
    }
    if (::fsync(to) != 0) {
        problem = IoFailure("fsync", toPath, errno);
        return false;
    }
    return true;
}

bool WriteFileReplacing(const fs::path& path, std::string_view text, std::string& problem,
                        unsigned mode) {
    // The part file sits in the same folder because rename cannot cross file systems: "a/b.json"
    // goes through "a/.b.json.rtplan-part".
    fs::path temporary = path.parent_path() / ("." + path.filename().string() + ".rtplan-part");
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                    static_cast<mode_t>(mode));
    if (fd < 0) {
        problem = IoFailure("create", temporary, errno);
        return false;
    }
    // The mode given to open is reduced by the umask and ignored for a part file left from an
    // earlier run, so it is set explicitly.
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    if (!ok) problem = IoFailure("chmod", temporary, errno);
    for (std::size_t done = 0; ok && done < text.size();) {
        ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            problem = IoFailure("write", path, errno);
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete content.
    if (ok && ::fsync(fd) != 0) {
        problem = IoFailure("fsync", path, errno);
        ok = false;
    }
    // The descriptor is closed on every path, but an earlier problem text is kept.
    if (::close(fd) != 0 && ok) {
        problem = IoFailure("close", path, errno);
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        problem = IoFailure("rename into place", path, errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // A bare file name has no parent, so the current folder is flushed. False from here means that
    // the new content is already in place.
    return SyncFolder(path.parent_path().empty() ? fs::path(".") : path.parent_path(), problem);
}

std::string UtcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// After a read error text holds what was read up to then, so only a true result makes it usable.
bool ReadFileText(const fs::path& path, std::string& text, std::string& problem) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = IoFailure("open", path, errno);
        return false;
    }
    text.clear();
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    while (true) {
        ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            problem = IoFailure("read", path, errno);
            ok = false;
        }
        if (got <= 0) break;
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return ok;
}

}  // namespace rtplan::tool
