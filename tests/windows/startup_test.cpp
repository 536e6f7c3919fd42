// SPDX-License-Identifier: Apache-2.0
// Tests of the start-up conversion with the Windows rules (run under Wine): the utility's
// path and arguments with "\" separators, the trailing backslash of the image folder, and
// when nothing is started; the registry and the shell folder are replaced.
#include "interface/startup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "platform/host_services_windows.h"

namespace rtplan::interface {
namespace {

// The registry value and the application-data folder replaced; folder creation and
// process start recorded instead of done. Scans go to the real (missing) folders.
class FakeHost : public platform::WindowsHostServices {
public:
    std::optional<std::string> ImageFolder() override { return image; }
    std::optional<std::string> MachineDataFolder() override { return data; }
    bool CreateFolders(const std::string& path) override {
        created.push_back(path);
        return false;
    }
    std::optional<int> SpawnAndWait(const std::string& program,
                                    const std::vector<std::string>& argv) override {
        started.push_back(program);
        arguments = argv;
        return std::nullopt;
    }
    std::optional<std::vector<platform::FolderEntry>> ListFolder(const std::string& path) override {
        listed.push_back(path);
        return std::nullopt;
    }

    std::optional<std::string> image;
    std::optional<std::string> data = std::string("C:\\ProgramData");
    std::vector<std::string> created;
    std::vector<std::string> started;
    std::vector<std::string> arguments;
    std::vector<std::string> listed;
};

TEST(WindowsStartupTest, UtilityBelowTheImageFolderGetsTheQuotedFolders) {
    struct Case {
        std::string image;
        std::string data;
        std::string output;
    };
    const Case cases[] = {
        {"C:\\Images", "C:\\ProgramData", "C:\\ProgramData\\Vantorix\\kestrel"},
        {"C:\\Images\\", "C:\\ProgramData\\", "C:\\ProgramData\\Vantorix\\kestrel"},
        {"D:\\rt images", "C:\\Data", "C:\\Data\\Vantorix\\kestrel"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.image = c.image;
        host.data = c.data;
        platform::ScopedHostOverride use(host);
        catalogue::Catalogue catalogue;
        RunStartupConversion(catalogue);

        std::string folder = c.image;
        if (folder.back() != '\\') folder += '\\';
        EXPECT_EQ(host.created, std::vector<std::string>{c.output}) << c.image;
        EXPECT_EQ(host.started,
                  std::vector<std::string>{folder + "Utilities\\kestrel\\kestrel.exe"});
        // The image folder is passed as read, a trailing backslash kept inside the quotes.
        EXPECT_EQ(host.arguments, (std::vector<std::string>{"kestrel", "-r", "\"" + c.image + "\"",
                                                            "\"" + c.output + "\""}));
        // A utility that cannot be started does not keep the folders from being scanned.
        ASSERT_EQ(host.listed.size(), 2u);
        EXPECT_EQ(host.listed[0], c.image);
        EXPECT_EQ(host.listed[1], c.output);
    }
}

TEST(WindowsStartupTest, NoUsableImageFolderStartsAndScansNothing) {
    const std::optional<std::string> values[] = {std::nullopt, std::string(),
                                                 "C:\\" + std::string(253, 'x')};
    for (const std::optional<std::string>& value : values) {
        FakeHost host;
        host.image = value;
        platform::ScopedHostOverride use(host);
        catalogue::Catalogue catalogue;
        RunStartupConversion(catalogue);
        EXPECT_TRUE(host.created.empty());
        EXPECT_TRUE(host.started.empty());
        EXPECT_TRUE(host.listed.empty());
    }
}

TEST(WindowsStartupTest, WithoutDataFolderOnlyTheImageFolderIsScanned) {
    FakeHost host;
    host.image = "C:\\Images";
    host.data = std::nullopt;
    platform::ScopedHostOverride use(host);
    catalogue::Catalogue catalogue;
    RunStartupConversion(catalogue);
    EXPECT_TRUE(host.created.empty());
    EXPECT_TRUE(host.started.empty());
    EXPECT_EQ(host.listed, std::vector<std::string>{"C:\\Images"});
}

}  // namespace
}  // namespace rtplan::interface
