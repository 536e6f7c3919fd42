// SPDX-License-Identifier: Apache-2.0
// Tests of host paths on Windows (run under Wine): "\" as the separator in paths from CDF
// data, the folder of a CDF file, and the order and form of the folder scan.
#include "platform/host_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "model/path_rules.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace rtplan {
namespace {

// A fresh folder below the system's temporary folder (as its full path), removed afterwards.
class TempFolder {
public:
    TempFolder() {
        char base[MAX_PATH + 1] = {};
        ::GetTempPathA(MAX_PATH + 1, base);
        path_ = std::string(base) + "rtplan-paths-" + std::to_string(::GetCurrentProcessId()) +
                "-" + std::to_string(++count_);
        std::filesystem::create_directories(path_);
        char full[MAX_PATH + 1] = {};
        ::GetFullPathNameA(path_.c_str(), MAX_PATH + 1, full, nullptr);
        path_ = full;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

    void Write(const std::string& rel, const std::string& text) const {
        const std::string full = path_ + "\\" + rel;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << text;
    }

private:
    static inline int count_ = 0;
    std::string path_;
};

std::string Cdf(const std::string& name) {
    return "<?xml version=\"1.0\"?>\r\n<?CDF VERSION=\"1.4\"?>\r\n<INSTALLATION>\r\n<SOFTPKG "
           "NAME=\"" +
           name +
           "\" VERSION=\"1\"><IMPLEMENTATION></IMPLEMENTATION></SOFTPKG>\r\n</INSTALLATION>\r\n";
}

TEST(WindowsHostPathsTest, SlashesFromCdfDataBecomeBackslashes) {
    EXPECT_EQ(platform::kPathSeparator, '\\');
    EXPECT_EQ(model::ToHostPath("bin/sub/a.out"), "bin\\sub\\a.out");
    EXPECT_EQ(model::ToHostPath("bin\\mixed/a.out"), "bin\\mixed\\a.out");
    EXPECT_EQ(model::ToHostPath(""), "");
}

TEST(WindowsHostPathsTest, FolderOfIsAbsoluteWithoutChangingTheCurrentDirectory) {
    TempFolder temp;
    temp.Write("pkgs\\a.cdf", Cdf("A"));
    char before[MAX_PATH + 1] = {};
    ::GetCurrentDirectoryA(MAX_PATH + 1, before);
    struct Case {
        std::string path;
        std::string folder;
    };
    const Case cases[] = {
        {temp.path() + "\\pkgs\\a.cdf", temp.path() + "\\pkgs"},
        {temp.path() + "/pkgs/a.cdf", temp.path() + "\\pkgs"},
        {temp.path() + "\\pkgs\\..\\pkgs\\a.cdf", temp.path() + "\\pkgs"},
        {"a.cdf", before},
        // A folder that does not exist leaves the path as given.
        {temp.path() + "\\none\\a.cdf", temp.path() + "\\none\\a.cdf"},
    };
    for (const Case& c : cases) EXPECT_EQ(catalogue::FolderOf(c.path), c.folder) << c.path;
    char after[MAX_PATH + 1] = {};
    ::GetCurrentDirectoryA(MAX_PATH + 1, after);
    EXPECT_STREQ(before, after);
}

TEST(WindowsHostPathsTest, ScanVisitsFilesThenSubfoldersInNameOrder) {
    TempFolder temp;
    for (const char* rel : {"b.cdf", "A.CDF", "c.cdf", "notes.txt", "x.cdfbak", "sub\\z.cdf",
                            "Sub2\\y.cdf", "sub\\deeper\\d.cdf", ".svn\\hidden.cdf"}) {
        temp.Write(rel, Cdf("P"));
    }
    const std::string& t = temp.path();
    const std::vector<std::string> expected = {
        t + "\\A.CDF",
        t + "\\b.cdf",
        t + "\\c.cdf",
        t + "\\sub\\z.cdf",
        t + "\\sub\\deeper\\d.cdf",
        t + "\\Sub2\\y.cdf",
    };
    // With and without a trailing separator, and written with "/", the same files.
    for (const std::string& folder : {t, t + "\\"}) {
        std::vector<std::string> found;
        catalogue::ScanFolder(folder, "*.cdf", found);
        EXPECT_EQ(found, expected) << folder;
    }
    catalogue::Catalogue catalogue;
    EXPECT_EQ(catalogue.FindPackages(t + "/"), 6);
    EXPECT_EQ(catalogue.packages.front().folder, t);
    EXPECT_EQ(catalogue.packages.back().folder, t + "\\Sub2");
}

}  // namespace
}  // namespace rtplan
