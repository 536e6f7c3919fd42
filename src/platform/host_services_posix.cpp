// SPDX-License-Identifier: Apache-2.0
// POSIX implementation of the host services (built on POSIX hosts only).
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/failure_detail.h"
#include "platform/host_services.h"
#include "platform/line_ends.h"

extern char** environ;

namespace rtplan::platform {
namespace {

// Closes a descriptor when it goes out of scope.
class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser() {
        if (fd_ >= 0) ::close(fd_);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    // Closes now and reports whether closing succeeded (a late write error shows here).
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The kind and identity of a PathInfo or FolderEntry, from what stat gave.
template <typename Out>
void TakeKindAndIdentity(const struct stat& st, Out& out) {
    out.isDirectory = S_ISDIR(st.st_mode);
    out.isRegularFile = S_ISREG(st.st_mode);
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
}

}  // namespace

std::optional<std::string> PosixHostServices::ReadFileBytes(const std::string& path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; the regular-file test on
    // the opened descriptor then refuses it (and devices, folders) without a race.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        NoteSystemFailure("open the file for reading", path, errno);
        return std::nullopt;
    }
    FdCloser closer(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        NoteSystemFailure("examine the file", path, errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode) || st.st_size < 0) {
        NoteFailure(FailureDetail{"read the file", path, "not a regular file", std::nullopt});
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(st.st_size) > kMaxTextFileSize) {
        NoteFailure(FailureDetail{"read the file", path, std::string(),
                                  LimitHit{"text file size", kMaxTextFileSize}});
        return std::nullopt;
    }
    // Exhausted memory is not a missing file: std::bad_alloc goes to the caller.
    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size));
    // At most the size seen at the start is read, even if the file grows meanwhile.
    std::size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(fd, &text[got], text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            NoteSystemFailure("read the file", path, errno);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

bool PosixHostServices::WriteTextFile(const std::string& path, std::string_view text) {
    int fd = -1;
    if (auto found = made_.find(path); found != made_.end()) {
        const MadeFile made = found->second;
        made_.erase(found);
        fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            NoteSystemFailure("open the temporary file for writing", path, errno);
            return false;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<std::uint64_t>(st.st_dev) != made.device ||
            static_cast<std::uint64_t>(st.st_ino) != made.inode || ::ftruncate(fd, 0) != 0) {
            NoteFailure(FailureDetail{"write the temporary file", path,
                                      "no longer the file that was made", std::nullopt});
            ::close(fd);
            return false;
        }
    } else {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            NoteSystemFailure("create the file", path, errno);
            return false;
        }
    }
    FdCloser closer(fd);
    if (!WriteWithCrLf(
            text, [fd](const char* data, std::size_t size) { return WriteAll(fd, data, size); })) {
        NoteSystemFailure("write the file", path, errno);
        return false;
    }
    if (!closer.Close()) {
        NoteSystemFailure("close the written file", path, errno);
        return false;
    }
    return true;
}

std::optional<std::string> PosixHostServices::MakeTempFile(std::string_view prefix) {
    std::string folder = "/tmp";
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] != '\0') folder = tmp;
    if (HoldsLineBreakOrTab(folder) || HoldsLineBreakOrTab(prefix)) {
        NoteFailure(FailureDetail{"make a temporary file name", folder,
                                  "the temporary folder's path holds a TAB, CR or LF",
                                  std::nullopt});
        return std::nullopt;
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string pattern = folder;
    if (pattern.back() != '/') pattern += '/';
    pattern.append(prefix.data(), prefix.size());
    pattern += "XXXXXX";
    // mkstemp creates the file with O_CREAT | O_EXCL and mode 0600, so no one can
    // plant a link or file under the name between choosing and creating it.
    int fd = ::mkstemp(&pattern[0]);
    if (fd < 0) {
        NoteSystemFailure("create a temporary file", folder, errno);
        return std::nullopt;
    }
    struct stat st;
    const bool examined = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!examined) {
        ::unlink(pattern.c_str());
        return std::nullopt;
    }
    try {
        made_.insert_or_assign(pattern, MadeFile{static_cast<std::uint64_t>(st.st_dev),
                                                 static_cast<std::uint64_t>(st.st_ino)});
    } catch (...) {
        ::unlink(pattern.c_str());
        throw;
    }
    return pattern;
}

std::optional<std::vector<FolderEntry>> PosixHostServices::ListFolder(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return std::nullopt;
    std::vector<FolderEntry> entries;
    int dirFd = ::dirfd(dir);
    try {
        while (struct dirent* ent = ::readdir(dir)) {
            if (std::strcmp(ent->d_name, ".") == 0 || std::strcmp(ent->d_name, "..") == 0) continue;
            FolderEntry entry;
            entry.name = ent->d_name;
            struct stat st;
            if (::fstatat(dirFd, ent->d_name, &st, 0) == 0) TakeKindAndIdentity(st, entry);
            entries.push_back(std::move(entry));
        }
    } catch (...) {
        ::closedir(dir);
        throw;
    }
    ::closedir(dir);
    return entries;
}

std::optional<PathInfo> PosixHostServices::Examine(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    PathInfo info;
    TakeKindAndIdentity(st, info);
    return info;
}

std::optional<std::string> PosixHostServices::RealPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string result;
    try {
        result = resolved;
    } catch (...) {
        std::free(resolved);
        throw;
    }
    std::free(resolved);
    return result;
}

bool PosixHostServices::FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::uint64_t> PosixHostServices::FileSize(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || st.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool PosixHostServices::PathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool PosixHostServices::RemoveFile(const std::string& path) {
    made_.erase(path);
    return ::unlink(path.c_str()) == 0;
}

std::optional<std::string> PosixHostServices::GetEnv(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

bool PosixHostServices::CreateFolders(const std::string& path) {
    if (path.empty()) return false;
    // Each prefix ending before a "/" is created in turn, then the whole path;
    // a part that already exists is fine as long as it is a folder in the end.
    std::string part;
    part.reserve(path.size());
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || (path[i] == '/' && i > 0)) {
            if (!part.empty() && part.back() != '/') {
                if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
            }
        }
        if (i < path.size()) part += path[i];
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<int> PosixHostServices::SpawnAndWait(const std::string& program,
                                                   const std::vector<std::string>& argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), environ) != 0) {
        return std::nullopt;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return -1;
}

std::optional<std::string> PosixHostServices::ImageFolder() { return GetEnv(kImageFolderVariable); }

std::optional<std::string> PosixHostServices::MachineDataFolder() {
    std::optional<std::string> folder = GetEnv(kDataFolderVariable);
    if (!folder || folder->empty()) return std::string(kDefaultDataFolder);
    return folder;
}

HostServices& NativeHost() {
    static PosixHostServices host;
    return host;
}

}  // namespace rtplan::platform
