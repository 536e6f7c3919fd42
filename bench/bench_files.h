// SPDX-License-Identifier: Apache-2.0
// Shared by the benchmarks that go through the C interface: a temporary folder for generated
// files (also the library's TMPDIR for target output), and snippets of CDF text.
#ifndef RTPLAN_BENCH_BENCH_FILES_H
#define RTPLAN_BENCH_BENCH_FILES_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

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

}  // namespace rtplan::bench

#endif  // RTPLAN_BENCH_BENCH_FILES_H
