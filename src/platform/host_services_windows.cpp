// SPDX-License-Identifier: Apache-2.0
// Windows implementation of the host services through the Win32 API (built on
// Windows only), and the registry read of the image folder.
#include "platform/host_services_windows.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "platform/failure_detail.h"
#include "platform/host_paths.h"
#include "platform/line_ends.h"

namespace rtplan::platform {
namespace {

// Closes a handle when it goes out of scope.
class HandleCloser {
public:
    explicit HandleCloser(HANDLE handle) : handle_(handle) {}
    ~HandleCloser() {
        if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) ::CloseHandle(handle_);
    }
    HandleCloser(const HandleCloser&) = delete;
    HandleCloser& operator=(const HandleCloser&) = delete;
    // Closes now and reports whether closing succeeded (a late write error shows here).
    bool Close() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle == INVALID_HANDLE_VALUE || ::CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

// Closes a folder search when it goes out of scope.
class FindCloser {
public:
    explicit FindCloser(HANDLE find) : find_(find) {}
    ~FindCloser() { ::FindClose(find_); }
    FindCloser(const FindCloser&) = delete;
    FindCloser& operator=(const FindCloser&) = delete;

private:
    HANDLE find_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool WriteAll(HANDLE file, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// A drive's root ("C:\") or the bare root ("\") keeps its separator.
bool IsRoot(const std::string& path) {
    return path.size() == 1 || (path.size() == 3 && path[1] == ':');
}

// The attributes of path, or INVALID_FILE_ATTRIBUTES when it does not exist.
DWORD AttributesOf(const std::string& path) { return ::GetFileAttributesA(path.c_str()); }

bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsOrdinaryFile(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// The end of the leading part of path that names no folder to create: a drive
// ("C:"), the server and share of a UNC path ("\\server\share") or nothing.
std::size_t RootLength(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') return 2;
    if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
        std::size_t separators = 0;
        for (std::size_t i = 2; i < path.size(); ++i) {
            if (IsPathSeparator(path[i]) && ++separators == 2) return i;
        }
        return path.size();
    }
    return 0;
}

}  // namespace

std::optional<std::string> ReadRegistryText(RegistryHive hive, const std::string& keyPath,
                                            const std::string& valueName) {
    HKEY root = hive == RegistryHive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    HKEY key = nullptr;
    if (::RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    char buffer[kRegistryTextLimit + 1] = {};
    DWORD size = static_cast<DWORD>(kRegistryTextLimit);
    const LONG result = ::RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr,
                                           reinterpret_cast<BYTE*>(buffer), &size);
    ::RegCloseKey(key);
    if (result != ERROR_SUCCESS) return std::nullopt;
    // The last byte is never written, so the text ends at the latest there.
    return std::string(buffer);
}

namespace {

// Notes a failed Windows call with the system's message for error.
void NoteWindowsFailure(const std::string& operation, const std::string& path, DWORD error) {
    char message[512] = {};
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                         0, message, sizeof message, nullptr);
    std::string text(message, length);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    NoteFailure(FailureDetail{operation, path, text, std::nullopt});
}

}  // namespace

std::optional<std::string> WindowsHostServices::ReadFileBytes(const std::string& path) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        NoteWindowsFailure("open the file for reading", path, ::GetLastError());
        return std::nullopt;
    }
    HandleCloser closer(file);
    // Pipes, consoles and devices ("CON", "NUL") are refused: only files on disk.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        NoteFailure(FailureDetail{"read the file", path, "not a file on disk", std::nullopt});
        return std::nullopt;
    }
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        NoteWindowsFailure("examine the file", path, ::GetLastError());
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(size.QuadPart) > kMaxTextFileSize) {
        NoteFailure(FailureDetail{"read the file", path, std::string(),
                                  LimitHit{"text file size", kMaxTextFileSize}});
        return std::nullopt;
    }
    // Exhausted memory is not a missing file: std::bad_alloc goes to the caller.
    std::string text;
    text.resize(static_cast<std::size_t>(size.QuadPart));
    // At most the size seen at the start is read, even if the file grows meanwhile.
    std::size_t got = 0;
    while (got < text.size()) {
        DWORD read = 0;
        if (!::ReadFile(file, &text[got], static_cast<DWORD>(text.size() - got), &read, nullptr)) {
            return std::nullopt;
        }
        if (read == 0) break;
        got += read;
    }
    text.resize(got);
    return text;
}

