// SPDX-License-Identifier: Apache-2.0
// rtplan_package: a package's description, dependencies with kind and bound, files and the
// INI settings an install merges (inline MERGEINI text and the named files), the same for
// the installed component, and the argument checks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"
#include "rtplan.h"
#include "rtplan_ext.h"

namespace {

using Json = nlohmann::json;
using rtplan::test_support::TempFolder;

// Builds a catalogue of three packages with INI files beside it and checks the JSON that
// rtplan_package returns for pkg.kit, first as a catalogue package and then as an installed
// component. The suite setup writes the files and adds the catalogue once, and leaves the package
// handle in kit_ for the tests to share. Document turns a handle into JSON and Lines picks the key
// lines of one section out of it. The file missing.ini is named here but not written, which
// provides the case of an unreadable file.
const char* const kCatalogue = R"(<?xml version="1.0"?>
<?CDF VERSION="2.0"?>
<INSTALLATION>
<SOFTPKG NAME="pkg.kit" VERSION="1.2" OLDESTCOMPATIBLEVERSION="1.0">
  <TITLE>Logger Kit</TITLE>
  <ABSTRACT>Logs.</ABSTRACT>
  <IMPLEMENTATION>
    <PROCESSOR VALUE="arm"/>
    <OS VALUE="Rtos"><OSVERSION VALUE="10.0"/></OS>
    <CODEBASE FILENAME="bin\kit.so" TARGET="/bin/kit.so" VERSION="1.2"/>
    <DEPENDENCY TYPE="STRICT"><SOFTPKG NAME="pkg.net" VERSION="2.0"><TITLE>Net</TITLE></SOFTPKG></DEPENDENCY>
    <DEPENDENCY><SOFTPKG NAME="pkg.core" VERSION="1.0"/></DEPENDENCY>
    <MERGEINI>
[startup]
Modules=kit;
Level=3
Name=Caf)"
                               "\xE9"
                               R"(
    </MERGEINI>
    <MERGEINI FILENAME="ini\logger.ini" TARGET="\config\logger.ini"/>
    <MERGEINI FILENAME="more.ini"/>
    <MERGEINI FILENAME="missing.ini" TARGET="/gone.ini"/>
  </IMPLEMENTATION>
</SOFTPKG>
<SOFTPKG NAME="pkg.net" VERSION="2.0" TYPE="HIDDEN"><IMPLEMENTATION/></SOFTPKG>
<SOFTPKG NAME="pkg.core" VERSION="1.1" TYPE="HIDDEN"><IMPLEMENTATION/></SOFTPKG>
</INSTALLATION>
)";

Json Document(RtComponent* item) {
    const int32_t length = rtplan_package(item, nullptr, 0);
    EXPECT_GT(length, 0);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    EXPECT_EQ(rtplan_package(item, text.data(), length + 1), length);
    text.resize(static_cast<std::size_t>(length));
    return Json::parse(text);
}

// The key lines of one section of one target file, "" when either is missing.
std::vector<std::string> Lines(const Json& document, const std::string& target,
                               const std::string& section) {
    // Gathers lines in document order from whatever matches. Names are compared exactly, case
    // included, and no match leaves the vector empty, so a missing section fails the caller's
    // comparison.
    std::vector<std::string> lines;
    for (const Json& file : document["iniSettings"]) {
        if (file["target"] != target) continue;
        for (const Json& part : file["sections"]) {
            if (part["name"] != section) continue;
            for (const Json& key : part["keys"]) lines.push_back(key["line"]);
        }
    }
    return lines;
}

