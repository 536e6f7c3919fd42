// SPDX-License-Identifier: Apache-2.0
// File helpers for test fixtures: fresh folders removed with their content afterwards, a
// scope in which TMPDIR names a test's own folder, and the bytes of a file.
#ifndef RTPLAN_TESTS_SUPPORT_FILE_FIXTURES_H
#define RTPLAN_TESTS_SUPPORT_FILE_FIXTURES_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace rtplan::test_support {

// Makes a fresh folder from pattern (a path ending in "XXXXXX"); its path, or the empty
// text when it cannot be made.
inline std::string MakeTempFolder(std::string pattern) {
    if (::mkdtemp(pattern.data()) == nullptr) return std::string();
    return pattern;
}

// A fresh folder <base>/<prefix>XXXXXX (base /tmp unless given) for the fixtures of one test,
// removed afterwards. Its path is resolved (no links), so that it compares equal to paths the
// library resolves.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "rtplan-test-",
                        const std::string& base = "/tmp") {
        const std::string made = MakeTempFolder(base + "/" + prefix + "XXXXXX");
        if (!made.empty()) path_ = std::filesystem::canonical(made).string();
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }

    // Writes text (bytes as given) to path()/rel, creating folders; returns the path.
    std::string Write(const std::string& rel, const std::string& text) const {
        const std::string full = path_ + "/" + rel;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << text;
        return full;
    }
    // Creates the folder path()/rel (and its parents); returns its path.
    std::string Folder(const std::string& rel) const {
        std::filesystem::create_directories(path_ + "/" + rel);
        return path_ + "/" + rel;
    }
    // Creates the symbolic link path()/rel to target.
    void Link(const std::string& target, const std::string& rel) const {
        std::filesystem::create_symlink(target, path_ + "/" + rel);
    }

private:
    std::string path_;
};

// Sets TMPDIR to folder for its lifetime (where the library puts its temporary outputs);
// the previous value, or its absence, comes back at the end.
class ScopedTmpdir {
public:
    explicit ScopedTmpdir(const std::string& folder) {
        if (const char* previous = ::getenv("TMPDIR")) previous_ = previous;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedTmpdir() {
        if (previous_) {
            ::setenv("TMPDIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    ScopedTmpdir(const ScopedTmpdir&) = delete;
    ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;

private:
    std::optional<std::string> previous_;
};

// The whole content of the file at path, byte for byte (empty when it cannot be read).
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// lines with every occurrence of each host path replaced by its placeholder, so that texts
// naming temporary files can be compared with fixed expectations.
inline std::vector<std::string> SubstitutePaths(
    std::vector<std::string> lines, const std::vector<std::pair<std::string, std::string>>& names) {
    for (std::string& line : lines) {
        for (const auto& [path, placeholder] : names) {
            for (std::size_t at = line.find(path); at != std::string::npos;
                 at = line.find(path, at)) {
                line.replace(at, path.size(), placeholder);
                at += placeholder.size();
            }
        }
    }
    return lines;
}

// text with every LF preceded by CR, as the library writes its text files.
inline std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace rtplan::test_support

#endif  // RTPLAN_TESTS_SUPPORT_FILE_FIXTURES_H
