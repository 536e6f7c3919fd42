// SPDX-License-Identifier: Apache-2.0
// Tests of the target folder handling of the rtplan tool: the settings file and the
// lookup of target files by their target path.
#include <gtest/gtest.h>

#ifdef RTPLAN_HAVE_TOOL_FILES

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"
#include "target_folder.h"

namespace rtplan::tool {
namespace {

namespace fs = std::filesystem;

// Checks, against real files on disk, that settings survive a write and read in a target folder
// and that target files are found whatever the case of the path asked for. Each test gets its own
// base folder with a "target" subfolder opened as root_, and the base is removed afterwards.
// Settings go through root_.Folder(), while lookups take root_ itself. Anything placed in base_
// beside "target" lies outside the root, which the link case relies on.
class TargetFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = test_support::MakeTempFolder(
            (fs::temp_directory_path() / "rtplan-folder-XXXXXX").string());
        // Stops here on failure, since an empty base_ would turn base_ / "target" into a path
        // relative to the current directory.
        ASSERT_FALSE(base_.empty());
        fs::create_directories(base_ / "target");
        std::string problem;
        ASSERT_TRUE(root_.Open(base_ / "target", problem)) << problem;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    // relative must not begin with a slash: operator/ would then drop base_ and write at the
    // host's root.
    void Write(const std::string& relative, const std::string& text) {
        fs::path path = base_ / "target" / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path base_;
    TargetRoot root_;
};

TEST_F(TargetFolderTest, SettingsRoundTripAndMissingFile) {
    TargetSettings settings;
    std::string problem;
    // No settings file has been written yet, so a missing file must count as success with empty
    // values.
    ASSERT_TRUE(ReadTargetSettings(root_.Folder(), settings, problem));
    EXPECT_TRUE(settings.processor.empty());

    settings.processor = "PPC4";
    settings.os = "Nimbus";
    settings.osVersion = "11.4";
    settings.deviceGroup = "RACK9";
    settings.pendingScript = "/tmp/out/rtftp1234";
    settings.pendingOsVersion = "12.1";
    ASSERT_TRUE(WriteTargetSettings(root_.Folder(), settings, problem)) << problem;
    // A fresh object, so the values compared below can only have come from the file.
    TargetSettings read;
    ASSERT_TRUE(ReadTargetSettings(root_.Folder(), read, problem));
    EXPECT_EQ(read.processor, "PPC4");
    EXPECT_EQ(read.os, "Nimbus");
    EXPECT_EQ(read.osVersion, "11.4");
    EXPECT_EQ(read.deviceGroup, "RACK9");
    EXPECT_EQ(read.pendingScript, "/tmp/out/rtftp1234");
    EXPECT_EQ(read.pendingOsVersion, "12.1");
}

TEST_F(TargetFolderTest, SettingsFileToleratesCommentsSpacesAndUnknownKeys) {
    // " processor = ARM7 \r\n" must yield "ARM7", so the blanks and the carriage return are
    // dropped; the unknown key and the line without "=" must not fail the read.
    Write(kSettingsFileName,
          "# hand written\r\n processor = ARM7 \r\nos=Nimbus\ncolour=blue\nnot a line\n");
    TargetSettings settings;
    std::string problem;
    ASSERT_TRUE(ReadTargetSettings(root_.Folder(), settings, problem));
    EXPECT_EQ(settings.processor, "ARM7");
    EXPECT_EQ(settings.os, "Nimbus");
    EXPECT_TRUE(settings.osVersion.empty());
}

TEST_F(TargetFolderTest, FindsTargetFilesIgnoringCase) {
    Write("VTX-RT.INI", "[A]\nk=1\n");
    Write("vtx-rt/Config/Can.ini", "[CAN0]\nBitrate=1\n");
    Write("vtx-rt/config.d/file", "x");
    fs::create_directories(base_ / "outside");
    std::ofstream(base_ / "outside" / "secret.ini") << "[S]\nk=1\n";
    // secret.ini does exist behind this link, so its lookup is refused for leaving the folder, not
    // for a missing file.
    fs::create_symlink(base_ / "outside", base_ / "target" / "linked");

    struct Case {
        const char* targetPath;
        const char* spelled;   // empty: not found
        const char* unusable;  // what the reason for a path that is there but unusable holds
    };
    const Case cases[] = {
        {"/vtx-rt.ini", "/VTX-RT.INI", ""},
        {"/VTX-RT.INI", "/VTX-RT.INI", ""},
        {"/vtx-rt/config/can.ini", "/vtx-rt/Config/Can.ini", ""},
        {"/vtx-rt/config", "", "Is a directory"},  // a folder is not a target file
        {"/vtx-rt/missing.ini", "", ""},
        {"/linked/secret.ini", "", "leads out of the target folder"},  // never through a link
        {"/../outside/secret.ini", "", ""},
        {"/", "", ""},
    };
    for (const Case& c : cases) {
        std::string unusable;
        std::optional<FoundTargetFile> found = FindTargetFile(root_, c.targetPath, &unusable);
        // The two checks are independent: "/vtx-rt/missing.ini" expects neither a file nor a
        // reason, "/vtx-rt/config" no file but a reason.
        if (std::string(c.spelled).empty()) {
            EXPECT_FALSE(found.has_value()) << c.targetPath;
        } else {
            ASSERT_TRUE(found.has_value()) << c.targetPath;
            EXPECT_EQ(found->targetPath, c.spelled);
            EXPECT_TRUE(fs::is_regular_file(found->hostPath));
        }
        if (std::string(c.unusable).empty()) {
            EXPECT_TRUE(unusable.empty()) << c.targetPath << ": " << unusable;
        } else {
            EXPECT_NE(unusable.find(c.unusable), std::string::npos)
                << c.targetPath << ": " << unusable;
        }
    }
}

}  // namespace
}  // namespace rtplan::tool

#else

// Reports a skipped test when RTPLAN_HAVE_TOOL_FILES is not defined.
TEST(TargetFolderTest, NeedsTheTool) {
    GTEST_SKIP() << "the rtplan tool is not part of this build";
}

#endif
