// SPDX-License-Identifier: Apache-2.0
// The whole state of a folder as a value: every entry below it with its kind, permission
// bits and, for files, its bytes; two snapshots compare equal when nothing changed.
#ifndef RTPLAN_TESTS_SUPPORT_FOLDER_SNAPSHOT_H
#define RTPLAN_TESTS_SUPPORT_FOLDER_SNAPSHOT_H

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

namespace rtplan::test_support {

// Relative path -> "file 644 <bytes>", "folder 755" or "link <target>".
inline std::map<std::string, std::string> SnapshotFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        char mode[8];
        std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(info.st_mode & 07777));
        std::string relative = path.lexically_relative(folder).generic_string();
        if (S_ISLNK(info.st_mode)) {
            entries[relative] = "link " + fs::read_symlink(path, ec).string();
        } else if (S_ISDIR(info.st_mode)) {
            entries[relative] = std::string("folder ") + mode;
        } else {
            std::ifstream in(path, std::ios::binary);
            entries[relative] =
                std::string("file ") + mode + " " +
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return entries;
}

}  // namespace rtplan::test_support

#endif  // RTPLAN_TESTS_SUPPORT_FOLDER_SNAPSHOT_H
