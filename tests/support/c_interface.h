// SPDX-License-Identifier: Apache-2.0
// Black-box helpers over the C interface only: catalogue files added from inline text,
// packages and installed components found by name, and action scripts read back as lines.
#ifndef RTPLAN_TESTS_SUPPORT_C_INTERFACE_H
#define RTPLAN_TESTS_SUPPORT_C_INTERFACE_H

#include <cstdint>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "rtplan.h"

namespace rtplan::test_support {

// The first line (the name) of GetComponentInfo for a package or component.
inline std::string NameOf(RtComponent* handle) {
    if (handle == nullptr) return "<null>";
    std::string buffer(4097, '\0');
    if (GetComponentInfo(handle, buffer.data(), 4096) < 0) return "<error>";
    return buffer.substr(0, buffer.find('\n'));
}

// The version line of GetComponentInfo.
inline std::string VersionOf(RtComponent* handle) {
    std::string buffer(4097, '\0');
    if (handle == nullptr || GetComponentInfo(handle, buffer.data(), 4096) < 0) return "";
    const std::size_t title = buffer.find('\n');
    const std::size_t version = buffer.find('\n', title + 1);
    return buffer.substr(version + 1, buffer.find('\n', version + 1) - version - 1);
}

// The catalogue package of that name (and version, when one is given), or null.
inline RtComponent* PackageNamed(const std::string& name, const std::string& version = "") {
    std::vector<RtComponent*> packages(8192);
    const int32_t n =
        ListPackagesWGroup("", "", "", packages.data(), static_cast<int32_t>(packages.size()));
    for (int32_t i = 0; i < n; ++i) {
        if (NameOf(packages[i]) == name && (version.empty() || VersionOf(packages[i]) == version))
            return packages[i];
    }
    return nullptr;
}

// The installed components of configuration, as handles (null entries kept).
inline std::vector<RtComponent*> InstalledHandles(RtConfiguration* configuration) {
    std::vector<RtComponent*> handles(4096);
    const int32_t n =
        ListComponents(configuration, handles.data(), static_cast<int32_t>(handles.size()));
    handles.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return handles;
}

// Their names, in installed order; a null handle shows as "<null>".
inline std::vector<std::string> InstalledNames(RtConfiguration* configuration) {
    std::vector<std::string> names;
    for (RtComponent* handle : InstalledHandles(configuration)) names.push_back(NameOf(handle));
    return names;
}

// The catalogue stack named name, from a listing of every stack for configuration.
inline RtStack* StackNamed(RtConfiguration* configuration, const std::string& name) {
    RtStack* current = nullptr;
    std::vector<RtStack*> stacks(8192);
    const int32_t n = ListSoftwareStacks(configuration, &current, stacks.data(),
                                         static_cast<int32_t>(stacks.size()), 1);
    for (int32_t i = 0; i < n; ++i) {
        std::string info(4097, '\0');
        if (GetSoftwareStackInfo(stacks[i], info.data(), 4096) < 0) continue;
        if (info.substr(0, info.find('\n')) == name) return stacks[i];
    }
    return nullptr;
}

// The lines of the action script at path (CR LF taken off).
inline std::vector<std::string> ScriptLines(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The lines of script that name target: a send to it or a delete of it.
inline std::vector<std::string> LinesFor(const std::vector<std::string>& script,
                                         const std::string& target) {
    std::vector<std::string> found;
    for (const std::string& line : script) {
        const bool send =
            line.rfind("send\t", 0) == 0 && line.size() > target.size() &&
            line.compare(line.size() - target.size() - 1, std::string::npos, "\t" + target) == 0;
        if (send || line == "del\t" + target) found.push_back(line);
    }
    return found;
}

// The host file a script sends to target, or empty.
inline std::string SentFile(const std::vector<std::string>& script, const std::string& target) {
    for (const std::string& line : LinesFor(script, target)) {
        if (line.rfind("send\t", 0) != 0) continue;
        return line.substr(5, line.size() - 5 - target.size() - 1);
    }
    return std::string();
}

}  // namespace rtplan::test_support

#endif  // RTPLAN_TESTS_SUPPORT_C_INTERFACE_H
