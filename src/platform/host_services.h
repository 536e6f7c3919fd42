// SPDX-License-Identifier: Apache-2.0
// The host's file, environment and process services, behind one interface so
// that tests can substitute a fake; the host's own implementation (POSIX or Windows,
// chosen when the library is built) is the default.
#ifndef RTPLAN_PLATFORM_HOST_SERVICES_H
#define RTPLAN_PLATFORM_HOST_SERVICES_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtplan::platform {

// Largest file ReadFileBytes (and ReadTextFile) loads, in bytes as stored on disk (before CR LF
// pairs are joined). A file of exactly this size is loaded; one byte more is not.
constexpr std::uint64_t kMaxTextFileSize = 1048576;

// What a path names, after following symbolic links.
struct PathInfo {
    bool isDirectory = false;
    bool isRegularFile = false;
    std::uint64_t device = 0;  // device and inode identify a folder reached twice
    std::uint64_t inode = 0;
};

// One entry of a folder listing ("." and ".." are never listed). The kind and
// identity are those of what the entry names after following symbolic links; an
// entry whose target cannot be examined (a dangling link) is listed with both
// kind flags false and a zero identity. A host whose folder search does not report
// identities (Windows) leaves them zero; Examine gives them.
struct FolderEntry {
    std::string name;  // the entry's own name, without the folder
    bool isDirectory = false;
    bool isRegularFile = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// The services the library takes from its host. Every operation reports failure
// as a value (empty optional or false) and never throws, except std::bad_alloc
// where a caller's strings must grow (ReadFileBytes's text included: exhausted
// memory is never taken for a file that is not there).
class HostServices {
public:
    virtual ~HostServices() = default;

    // The whole content of the regular file at `path`, bytes as they are, read into
    // one buffer sized once from the file's size. Fails for a path that cannot be
    // examined, that is not a readable regular file, or whose size exceeds
    // kMaxTextFileSize; throws std::bad_alloc when memory runs out.
    virtual std::optional<std::string> ReadFileBytes(const std::string& path) = 0;

    // ReadFileBytes with each CR LF pair joined into one LF (JoinCrLf), as a
    // text-mode read gives it. (The CDF and INI readers join while they scan.)
    std::optional<std::string> ReadTextFile(const std::string& path);

    // Creates or truncates the file at `path` and writes `text` with every LF
    // written as CR LF (other bytes unchanged). False when the file cannot be
    // created or a write fails. A path that MakeTempFile returned is written only
    // when it still names the file made there (not a link, not another file put
    // in its place); otherwise false and nothing is written.
    virtual bool WriteTextFile(const std::string& path, std::string_view text) = 0;

    // Creates a new empty file in the temporary directory, exclusively (it did
    // not exist before; on POSIX mode 0600), whose name begins with `prefix`, and
    // returns its path. The temporary directory is read afresh on every call: on
    // POSIX $TMPDIR when set and not empty, else "/tmp"; on Windows the system's
    // temporary folder. Fails when the file cannot be created or the directory's
    // path holds a TAB, CR or LF (such a path would break the action script's
    // line format).
    virtual std::optional<std::string> MakeTempFile(std::string_view prefix) = 0;

    // The entries of the folder at `path`, in the order the host returns them
    // (callers sort). Empty optional when the folder cannot be opened.
    virtual std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) = 0;

    // What `path` names, following symbolic links; empty when it does not exist
    // or cannot be examined.
    virtual std::optional<PathInfo> Examine(const std::string& path) = 0;

    // The absolute, link-free path of `path` (which must exist); empty on failure.
    virtual std::optional<std::string> RealPath(const std::string& path) = 0;

    // True when `path` names a regular file (following links).
    virtual bool FileExists(const std::string& path) = 0;

    // The size in bytes of the file `path` names (following links); empty when it
    // cannot be examined or the host does not tell. Only used to explain failures.
    virtual std::optional<std::uint64_t> FileSize(const std::string& path) {
        (void)path;
        return std::nullopt;
    }

    // True when `path` names anything at all: file, folder or other (following links).
    virtual bool PathExists(const std::string& path) = 0;