bool WindowsHostServices::WriteTextFile(const std::string& path, std::string_view text) {
    HANDLE file = INVALID_HANDLE_VALUE;
    if (auto found = made_.find(path); found != made_.end()) {
        const MadeFile made = found->second;
        made_.erase(found);
        file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            NoteWindowsFailure("open the temporary file for writing", path, ::GetLastError());
            return false;
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (!::GetFileInformationByHandle(file, &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
            info.dwVolumeSerialNumber != made.volume ||
            ((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow) !=
                made.index ||
            !::SetEndOfFile(file)) {
            NoteFailure(FailureDetail{"write the temporary file", path,
                                      "no longer the file that was made", std::nullopt});
            ::CloseHandle(file);
            return false;
        }
    } else {
        file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            NoteWindowsFailure("create the file", path, ::GetLastError());
            return false;
        }
    }
    HandleCloser closer(file);
    if (!WriteWithCrLf(text, [file](const char* data, std::size_t size) {
            return WriteAll(file, data, size);
        })) {
        return false;
    }
    return closer.Close();
}

std::optional<std::string> WindowsHostServices::MakeTempFile(std::string_view prefix) {
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathA(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return std::nullopt;
    std::string folder(buffer, length);
    for (char& c : folder) {
        if (c == '/') c = '\\';
    }
    if (HoldsLineBreakOrTab(folder) || HoldsLineBreakOrTab(prefix)) return std::nullopt;
    if (folder.back() != '\\') folder += '\\';
    folder.append(prefix.data(), prefix.size());

    for (unsigned attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        std::string path = folder + TempNameSuffix(attempt);
        // CREATE_NEW fails when anything, a planted link included, has the name already.
        HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            BY_HANDLE_FILE_INFORMATION info;
            const bool examined = ::GetFileInformationByHandle(file, &info) != 0;
            ::CloseHandle(file);
            if (!examined) {
                ::DeleteFileA(path.c_str());
                return std::nullopt;
            }
            try {
                made_.insert_or_assign(
                    path, MadeFile{info.dwVolumeSerialNumber,
                                   (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
                                       info.nFileIndexLow});
            } catch (...) {
                ::DeleteFileA(path.c_str());
                throw;
            }
            return path;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return std::nullopt;
    }
    return std::nullopt;
}

std::string WindowsHostServices::TempNameSuffix(unsigned attempt) {
    // Process, time and a running count mixed (splitmix64): different for every call
    // in the process and, very likely, from other processes; a name that is taken all
    // the same costs one more try.
    static std::uint64_t counter = 0;
    LARGE_INTEGER ticks;
    ::QueryPerformanceCounter(&ticks);
    std::uint64_t x = static_cast<std::uint64_t>(ticks.QuadPart) ^
                      (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
                      (++counter * 0x9E3779B97F4A7C15ull) ^ attempt;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    static const char kDigits[] = "0123456789abcdef";
    std::string suffix(8, '0');
    for (char& c : suffix) {
        c = kDigits[x & 0xF];
        x >>= 4;
    }
    return suffix;
}

std::optional<std::vector<FolderEntry>> WindowsHostServices::ListFolder(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::string pattern = path;
    if (!IsPathSeparator(pattern.back())) pattern += kPathSeparator;
    pattern += '*';
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA(pattern.c_str(), &found);
    std::vector<FolderEntry> entries;
    if (find == INVALID_HANDLE_VALUE) {
        // A drive's root lists no "." entry, so an empty root finds nothing at all.
        if (::GetLastError() == ERROR_FILE_NOT_FOUND && IsFolder(AttributesOf(path))) {
            return entries;
        }
        return std::nullopt;
    }
    FindCloser closer(find);
    do {
        if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0) {
            continue;
        }
        FolderEntry entry;
        entry.name = found.cFileName;
        entry.isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.isRegularFile = IsOrdinaryFile(found.dwFileAttributes);
        entries.push_back(std::move(entry));
    } while (::FindNextFileA(find, &found));
    return entries;
}

std::optional<PathInfo> WindowsHostServices::Examine(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    // Backup semantics lets a folder be opened; only its attributes are read.
    HANDLE handle = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    HandleCloser closer(handle);
    BY_HANDLE_FILE_INFORMATION information;
    if (!::GetFileInformationByHandle(handle, &information)) return std::nullopt;
    PathInfo info;
    info.isDirectory = IsFolder(information.dwFileAttributes);
    info.isRegularFile = IsOrdinaryFile(information.dwFileAttributes);
    info.device = information.dwVolumeSerialNumber;
    info.inode =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return info;
}

std::optional<std::string> WindowsHostServices::RealPath(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const DWORD needed = ::GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::nullopt;
    std::string full(needed, '\0');
    const DWORD length = ::GetFullPathNameA(path.c_str(), needed, &full[0], nullptr);
    if (length == 0 || length >= needed) return std::nullopt;
    full.resize(length);
    if (AttributesOf(full) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    // As the system reports a current directory: no trailing separator but at a root.
    while (full.size() > 1 && IsPathSeparator(full.back()) && !IsRoot(full)) full.pop_back();
    return full;
}

bool WindowsHostServices::FileExists(const std::string& path) {
    return IsOrdinaryFile(AttributesOf(path));
}

bool WindowsHostServices::PathExists(const std::string& path) {
    return AttributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

bool WindowsHostServices::RemoveFile(const std::string& path) {
    made_.erase(path);
    return ::DeleteFileA(path.c_str()) != 0;
}

std::optional<std::string> WindowsHostServices::GetEnv(const std::string& name) {
    ::SetLastError(ERROR_SUCCESS);
    DWORD needed = ::GetEnvironmentVariableA(name.c_str(), nullptr, 0);
    if (needed == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    // The value may change between the two calls; try again while it grows.
    while (true) {
        std::string value(needed, '\0');
        const DWORD length = ::GetEnvironmentVariableA(name.c_str(), &value[0], needed);
        if (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        if (length < needed) {
            value.resize(length);
            return value;
        }
        needed = length + 1;
    }
}

bool WindowsHostServices::CreateFolders(const std::string& path) {
    if (path.empty()) return false;
    // Each prefix ending before a separator is created in turn, then the whole path.
    // A failure on the way is no reason to stop (a parent may exist without being
    // creatable or readable); whether the folder exists in the end decides.
    const std::size_t rootLength = RootLength(path);
    for (std::size_t i = rootLength + 1; i <= path.size(); ++i) {
        if (i < path.size() && !IsPathSeparator(path[i])) continue;
        if (IsPathSeparator(path[i - 1])) continue;
        ::CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    }
    return IsFolder(AttributesOf(path));
}

std::optional<int> WindowsHostServices::SpawnAndWait(const std::string& program,
                                                     const std::vector<std::string>& argv) {
    std::string commandLine;
    for (const std::string& argument : argv) {
        if (!commandLine.empty()) commandLine += ' ';
        commandLine += argument;
    }
    // CreateProcess may write to the command line, so it gets a copy it owns.
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    std::memset(&process, 0, sizeof process);
    if (!::CreateProcessA(program.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        return std::nullopt;
    }
    HandleCloser thread(process.hThread);
    HandleCloser child(process.hProcess);
    if (::WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0) return std::nullopt;
    DWORD exitCode = 0;
    if (!::GetExitCodeProcess(process.hProcess, &exitCode)) return std::nullopt;
    return static_cast<int>(exitCode);
}

std::optional<std::string> WindowsHostServices::ImageFolder() {
    return ReadRegistryText(RegistryHive::LocalMachine, kImageFolderKey, kImageFolderValue);
}

std::optional<std::string> WindowsHostServices::MachineDataFolder() {
    char buffer[MAX_PATH + 1] = {};
    if (::SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                           SHGFP_TYPE_DEFAULT, buffer) != S_OK) {
        return std::nullopt;
    }
    return std::string(buffer);
}

HostServices& NativeHost() {
    static WindowsHostServices host;
    return host;
}

}  // namespace rtplan::platform
