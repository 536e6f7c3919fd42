// SPDX-License-Identifier: Apache-2.0
// The host's path conventions: the separator put between the parts of a host path, the
// characters taken as separators when a host path is split, and the suffix of programs.
#ifndef RTPLAN_PLATFORM_HOST_PATHS_H
#define RTPLAN_PLATFORM_HOST_PATHS_H

namespace rtplan::platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
// The file system takes "/" as well, so a caller's "C:/dir/file.cdf" splits as expected.
inline constexpr char kPathSeparators[] = "\\/";
// Paths from CDF data written with this separator have it turned into kPathSeparator.
inline constexpr char kForeignSeparator = '/';
inline constexpr char kExecutableSuffix[] = ".exe";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr char kPathSeparators[] = "/";
inline constexpr char kForeignSeparator = '\\';
inline constexpr char kExecutableSuffix[] = "";
#endif

// True when c separates the parts of a host path.
inline bool IsPathSeparator(char c) {
    for (const char* s = kPathSeparators; *s != '\0'; ++s) {
        if (*s == c) return true;
    }
    return false;
}

}  // namespace rtplan::platform

#endif  // RTPLAN_PLATFORM_HOST_PATHS_H