class PackageExportTest : public ::testing::Test {
protected:
    // Runs once for the suite, so the catalogue is added a single time however many tests run.
    static void SetUpTestSuite() {
        folder_ = new TempFolder();
        folder_->Folder("ini");
        // The catalogue refers to this file as ini\logger.ini, with a backslash and relative to
        // its own folder.
        folder_->Write("ini/logger.ini", "[OUTPUT]\nPath=/log\n");
        // Merged into the inline data of the same target: the open key gains a value,
        // the closed one is replaced, a new section is appended.
        folder_->Write("more.ini", "[STARTUP]\nModules=extra;\nLevel=5\n[NET]\nPort=80\n");
        // One for each SOFTPKG in the catalogue, the two hidden ones included.
        ASSERT_EQ(AddPackages(folder_->Write("kit.cdf", kCatalogue).c_str()), 3);
        std::vector<RtComponent*> all(64, nullptr);
        const int32_t count = ListPackages("", "", all.data(), 64);
        for (int32_t i = 0; i < count; ++i) {
            char info[512];  // the size given leaves room for the NUL
            if (GetComponentInfo(all[static_cast<std::size_t>(i)], info, sizeof info - 1) < 0)
                continue;
            // A search from position 0 that must match at 0 is a prefix test. The newline closes
            // the name, so a package called pkg.kit2 would not match.
            if (std::string(info).rfind("pkg.kit\n", 0) == 0)
                kit_ = all[static_cast<std::size_t>(i)];
        }
        ASSERT_NE(kit_, nullptr);
    }
    static void TearDownTestSuite() { delete folder_; }

    // Static because GoogleTest creates a new fixture object for each test, and both values must
    // outlive a single one.
    static TempFolder* folder_;
    static RtComponent* kit_;
};

TempFolder* PackageExportTest::folder_ = nullptr;
RtComponent* PackageExportTest::kit_ = nullptr;

// The expected values show what is normalised: the processor "arm" is reported as "ARM", a
// dependency without TYPE is loose, and a missing title is an empty string. The bound comes from
// the dependency, not from the package found: pkg.core is 1.1 in the catalogue, yet the bound is
// ">= 1.0".
TEST_F(PackageExportTest, DescribesThePackage) {
    const Json document = Document(kit_);
    EXPECT_EQ(document["document"], "package");
    EXPECT_EQ(document["installed"], false);
    const Json& fields = document["package"];
    EXPECT_EQ(fields["name"], "pkg.kit");
    EXPECT_EQ(fields["title"], "Logger Kit");
    EXPECT_EQ(fields["visibility"], "visible");
    EXPECT_EQ(fields["processors"], "ARM");
    EXPECT_EQ(fields["os"], Json::parse(R"([{"name": "Rtos", "version": "10.0"}])"));
    EXPECT_EQ(fields["oldestCompatibleVersion"], "1.0");
    // In the order the file declares them, each with its kind and bound.
    EXPECT_EQ(document["dependencies"], Json::parse(R"([
        {"name": "pkg.net", "title": "Net", "version": "2.0", "kind": "strict",
         "bound": "2.0 or compatible with 2.0"},
        {"name": "pkg.core", "title": "", "version": "1.0", "kind": "loose", "bound": ">= 1.0"}
    ])"));
    // Only the CODEBASE entry counts as a file; the named INI files do not appear here.
    ASSERT_EQ(document["files"].size(), 1u);
    EXPECT_EQ(document["files"][0]["target"], "/bin/kit.so");
    EXPECT_EQ(document["files"][0]["version"], "1.2");
    EXPECT_EQ(document["files"][0]["kind"], "normal");
}

