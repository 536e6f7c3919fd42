// SPDX-License-Identifier: Apache-2.0
// Shared by the benchmarks that go through the C interface: a temporary folder for generated
// files (also the library's TMPDIR for target output), snippets of CDF text, and the listed
// handles found by name.
#ifndef RTPLAN_BENCH_BENCH_FILES_H
#define RTPLAN_BENCH_BENCH_FILES_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "rtplan.h"

namespace rtplan::bench {

// A fresh folder under the temporary folder, removed with its content at the end; while it
// lives TMPDIR names it.
class Folder {
public:
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "rtplan-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        setenv("TMPDIR", path_.c_str(), 1);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    // Writes text to path()/name (folders made as needed); returns the file's path.
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string file = path_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string Dependency(const std::string& name, const char* version = "1.0") {
    return "<DEPENDENCY><SOFTPKG NAME=\"" + name + "\" VERSION=\"" + version + "\"/></DEPENDENCY>";
}

// A SOFTPKG of version 1.0 with one IMPLEMENTATION, and a TITLE when title is not empty.
inline std::string Softpkg(const std::string& name, const char* type,
                           const std::string& implementation,
                           const std::string& title = std::string()) {
    return "<SOFTPKG NAME=\"" + name + "\" VERSION=\"1.0\" TYPE=\"" + type + "\">" +
           (title.empty() ? std::string() : "<TITLE>" + title + "</TITLE>") + "<IMPLEMENTATION>" +
           implementation + "</IMPLEMENTATION></SOFTPKG>\n";
}

// A file as a configuration file records it: its target path as FILENAME.
inline std::string RecordedFile(const std::string& target) {
    return "<CODEBASE FILENAME=\"" + target + "\" VERSION=\"1.0\"/>";
}

// Every package of the catalogue, in catalogue order (the list starts with room for atLeast).
inline std::vector<RtComponent*> AllPackages(std::size_t atLeast = 1 << 16) {
    std::vector<RtComponent*> handles(atLeast + 16);
    int32_t n = ListPackages("", "", handles.data(), static_cast<int32_t>(handles.size()));
    while (n == RTPLAN_BUFFER_OVERFLOW) {
        handles.resize(handles.size() * 2);
        n = ListPackages("", "", handles.data(), static_cast<int32_t>(handles.size()));
    }
    handles.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return handles;
}

inline std::vector<RtComponent*> Components(RtConfiguration* configuration) {
    std::vector<RtComponent*> handles(1 << 16);
    const int32_t n =
        ListComponents(configuration, handles.data(), static_cast<int32_t>(handles.size()));
    handles.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return handles;
}

// The name of a package or component: the first line of its description (a small buffer
// first, a large one when the description does not fit).
inline std::string NameOf(RtComponent* item) {
    std::vector<char> info(512);
    if (GetComponentInfo(item, info.data(), static_cast<int32_t>(info.size() - 1)) ==
        RTPLAN_BUFFER_OVERFLOW) {
        info.assign(1 << 20, '\0');
        GetComponentInfo(item, info.data(), static_cast<int32_t>(info.size() - 1));
    }
    info.back() = '\0';
    const std::string text(info.data());
    return text.substr(0, text.find('\n'));
}

// The listed package or component of this name; the last one listed wins; null when none.
inline RtComponent* FindNamed(const std::vector<RtComponent*>& items, const std::string& name) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (NameOf(*it) == name) return *it;
    }
    return nullptr;
}

}  // namespace rtplan::bench

#endif  // RTPLAN_BENCH_BENCH_FILES_H