    // Deletes the file at `path`; true on success. (Not named DeleteFile, which
    // a Windows header defines as a macro.)
    virtual bool RemoveFile(const std::string& path) = 0;

    // The value of environment variable `name`; empty optional when unset (a set
    // but empty variable gives an empty string).
    virtual std::optional<std::string> GetEnv(const std::string& name) = 0;

    // Creates the folder `path` with all missing parents. True when the folder
    // exists afterwards.
    virtual bool CreateFolders(const std::string& path) = 0;

    // Runs the program at `program` (a path, not searched for) with exactly the
    // argument vector `argv` (argv[0] included, no shell, no quoting added; on
    // Windows the command line is the arguments joined by single spaces) and the
    // process's environment, and waits for it to end. Returns its exit status, or
    // -1 when it ended by a signal; empty when it could not be started.
    virtual std::optional<int> SpawnAndWait(const std::string& program,
                                            const std::vector<std::string>& argv) = 0;

    // The folder of stack images that the host names for the start-up conversion;
    // empty optional when it names none. On POSIX $RTPLAN_IMAGE_FOLDER (through
    // GetEnv); on Windows the registry value "Path" under "SOFTWARE\Vantorix\RT Images"
    // of the local machine. The caller applies the length limit.
    virtual std::optional<std::string> ImageFolder() = 0;

    // The machine-wide application-data folder below which the conversion utility
    // writes; empty optional when the host cannot say. On POSIX $RTPLAN_DATA_FOLDER
    // (through GetEnv) when set and not empty, else "/var/lib"; on Windows the
    // shell's common application-data folder, created when missing.
    virtual std::optional<std::string> MachineDataFolder() = 0;
};

#ifndef _WIN32
// Where the POSIX host names the folders of the start-up conversion.
inline constexpr char kImageFolderVariable[] = "RTPLAN_IMAGE_FOLDER";
inline constexpr char kDataFolderVariable[] = "RTPLAN_DATA_FOLDER";
inline constexpr char kDefaultDataFolder[] = "/var/lib";

// The POSIX implementation. Tests may derive from it to change one service.
class PosixHostServices : public HostServices {
public:
    std::optional<std::string> ReadFileBytes(const std::string& path) override;
    bool WriteTextFile(const std::string& path, std::string_view text) override;
    std::optional<std::string> MakeTempFile(std::string_view prefix) override;
    std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) override;
    std::optional<PathInfo> Examine(const std::string& path) override;
    std::optional<std::string> RealPath(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    std::optional<std::uint64_t> FileSize(const std::string& path) override;
    bool PathExists(const std::string& path) override;
    bool RemoveFile(const std::string& path) override;
    std::optional<std::string> GetEnv(const std::string& name) override;
    bool CreateFolders(const std::string& path) override;
    std::optional<int> SpawnAndWait(const std::string& program,
                                    const std::vector<std::string>& argv) override;
    std::optional<std::string> ImageFolder() override;
    std::optional<std::string> MachineDataFolder() override;

private:
    // The files MakeTempFile made and nothing has written yet, by path: WriteTextFile
    // writes such a path only while it names that very file, never through a link or
    // another file put in its place.
    struct MadeFile {
        std::uint64_t device;
        std::uint64_t inode;
    };
    std::unordered_map<std::string, MadeFile> made_;
};
#endif

// The process-wide implementation of the host the library was built for (POSIX or
// Windows), defined beside that implementation.
HostServices& NativeHost();

// The services in use: NativeHost() unless a ScopedHostOverride is active. Like
// the rest of the library, not for use from two threads at once.
HostServices& Host();

// Makes `replacement` the active services for the lifetime of this object and
// restores the previous ones on destruction. Overrides nest; the replacement is
// borrowed and must outlive the override.
class ScopedHostOverride {
public:
    explicit ScopedHostOverride(HostServices& replacement);
    ~ScopedHostOverride();
    ScopedHostOverride(const ScopedHostOverride&) = delete;
    ScopedHostOverride& operator=(const ScopedHostOverride&) = delete;

private:
    HostServices* previous_;
};

}  // namespace rtplan::platform

#endif  // RTPLAN_PLATFORM_HOST_SERVICES_H