TEST_F(PackageExportTest, IniSettingsAreWhatAnInstallMerges) {
    const Json document = Document(kit_);
    std::vector<std::string> targets;
    // Four MERGEINI elements give three targets. The inline text and more.ini have no TARGET, so
    // both land in /vtx-rt.ini, and backslashes in a given target come out as slashes.
    for (const Json& file : document["iniSettings"]) targets.push_back(file["target"]);
    // The inline target first, then the named files in order; an unreadable file still
    // names its target, with nothing in it.
    EXPECT_EQ(targets,
              (std::vector<std::string>{"/vtx-rt.ini", "/config/logger.ini", "/gone.ini"}));
    // Traces the merge: "Modules=kit;" ends in a semicolon and takes on "extra;", "Level=3" does
    // not and becomes "Level=5", and Name occurs only inline and stays. The inline section is
    // written [startup] but is reported as STARTUP.
    EXPECT_EQ(Lines(document, "/vtx-rt.ini", "STARTUP"),
              (std::vector<std::string>{"Modules=kit;extra;", "Level=5", "Name=Caf\u00e9"}));
    EXPECT_EQ(Lines(document, "/vtx-rt.ini", "NET"), (std::vector<std::string>{"Port=80"}));
    EXPECT_EQ(Lines(document, "/config/logger.ini", "OUTPUT"),
              (std::vector<std::string>{"Path=/log"}));
    EXPECT_TRUE(document["iniSettings"][2]["sections"].empty());

    // The indexes rely on the order checked above: first target, its first section, first key. The
    // trailing semicolon leaves the list open and adds no empty value.
    const Json& modules = document["iniSettings"][0]["sections"][0]["keys"][0];
    EXPECT_EQ(modules["values"], Json::parse(R"(["kit", "extra"])"));
    EXPECT_EQ(modules["closed"], false);
    // A value that is not UTF-8 keeps its bytes beside the line.
    const Json& name = document["iniSettings"][0]["sections"][0]["keys"][2];
    // The hex digits are the nine bytes of the line as the catalogue has it, ending in e9, while
    // the line itself shows that byte as the character U+00E9. The raw string of the catalogue is
    // interrupted for this byte because escapes are not processed inside one.
    EXPECT_EQ(name["lineBytes"], "4e616d653d436166e9");
}

TEST_F(PackageExportTest, InstalledComponentHasTheSameSettings) {
    RtConfiguration* configuration = NewConfiguration("ARM", "Rtos", "11.0");
    ASSERT_NE(configuration, nullptr);
    RtComponent* request[] = {kit_};
    std::string script(1 << 16, '\0');
    std::string problems(1 << 12, '\0');
    ASSERT_EQ(Install(configuration, request, 1, script.data(), static_cast<int32_t>(script.size()),
                      problems.data(), static_cast<int32_t>(problems.size())),
              0)
        << problems.c_str();
    std::vector<RtComponent*> installed(8, nullptr);
    const int32_t count = ListComponents(configuration, installed.data(), 8);
    // Only pkg.kit was requested; its two hidden dependencies are installed with it.
    ASSERT_EQ(count, 3);
    Json component;
    for (int32_t i = 0; i < count; ++i) {
        Json document = Document(installed[static_cast<std::size_t>(i)]);
        // Found by name, so the test does not depend on the order in which components are listed.
        if (document["package"]["name"] == "pkg.kit") component = document;
    }
    // A default Json is null, so this stops the test when no component had the name.
    ASSERT_TRUE(component.is_object());
    const Json package = Document(kit_);
    EXPECT_EQ(component["installed"], true);
    EXPECT_EQ(component["iniSettings"], package["iniSettings"]);
    EXPECT_EQ(component["dependencies"], package["dependencies"]);
    EXPECT_EQ(component["files"][0]["target"], "/bin/kit.so");
    // Unlike the target, the name of the source file is not reported for an installed component.
    EXPECT_TRUE(component["files"][0]["fileName"].is_null());
    DestroyConfiguration(configuration);
}

TEST_F(PackageExportTest, RejectsBadArgumentsAndRecordsThem) {
    char buffer[16] = {};
    RtComponent* notAHandle = reinterpret_cast<RtComponent*>(buffer);
    // In order: a null handle, a foreign pointer, a null buffer with a non-zero size, and a
    // negative size.
    const int32_t results[] = {rtplan_package(nullptr, nullptr, 0),
                               rtplan_package(notAHandle, nullptr, 0),
                               rtplan_package(kit_, nullptr, 5), rtplan_package(kit_, buffer, -1)};
    for (int32_t result : results) EXPECT_EQ(result, RTPLAN_INVALID_ARGUMENTS);
    std::string error(512, '\0');
    ASSERT_GT(rtplan_last_error(error.data(), 512), 0);
    EXPECT_EQ(Json::parse(error.c_str())["function"], "rtplan_package");
    // Too small by one: the length is told, nothing written.
    const int32_t length = rtplan_package(kit_, nullptr, 0);
    // Exactly length bytes, which leaves no room for the NUL.
    std::string small(static_cast<std::size_t>(length), '#');
    EXPECT_EQ(rtplan_package(kit_, small.data(), length), length);
    EXPECT_EQ(small, std::string(small.size(), '#'));
}

}  // namespace
