// SPDX-License-Identifier: Apache-2.0
// Windows implementation of the host services (built on Windows only), and the
// registry read that names the image folder of the start-up conversion.
#ifndef RTPLAN_PLATFORM_HOST_SERVICES_WINDOWS_H
#define RTPLAN_PLATFORM_HOST_SERVICES_WINDOWS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/host_services.h"

namespace rtplan::platform {

// Where the image folder is named: value "Path" under this key of the local machine.
inline constexpr char kImageFolderKey[] = "SOFTWARE\\Vantorix\\RT Images";
inline constexpr char kImageFolderValue[] = "Path";
// At most this many bytes of a registry value are requested; the buffer holds one
// more, zeroed, so the text always ends.
inline constexpr std::size_t kRegistryTextLimit = 255;
// How many names MakeTempFile tries before it gives up (each try that finds the
// name taken goes on with the next one).
inline constexpr unsigned kTempNameAttempts = 100;

enum class RegistryHive { LocalMachine, CurrentUser };

// The text of registry value `valueName` under `keyPath` of `hive`: the key is
// opened for reading, at most 255 bytes of the value are requested, and the bytes
// up to the first NUL are the text (the value's registry type is not checked).
// Empty optional when the key cannot be opened, the value is missing, or its data
// as stored (a string's terminator included) is longer than 255 bytes.
std::optional<std::string> ReadRegistryText(RegistryHive hive, const std::string& keyPath,
                                            const std::string& valueName);

// The services through the Win32 API, with 8-bit strings in the ANSI code page:
// - ReadFileBytes and WriteTextFile read and write in binary, and the text-mode
//   line-end work is done by this library (CR LF joined on reading, by ReadTextFile or
//   the readers, LF written as CR LF), so the byte 0x1A is an ordinary byte, as on
//   every host.
// - MakeTempFile creates the file with CREATE_NEW in the folder GetTempPath names
//   (every "/" in it turned into "\"), under prefix + TempNameSuffix(attempt).
// - ListFolder lists with FindFirstFile and FindNextFile; identities are left zero.
// - Examine gives the volume serial number as device and the file index as inode
//   (links and junctions followed); it fails when they cannot be read.
// - RealPath is GetFullPathName (the current directory is never changed) of a path
//   that exists, without a trailing separator except for a drive's root.
// - SpawnAndWait joins the arguments with single spaces into the command line,
//   unchanged (a caller quotes what needs quotes), starts the program with
//   CreateProcess and waits for it.
// - ImageFolder reads kImageFolderValue under kImageFolderKey of the local machine;
//   MachineDataFolder is the shell's common application-data folder (its default
//   location, created when missing).
class WindowsHostServices : public HostServices {
public:
    std::optional<std::string> ReadFileBytes(const std::string& path) override;
    bool WriteTextFile(const std::string& path, std::string_view text) override;
    std::optional<std::string> MakeTempFile(std::string_view prefix) override;
    std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) override;
    std::optional<PathInfo> Examine(const std::string& path) override;
    std::optional<std::string> RealPath(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool PathExists(const std::string& path) override;
    bool RemoveFile(const std::string& path) override;
    std::optional<std::string> GetEnv(const std::string& name) override;
    bool CreateFolders(const std::string& path) override;
    std::optional<int> SpawnAndWait(const std::string& program,
                                    const std::vector<std::string>& argv) override;
    std::optional<std::string> ImageFolder() override;
    std::optional<std::string> MachineDataFolder() override;

protected:
    // The files MakeTempFile made and nothing has written yet, by path, with the
    // volume serial number and file index they had: WriteTextFile writes such a path
    // only while it names that very file (no reparse point, no other file put there).
    struct MadeFile {
        std::uint32_t volume;
        std::uint64_t index;
    };
    std::unordered_map<std::string, MadeFile> made_;

    // The part of a temporary file's name after its prefix on try `attempt` (0 first):
    // eight lower-case hexadecimal digits that differ from call to call. Tests
    // replace it to make a name that is taken already.
    virtual std::string TempNameSuffix(unsigned attempt);
};

}  // namespace rtplan::platform

#endif  // RTPLAN_PLATFORM_HOST_SERVICES_WINDOWS_H
