// SPDX-License-Identifier: Apache-2.0
// Tests of the change driver and the change exports: whole action scripts and
// configuration files for representative changes, the stack rule, blockers
// and problems, the script path, and outputs that fail.
#include "change/change_driver.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../support/file_fixtures.h"
#include "catalogue/catalogue.h"
#include "change/target_output.h"
#include "formats/cdf_writer.h"
#include "interface/buffer_conventions.h"
#include "interface/operations.h"
#include "interface/result_codes.h"
#include "model/software_stack.h"
#include "platform/host_services.h"
#include "target/configuration.h"
#include "target/configuration_file.h"

namespace rtplan::change {
namespace {

using interface::ToInt;
using model::ResultCode;
using Lines = std::vector<std::string>;

// ---- CDF fixtures ----------------------------------------------------------------------

std::string Softpkg(const std::string& name, const std::string& version, const std::string& impl,
                    const std::string& title = "", const std::string& attrs = "") {
    // An empty title leaves out the whole TITLE element, and empty attrs add nothing, not even the
    // leading space. All arguments go into the XML as they are, without escaping, so callers must
    // pass text that is already valid there; impl is expected to be markup from Codebase, Dep or
    // MergeIni, or empty.
    return "<SOFTPKG NAME=\"" + name + "\" VERSION=\"" + version + "\"" +
           (attrs.empty() ? "" : " " + attrs) + ">" +
           (title.empty() ? "" : "<TITLE>" + title + "</TITLE>") + "<IMPLEMENTATION>" + impl +
           "</IMPLEMENTATION></SOFTPKG>\n";
}

// Builds a catalogue entry: file is relative to the folder of the CDF file and target is the path
// on the target machine. Configuration bodies don't use this helper, because there FILENAME itself
// holds the target path and TARGET is absent.
std::string Codebase(const std::string& file, const std::string& target,
                     const std::string& version = "") {
    return "<CODEBASE FILENAME=\"" + file + "\" TARGET=\"" + target + "\"" +
           (version.empty() ? "" : " VERSION=\"" + version + "\"") + "/>";
}

std::string Dep(const std::string& name, const std::string& version) {
    return "<DEPENDENCY><SOFTPKG NAME=\"" + name + "\" VERSION=\"" + version + "\"/></DEPENDENCY>";
}

std::string MergeIni(const std::string& target, const std::string& text) {
    return "<MERGEINI TARGET=\"" + target + "\">" + text + "</MERGEINI>";
}

// Adds the same header and footer that kCfgHead and kCfgTail spell out for expected output, so a
// fixture needs to supply just the elements between them.
std::string Cdf(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<?CDF VERSION=\"1.4\"?>\n<INSTALLATION>\n" + body +
           "</INSTALLATION>\n";
}

using test_support::ReadBytes;
using test_support::WithCrLf;

// Expected configuration text is written with plain LF here. Tests that compare against the file
// on disk pass it through WithCrLf first, while CdfFileText is compared with the LF form directly.
const char kCfgHead[] = "<?xml version=\"1.0\"?>\n<?CDF VERSION=\"1.4\"?>\n<INSTALLATION>\n";
const char kCfgTail[] = "</INSTALLATION>\n";

// A host whose script creation fails (the step after the other files are written).
class NoScriptHost : public platform::PosixHostServices {
public:
    std::optional<std::string> MakeTempFile(std::string_view prefix) override {
        // Just the script prefix is refused. Configuration and INI temporary files still go
        // through the real host, so the failure comes after they exist and their cleanup can be
        // tested.
        if (prefix == kScriptFilePrefix) return std::nullopt;
        return PosixHostServices::MakeTempFile(prefix);
    }
};

// Gives each test a private folder tree with two parts: src_ for CDF input and tmp_ for the
// temporary files the code under test makes. The helpers are public because the table-driven stack
// test calls them through a ChangeDriverTest reference from inside a derived test class, which
// protected access would not allow.
class ChangeDriverTest : public ::testing::Test {
public:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/driverXXXXXX";
        // mkdtemp replaces the six X characters inside pattern itself, so the string holds the
        // real folder name afterwards and must be writable.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Expected lines are matched by path prefix, so links in the temporary path are resolved
        // once here and every later path is built from the resolved form.
        root_ = std::filesystem::canonical(pattern).string();
        tmp_ = root_ + "/tmp";
        src_ = root_ + "/cdf";
        std::filesystem::create_directory(tmp_);
        std::filesystem::create_directory(src_);
        // From here on, temporary files land in tmp_, which starts empty. TempFiles can therefore
        // count exactly what a change has written.
        tmpdir_.emplace(tmp_);
    }
    void TearDown() override {
        // The TMPDIR override ends before the folder it points to is removed.
        tmpdir_.reset();
        std::filesystem::remove_all(root_);
    }

    // Writes a CDF file into the fixture folder and adds its packages to the catalogue.
    void AddPackages(const std::string& name, const std::string& body) {
        const std::string path = src_ + "/" + name;
        // The stream is an unnamed temporary, so it is flushed and closed at the end of this
        // statement. AddPackages on the next line then reads a complete file.
        std::ofstream(path, std::ios::binary) << Cdf(body);
        // A failed ASSERT leaves just this helper, not the calling test; the test goes on and
        // would then fail in Package when the lookup finds nothing.
        ASSERT_GT(catalogue::TheCatalogue().AddPackages(path), 0) << name;
    }

    // The catalogue package of that name and version text, added last.
    const model::Package* Package(const std::string& name, const std::string& version) {
        // The loop has no break, so the last match wins. Fixtures may add the same name and
        // version once per test within a process, and the latest copy is the one whose source
        // folder still exists. Names are compared exactly, case included, which is how StDup and
        // STDUP can be fetched separately.
        const model::Package* found = nullptr;
        for (const model::Package& p : catalogue::TheCatalogue().packages) {
            if (p.identity.name == name && p.identity.version.text() == version) found = &p;
        }
        EXPECT_NE(found, nullptr) << name << " " << version;
        return found;
    }

    // The file goes into root_, not tmp_, so it does not show up in TempFiles. A load failure is
    // recorded but the configuration is still returned.
    std::unique_ptr<target::Configuration> LoadConfig(const std::string& body) {
        const std::string path = root_ + "/config.cdf";
        std::ofstream(path, std::ios::binary) << Cdf(body);
        auto config = std::make_unique<target::Configuration>("", "", "");
        EXPECT_EQ(config->Load(path), model::ResultCode::Success);
        return config;
    }

    std::set<std::string> TempFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tmp_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // The script's lines, CR LF checked, with the host names replaced: <SCRIPT>,
    // <CFG>, <INI1>.. and <SRC> for the fixture folder. Remembers the
    // configuration file's path.
    Lines Script(const std::string& scriptPath) {
        // rfind with start position 0 can match just at the beginning, so this is a prefix test:
        // the script must be in tmp_ and its name must begin with rtftp.
        EXPECT_EQ(scriptPath.rfind(tmp_ + "/rtftp", 0), 0u) << scriptPath;
        const std::string text = ReadBytes(scriptPath);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        Lines lines;
        // Each round takes the text up to the next CR LF and skips both characters. For
        // "a\r\nb\r\n" the separators are at 1 and 4, giving "a" and "b", and start then reaches
        // 6, the size, which ends the loop without adding an empty last line.
        for (std::size_t start = 0, end; start < text.size(); start = end + 2) {
            end = text.find("\r\n", start);
            if (end == std::string::npos) break;
            lines.push_back(text.substr(start, end - start));
            // Catches a lone CR or LF inside a line, which splitting on the pair alone would let
            // through.
            EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos);
        }
        std::vector<std::pair<std::string, std::string>> names{{scriptPath, "<SCRIPT>"},
                                                               {src_, "<SRC>"}};
        // INI paths describe the latest script only, so tests can check their count after each
        // call. cfgFile_ is not cleared; it changes when a script sends a configuration file.
        iniFiles_.clear();
        for (const std::string& line : lines) {
            if (line.rfind("send\t", 0) != 0) continue;
            // The host path starts at index 5, just after "send" and its tab, and runs to the next
            // tab. For "send\t/a/b\t/c" that tab is at 9, so four characters, "/a/b", are taken.
            const std::string source = line.substr(5, line.find('\t', 5) - 5);
            if (source.rfind(tmp_ + "/rtcfg", 0) == 0) {
                cfgFile_ = source;
                names.emplace_back(source, "<CFG>");
            } else if (source.rfind(tmp_ + "/rtini", 0) == 0) {
                // The path is added before the size is read, so numbering starts at 1 and follows
                // the order of the send lines. iniFiles_[0] therefore belongs to <INI1>.
                iniFiles_.push_back(source);
                names.emplace_back(source, "<INI" + std::to_string(iniFiles_.size()) + ">");
            }
        }
        // Replacement waits until all lines are scanned, because a temporary file is named twice,
        // in its send line and in the later ldel line, and both must get the same placeholder.
        return test_support::SubstitutePaths(std::move(lines), names);
    }

    // Install through the export body; returns the result and the script path.
    int32_t Install(target::Configuration& config, const model::PackageList& packages,
                    std::string& path, std::string* problems = nullptr) {
        // Both buffers start as zeros and the export is told they are one byte smaller than they
        // are, so the text ends in NUL. When a change is refused and nothing is stored, path comes
        // back empty, which the refusal tests rely on.
        char script[4096] = {};
        char text[4096] = {};
        const int32_t r = interface::InstallExport(&config, packages, script, sizeof script - 1,
                                                   text, sizeof text - 1);
        path = script;
        if (problems != nullptr) *problems = text;
        return r;
    }

    int32_t Uninstall(target::Configuration& config, const model::ComponentList& components,
                      std::string& path) {
        // Passes no blocker array and a count of 0. Tests that look at the stored blockers call
        // UninstallExport directly.
        char script[4096] = {};
        const int32_t r =
            interface::UninstallExport(&config, components, script, sizeof script - 1, nullptr, 0);
        path = script;
        return r;
    }

    // Optional so that the override can begin in SetUp, once the folder exists, and end in
    // TearDown before the folder is removed.
    std::optional<test_support::ScopedTmpdir> tmpdir_;
    std::string root_;
    std::string tmp_;
    std::string src_;
    // Host path of the configuration file sent by the latest script. Script sets it, so a test
    // must call Script before reading the file through it.
    std::string cfgFile_;
    std::vector<std::string> iniFiles_;
};

// The frame around every written change. The current configuration is renamed to config.old before
// the new one is sent, and the old copy is deleted after all other target actions. The del lines
// name target files and the ldel lines name host temporary files, with the script itself last.
const Lines kEmptyScript = {
    "mkdir\t/vtx-rt",
    "mkdir\t/vtx-rt/system",
    "mkdir\t/vtx-rt/system/",
    "rename\t/vtx-rt/system/config.cdf\t/vtx-rt/system/config.old",
    "send\t<CFG>\t/vtx-rt/system/config.cdf",
    "del\t/vtx-rt/system/config.old",
    "ldel\t<CFG>",
    "ldel\t<SCRIPT>",
};

// The application and its Hidden library, an upgrade, and a package merging INI
// data. The catalogue only grows, so they are added once per process, from one
// folder that lives as long as the process.
class ScriptsTest : public ChangeDriverTest {
public:
    static void SetUpTestSuite() {
        // The suite set-up can run more than once in a process, for example with repeated test
        // runs. The folder name doubles as the done flag, so the packages are not added again.
        if (!suiteSrc_.empty()) return;
        std::string pattern = "/tmp/driversrcXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        suiteSrc_ = std::filesystem::canonical(pattern).string();
        // The handler is registered after the static string was constructed, so it runs before
        // that string is destroyed and can still read the folder name.
        std::atexit([] { std::filesystem::remove_all(suiteSrc_); });
        const std::string path = suiteSrc_ + "/app.cdf";
        // The two App versions share app.bin, while old.bin is just in 1.0 and new.bin just in
        // 2.0. An upgrade thus has one file to replace, one to delete and one to add. Both need
        // the same Lib, which has to survive the upgrade.
        std::ofstream(path, std::ios::binary) << Cdf(
            Softpkg("App", "1.0",
                    Codebase("app.bin", "/opt/app/app.bin") +
                        Codebase("old.bin", "/opt/app/old.bin") + Dep("Lib", "1.0"),
                    "App one") +
            Softpkg("App", "2.0",
                    Codebase("app.bin", "/opt/app/app.bin", "2") +
                        Codebase("new.bin", "/opt/app/new.bin") + Dep("Lib", "1.0"),
                    "App two") +
            Softpkg("Lib", "1.0", Codebase("lib.so", "/opt/lib/lib.so", "1.0"), "Lib",
                    "TYPE=\"HIDDEN\"") +
            Softpkg("IniUser", "1.0",
                    MergeIni("/vtx-rt.ini", "[net]\nk=2;\n") + MergeIni("/cfg/x.ini", "[s]\nk=1\n"),
                    "Ini user"));
        ASSERT_EQ(catalogue::TheCatalogue().AddPackages(path), 4);
    }

    void SetUp() override {
        ChangeDriverTest::SetUp();
        // These packages have their source files in the suite folder, so Script must turn that
        // folder into <SRC>. The base SetUp has to run first because it sets src_ to the per-test
        // folder.
        src_ = suiteSrc_;
    }

    static std::string suiteSrc_;
};

std::string ScriptsTest::suiteSrc_;

TEST_F(ScriptsTest, InstallWithAHiddenDependency) {
    target::Configuration config("", "", "");
    std::string path;
    ASSERT_EQ(Install(config, {Package("App", "1.0")}, path), 0);
    // Folders come first, sorted and without repeats, each path followed by its form with a
    // trailing slash: /opt/app/app.bin gives /opt, /opt/app and /opt/app/. Lib was not asked for,
    // but it is installed through App's dependency and is sent before App.
    EXPECT_EQ(Script(path), (Lines{
                                "mkdir\t/opt",
                                "mkdir\t/opt/app",
                                "mkdir\t/opt/app/",
                                "mkdir\t/opt/lib",
                                "mkdir\t/opt/lib/",
                                "mkdir\t/vtx-rt",
                                "mkdir\t/vtx-rt/system",
                                "mkdir\t/vtx-rt/system/",
                                "rename\t/vtx-rt/system/config.cdf\t/vtx-rt/system/config.old",
                                "send\t<CFG>\t/vtx-rt/system/config.cdf",
                                "#Installing\tLib",
                                "send\t<SRC>/lib.so\t/opt/lib/lib.so",
                                "#Installing\tApp one",
                                "send\t<SRC>/app.bin\t/opt/app/app.bin",
                                "send\t<SRC>/old.bin\t/opt/app/old.bin",
                                "del\t/vtx-rt/system/config.old",
                                "ldel\t<CFG>",
                                "ldel\t<SCRIPT>",
                            }));
    // Entries follow installation order, and FILENAME now holds the target path instead of the
    // source name. The version of lib.so is kept, while App's files, which were given none, get no
    // VERSION attribute.
    const std::string expected =
        std::string(kCfgHead) +
        "<SOFTPKG NAME=\"Lib\" VERSION=\"1.0\" TYPE=\"HIDDEN\" HIDEVERSION=\"NO\">\n"
        "\t<TITLE>Lib</TITLE>\n"
        "\t<IMPLEMENTATION>\n"
        "\t\t<CODEBASE FILENAME=\"/opt/lib/lib.so\" VERSION=\"1.0\"/>\n"
        "\t</IMPLEMENTATION>\n"
        "</SOFTPKG>\n"
        "<SOFTPKG NAME=\"App\" VERSION=\"1.0\" TYPE=\"VISIBLE\" HIDEVERSION=\"NO\">\n"
        "\t<TITLE>App one</TITLE>\n"
        "\t<IMPLEMENTATION>\n"
        "\t\t<CODEBASE FILENAME=\"/opt/app/app.bin\"/>\n"
        "\t\t<CODEBASE FILENAME=\"/opt/app/old.bin\"/>\n"
        "\t\t<DEPENDENCY>\n"
        "\t\t\t<SOFTPKG NAME=\"Lib\" VERSION=\"1.0\"/>\n"
        "\t\t</DEPENDENCY>\n"
        "\t</IMPLEMENTATION>\n"
        "</SOFTPKG>\n" +
        kCfgTail;
    EXPECT_EQ(ReadBytes(cfgFile_), WithCrLf(expected));
    // Writing the script empties the queue, so a later change does not repeat these actions.
    EXPECT_TRUE(config.PendingActions().empty());

    // Installed before the component that needs it (the dependency is taken first).
    // The written file loads back into the same target, and writes the same text.
    target::Configuration loaded("", "", "");
    ASSERT_EQ(loaded.Load(cfgFile_), model::ResultCode::Success);
    EXPECT_EQ(target::CdfFileText(loaded), expected);
    ASSERT_EQ(loaded.Installed().size(), 2u);
    // Loading must tie App's dependency to the very Lib object in the list, not just to an equal
    // name and version.
    EXPECT_EQ(loaded.Installed()[1]->links[0].satisfiedBy, loaded.Installed()[0].get());
}

TEST_F(ScriptsTest, UpgradeReplacesTheOldVersion) {
    target::Configuration config("", "", "");
    std::string path;
    ASSERT_EQ(Install(config, {Package("App", "1.0")}, path), 0);
    // Installing another version of an installed name acts as an upgrade. Lib 1.0 is already there
    // and still needed, so the second script neither sends it nor creates its folder.
    ASSERT_EQ(Install(config, {Package("App", "2.0")}, path), 0);
    // The old version's own file goes first; the shared one stays and is sent again.
    EXPECT_EQ(Script(path), (Lines{
                                "mkdir\t/opt",
                                "mkdir\t/opt/app",
                                "mkdir\t/opt/app/",
                                "mkdir\t/vtx-rt",
                                "mkdir\t/vtx-rt/system",
                                "mkdir\t/vtx-rt/system/",
                                "rename\t/vtx-rt/system/config.cdf\t/vtx-rt/system/config.old",
                                "send\t<CFG>\t/vtx-rt/system/config.cdf",
                                "del\t/opt/app/old.bin",
                                "#Installing\tApp two",
                                "send\t<SRC>/app.bin\t/opt/app/app.bin",
                                "send\t<SRC>/new.bin\t/opt/app/new.bin",
                                "del\t/vtx-rt/system/config.old",
                                "ldel\t<CFG>",
                                "ldel\t<SCRIPT>",
                            }));
    const std::string text = ReadBytes(cfgFile_);
    EXPECT_NE(text.find("<SOFTPKG NAME=\"App\" VERSION=\"2.0\""), std::string::npos);
    // The search includes TYPE="VISIBLE" because VERSION="1.0" alone would also match Lib, which
    // is HIDDEN, and App's dependency on Lib. Only an entry left over from the old App would match
    // the longer text.
    EXPECT_EQ(text.find("VERSION=\"1.0\" TYPE=\"VISIBLE\""), std::string::npos);
    EXPECT_NE(text.find("\t\t<CODEBASE FILENAME=\"/opt/app/app.bin\" VERSION=\"2\"/>\r\n"),
              std::string::npos);
}

// Removing App leaves the Hidden Lib without a dependent, so Lib goes too although it was not
// named in the request.
TEST_F(ScriptsTest, RemovalWithAHiddenCascade) {
    target::Configuration config("", "", "");
    std::string path;
    ASSERT_EQ(Install(config, {Package("App", "1.0")}, path), 0);
    ASSERT_EQ(Uninstall(config, {config.FindInstalled("App")}, path), 0);
    // App's files are deleted in reverse of their install order. The rmdir lines come after the
    // deletes and run from the deepest folder up, so /opt follows both of its subfolders; a folder
    // has to be empty before it can be removed.
    EXPECT_EQ(Script(path), (Lines{
                                "mkdir\t/vtx-rt",
                                "mkdir\t/vtx-rt/system",
                                "mkdir\t/vtx-rt/system/",
                                "rename\t/vtx-rt/system/config.cdf\t/vtx-rt/system/config.old",
                                "send\t<CFG>\t/vtx-rt/system/config.cdf",
                                "del\t/opt/lib/lib.so",
                                "del\t/opt/app/old.bin",
                                "del\t/opt/app/app.bin",
                                "del\t/vtx-rt/system/config.old",
                                "ldel\t<CFG>",
                                "rmdir\t/opt/lib/",
                                "rmdir\t/opt/lib",
                                "rmdir\t/opt/app/",
                                "rmdir\t/opt/app",
                                "rmdir\t/opt",
                                "ldel\t<SCRIPT>",
                            }));
    EXPECT_EQ(ReadBytes(cfgFile_), WithCrLf(std::string(kCfgHead) + kCfgTail));
    EXPECT_TRUE(config.Installed().empty());
}

TEST_F(ScriptsTest, IniDocumentEmptiedByARemoval) {
    target::Configuration config("", "", "");
    // Stands for an INI file the target already has, with content that no package owns. The later
    // removal must leave this content alone.
    config.RecordIni("/vtx-rt.ini", [] {
        model::IniData data;
        formats::ParseIni(data, "[net]\nk=1;\n");
        return data;
    }());
    std::string path;
    ASSERT_EQ(Install(config, {Package("IniUser", "1.0")}, path), 0);
    // Both INI documents are built on the host and sent whole, each followed by an ldel of its
    // temporary file. /vtx-rt.ini is in the root folder, so it needs no mkdir of its own.
    EXPECT_EQ(Script(path), (Lines{
                                "mkdir\t/cfg",
                                "mkdir\t/cfg/",
                                "mkdir\t/vtx-rt",
                                "mkdir\t/vtx-rt/system",
                                "mkdir\t/vtx-rt/system/",
                                "rename\t/vtx-rt/system/config.cdf\t/vtx-rt/system/config.old",
                                "send\t<CFG>\t/vtx-rt/system/config.cdf",
                                "#Installing\tIni user",
                                "send\t<INI1>\t/vtx-rt.ini",
                                "ldel\t<INI1>",
                                "send\t<INI2>\t/cfg/x.ini",
                                "ldel\t<INI2>",
                                "del\t/vtx-rt/system/config.old",
                                "ldel\t<CFG>",
                                "ldel\t<SCRIPT>",
                            }));
    ASSERT_EQ(iniFiles_.size(), 2u);
    // The existing item 1 and the package's item 2 are joined in the one key, giving k=1;2;.
    // Section names are written in upper case.
    EXPECT_EQ(ReadBytes(iniFiles_[0]), "[NET]\r\nk=1;2;\r\n\r\n");
    EXPECT_EQ(ReadBytes(iniFiles_[1]), "[S]\r\nk=1\r\n\r\n");
    // The configuration file records the package's own share of the INI data, which is what a
    // later removal has to take out again.
    EXPECT_NE(ReadBytes(cfgFile_).find(
                  "\t\t<MERGEINI TARGET=\"/cfg/x.ini\">[S]\r\nk=1\r\n\r\n\t\t</MERGEINI>\r\n"),
              std::string::npos);

    ASSERT_EQ(Uninstall(config, {config.FindInstalled("IniUser")}, path), 0);
    EXPECT_EQ(Script(path), (Lines{
                                "mkdir\t/vtx-rt",
                                "mkdir\t/vtx-rt/system",
                                "mkdir\t/vtx-rt/system/",
                                "rename\t/vtx-rt/system/config.cdf\t/vtx-rt/system/config.old",
                                "send\t<CFG>\t/vtx-rt/system/config.cdf",
                                "send\t<INI1>\t/vtx-rt.ini",
                                "ldel\t<INI1>",
                                "del\t/cfg/x.ini",
                                "del\t/vtx-rt/system/config.old",
                                "ldel\t<CFG>",
                                "rmdir\t/cfg/",
                                "rmdir\t/cfg",
                                "ldel\t<SCRIPT>",
                            }));
    ASSERT_EQ(iniFiles_.size(), 1u);
    EXPECT_EQ(ReadBytes(iniFiles_[0]), "[NET]\r\nk=1;\r\n\r\n");
}

TEST_F(ChangeDriverTest, UninstallAllDeletesEverythingAndKeepsTheStack) {
    // The stack lists UaPkg as REQUIRED, yet removing everything must still remove it and keep the
    // stack entry.
    auto config = LoadConfig(
        "<STACK NAME=\"{5A5A5A5A-0000-0000-0000-000000000001}\" "
        "TYPE=\"PREDEFINED\"><TITLE>Base</TITLE>"
        "<STACKITEM NAME=\"UaPkg\" VERSION=\"1.0\" TITLE=\"Ua\" TYPE=\"REQUIRED\"/></STACK>\n" +
        Softpkg("UaPkg", "1.0",
                "<CODEBASE FILENAME=\"/u/a1.bin\"/><CODEBASE FILENAME=\"/u/a2.bin\"/>" +
                    MergeIni("/vtx-rt.ini", "[S]\nk=1;\n")) +
        Softpkg("UbPkg", "1.0", "<CODEBASE FILENAME=\"/u/b.bin\"/>"));
    model::IniData loaded;
    // Item 1 belongs to UaPkg and item 0 to nobody, so after the removal k=0; must remain.
    formats::ParseIni(loaded, "[S]\nk=0;1;\n");
    config->RecordIni("/vtx-rt.ini", loaded);
    char script[4096] = {};
    ASSERT_EQ(interface::UninstallAllExport(config.get(), script, sizeof script - 1), 0);
    // Removal runs backwards through the installed list and through each component's files: b.bin
    // of the second package first, then a2.bin, then a1.bin.
    EXPECT_EQ(Script(script), (Lines{
                                  "mkdir\t/vtx-rt",
                                  "mkdir\t/vtx-rt/system",
                                  "mkdir\t/vtx-rt/system/",
                                  "rename\t/vtx-rt/system/config.cdf\t/vtx-rt/system/config.old",
                                  "send\t<CFG>\t/vtx-rt/system/config.cdf",
                                  "del\t/u/b.bin",
                                  "del\t/u/a2.bin",
                                  "del\t/u/a1.bin",
                                  "send\t<INI1>\t/vtx-rt.ini",
                                  "ldel\t<INI1>",
                                  "del\t/vtx-rt/system/config.old",
                                  "ldel\t<CFG>",
                                  "rmdir\t/u/",
                                  "rmdir\t/u",
                                  "ldel\t<SCRIPT>",
                              }));
    EXPECT_EQ(ReadBytes(iniFiles_[0]), "[S]\r\nk=0;\r\n\r\n");
    // No packages are left, but the stack is written in full. OLDESTCOMPATIBLEVERSION appears as 0
    // although the loaded text did not give one.
    EXPECT_EQ(
        ReadBytes(cfgFile_),
        WithCrLf(std::string(kCfgHead) +
                 "\t<STACK NAME=\"{5A5A5A5A-0000-0000-0000-000000000001}\" TYPE=\"PREDEFINED\">\n"
                 "\t\t<TITLE>Base</TITLE>\n"
                 "\t\t<STACKITEM TYPE=\"REQUIRED\" NAME=\"UaPkg\" VERSION=\"1.0\" "
                 "OLDESTCOMPATIBLEVERSION=\"0\""
                 " TITLE=\"Ua\"/>\n"
                 "</STACK>\n" +
                 kCfgTail));
    EXPECT_TRUE(config->Installed().empty());
    EXPECT_TRUE(config->Files().empty());
    EXPECT_NE(config->CurrentStack(), nullptr);

    // Nothing is left to delete the second time.
    ASSERT_EQ(interface::UninstallAllExport(config.get(), script, sizeof script - 1), 0);
    Lines again = Script(script);
    // Counts deletes of the removed packages' files in the second script; a file that stayed on
    // record or in the queue would show up here.
    EXPECT_EQ(std::count_if(again.begin(), again.end(),
                            [](const std::string& l) { return l.rfind("del\t/u/", 0) == 0; }),
              0);
}

TEST_F(ChangeDriverTest, EmptyChangeWritesTheFixedFrame) {
    target::Configuration config("", "", "");
    std::string path;
    // An empty list is not an error: the result is 0 and the configuration and script are still
    // written.
    ASSERT_EQ(Install(config, {}, path), 0);  // an install whose entries were all null
    EXPECT_EQ(Script(path), kEmptyScript);
    EXPECT_EQ(ReadBytes(cfgFile_), WithCrLf(std::string(kCfgHead) + kCfgTail));
    // Just the configuration file and the script; no INI document changed, so none was created.
    EXPECT_EQ(TempFiles().size(), 2u);
}

// ---- the stack -------------------------------------------------------------------------

TEST_F(ChangeDriverTest, StackDroppedFirstByChangesKeptByUninstallAll) {
    // StDup and STDUP differ in case only. The catalogue keeps both, but asking to install them
    // together is refused as a duplicate, so component names are matched without regard to case
    // there.
    AddPackages("stack.cdf",
                Softpkg("StDup", "1.0", "") + Softpkg("STDUP", "2.0", "") +
                    Softpkg("StNew", "1.0", "<CODEBASE FILENAME=\"n\" TARGET=\"/s/n\"/>"));
    struct Case {
        const char* label;
        // A plain function pointer, so the lambdas can't capture anything and get the fixture as
        // an argument.
        int32_t (*run)(ChangeDriverTest&, target::Configuration&);
        int32_t result;
    };
    const Case cases[] = {
        {"Install",
         [](ChangeDriverTest& t, target::Configuration& c) {
             std::string path;
             return t.Install(c, {t.Package("StNew", "1.0")}, path);
         },
         0},
        {"Install refused as duplicate",
         [](ChangeDriverTest& t, target::Configuration& c) {
             std::string path;
             return t.Install(c, {t.Package("StDup", "1.0"), t.Package("STDUP", "2.0")}, path);
         },
         ToInt(ResultCode::DuplicateComponent)},
        {"Uninstall of nothing",
         [](ChangeDriverTest& t, target::Configuration& c) {
             std::string path;
             return t.Uninstall(c, {}, path);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        target::Configuration config("", "", "");
        // Each case starts with a fresh configuration that has a stack, so the null check
        // afterwards shows what that one call did.
        config.SetCurrentStack(std::make_unique<model::SoftwareStack>("S"));
        EXPECT_EQ(c.run(*this, config), c.result);
        // The stack is gone after the refused install too: it is dropped before the request is
        // checked, and a refusal does not bring it back.
        EXPECT_EQ(config.CurrentStack(), nullptr);
    }
    target::Configuration config("", "", "");
    config.SetCurrentStack(std::make_unique<model::SoftwareStack>("S"));
    std::string path;
    ASSERT_EQ(UninstallEverything(config, &path), ResultCode::Success);
    ASSERT_NE(config.CurrentStack(), nullptr);
    // Called for its side effect: it sets cfgFile_ to the file this change wrote, which the next
    // line reads.
    Script(path);
    EXPECT_NE(ReadBytes(cfgFile_).find("<STACK NAME=\"S\""), std::string::npos);

    // The driver records the stack it is given (a stack apply) and writes it.
    model::ConflictSet u;
    model::ConflictSet i;
    // The last argument hands over ownership of a new stack, which takes the place of the one that
    // was set. StNew is installed in the same call, so the removal further down has a file to
    // delete.
    ASSERT_EQ(ChangeConfiguration(catalogue::TheCatalogue(), config, {}, {Package("StNew", "1.0")},
                                  u, i, &path, std::make_unique<model::SoftwareStack>("Applied")),
              ResultCode::Success);
    ASSERT_NE(config.CurrentStack(), nullptr);
    EXPECT_EQ(config.CurrentStack()->name, "Applied");
    Script(path);
    EXPECT_NE(ReadBytes(cfgFile_).find("<STACK NAME=\"Applied\""), std::string::npos);

    // Without a script path the change is made and queued, nothing is written.
    const std::set<std::string> before = TempFiles();
    ASSERT_EQ(UninstallEverything(config, nullptr), ResultCode::Success);
    EXPECT_EQ(TempFiles(), before);
    // The queue holds the bare action. The mkdir, rename, send and cleanup lines of the frame are
    // added when a script is written, so they are not in it. The earlier send of this file was
    // already written and is not here either.
    EXPECT_EQ(config.PendingActions().Lines(), Lines{"del\t/s/n"});
}

// ---- blockers, problems and the script path ---------------------------------------------

class RefusalsTest : public ChangeDriverTest {
protected:
    void SetUp() override {
        ChangeDriverTest::SetUp();
        // RfBase is needed by both versions of RfUser, so it can't be removed while either stays
        // or arrives. RfNeedy depends on a package that this fixture does not define.
        AddPackages("refuse.cdf", Softpkg("RfBase", "1.0", Codebase("b", "/rf/b"), "Base title") +
                                      Softpkg("RfUser", "1.0", Dep("RfBase", "1.0"), "User one") +
                                      Softpkg("RfUser", "2.0", Dep("RfBase", "1.0"), "User two") +
                                      Softpkg("RfNeedy", "1.0", Dep("RfMissing", "3.0"), "Needy"));
        std::string path;
        ASSERT_EQ(Install(config_, {Package("RfBase", "1.0"), Package("RfUser", "1.0")}, path), 0);
        // Taken after the first install, so it already holds that install's configuration file and
        // script. A refused change must leave the set exactly as it is.
        before_ = TempFiles();
    }

    target::Configuration config_{"", "", ""};
    std::set<std::string> before_;
};

TEST_F(RefusalsTest, UninstallStoresTheBlockingComponents) {
    model::Component* base = config_.FindInstalled("RfBase");
    model::Component* user = config_.FindInstalled("RfUser");
    struct Case {
        int32_t blockerCount;
        std::vector<RtComponent*> expected;
    };
    // Made-up addresses that are compared but not dereferenced. A slot that still holds one was
    // not written.
    auto* s0 = reinterpret_cast<RtComponent*>(0x5050);
    auto* s1 = reinterpret_cast<RtComponent*>(0x5151);
    // There is one blocker, RfUser. With room for two, just the first slot is written and the
    // second keeps its marker; with a count of 0 the array pointer is null and the result code is
    // still HasDependents.
    const Case cases[] = {
        {2, {interface::ToHandle(user), s1}}, {1, {interface::ToHandle(user), s1}}, {0, {s0, s1}}};
    for (const Case& c : cases) {
        RtComponent* blockers[2] = {s0, s1};
        char script[64] = {};
        EXPECT_EQ(
            interface::UninstallExport(&config_, {base}, script, 63,
                                       c.blockerCount > 0 ? blockers : nullptr, c.blockerCount),
            ToInt(ResultCode::HasDependents));
        EXPECT_EQ(std::vector<RtComponent*>(blockers, blockers + 2), c.expected) << c.blockerCount;
        EXPECT_STREQ(script, "");
    }
    // A refusal leaves no trace: no new temporary files, no queued actions and both components
    // still installed.
    EXPECT_EQ(TempFiles(), before_);
    EXPECT_TRUE(config_.PendingActions().empty());
    EXPECT_EQ(config_.Installed().size(), 2u);
}

TEST_F(RefusalsTest, ChangeStoresBlockersFromTheInstallCount) {
    model::Component* base = config_.FindInstalled("RfBase");
    const model::Package* v2 = Package("RfUser", "2.0");
    auto* sentinel = reinterpret_cast<RtComponent*>(0x7000);
    struct Case {
        int32_t installCount;
        int32_t blockerCount;
        int stored;  // index of the stored blocker, -1 for none
    };
    // Blockers are stored from index installCount, and blockerCount is the size of the whole
    // array. With 3 and 5 the first free slot is 3; with 3 and 3 there is no room, so nothing is
    // stored; with 3 and 4 slot 3 just fits. A negative count such as -2 acts as 0.
    const Case cases[] = {{3, 5, 3}, {3, 3, -1}, {3, 4, 3}, {-2, 5, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.installCount << "/" << c.blockerCount);
        std::vector<RtComponent*> blockers(5, sentinel);
        // 200 spaces and a final NUL, so a call that stores no problems can be told from one that
        // writes an empty text.
        std::string problems(200, ' ');
        problems.push_back('\0');
        char script[64] = {};
        EXPECT_EQ(interface::ChangeExport(&config_, {base}, {v2}, c.installCount, blockers.data(),
                                          c.blockerCount, problems.data(), 200, script, 63),
                  ToInt(ResultCode::HasDependents));
        std::vector<RtComponent*> expected(5, sentinel);
        // The blocker named is RfUser 2.0, not the installed 1.0: the install would replace 1.0,
        // and the new version still needs RfBase. The first three fields describe the needed
        // component, the last three the one that needs it.
        const std::string line = "RfBase\t1.0\tBase title\tRfUser\t2.0\tUser two\n";
        if (c.stored >= 0) {
            // The stored handle is that of the catalogue package, because version 2.0 is not
            // installed and has no component. In the plain uninstall the handle is a component's.
            expected[c.stored] = interface::ToHandle(v2);
            EXPECT_EQ(problems.substr(0, line.size()), line);
        } else {
            // With no slot for the blocker, the problem text is not written either, though the
            // result code is the same.
            EXPECT_EQ(problems, std::string(200, ' ') + '\0');
        }
        EXPECT_EQ(blockers, expected);
    }
    EXPECT_EQ(TempFiles(), before_);
    EXPECT_EQ(config_.Installed().size(), 2u);
}

TEST_F(RefusalsTest, InstallProblemsAsPairList) {
    std::string path;
    std::string problems;
    EXPECT_EQ(Install(config_, {Package("RfNeedy", "1.0")}, path, &problems),
              ToInt(ResultCode::MissingRequired));
    EXPECT_EQ(path, "");
    // Two triples of name, version and title, the missing package first. RfMissing has no known
    // title, so its field is empty and two tabs meet. Unlike the line from ChangeExport, this text
    // has no newline at the end.
    EXPECT_EQ(problems, "RfMissing\t3.0\t\tRfNeedy\t1.0\tNeedy");
    EXPECT_EQ(TempFiles(), before_);
}

TEST_F(RefusalsTest, ScriptPathThatDoesNotFitAfterTheWork) {
    // A buffer of exactly the path's length: the change is made and written,
    // the buffer stays untouched.
    std::string probe;
    // An empty install that yields a script path to measure. Later script paths have the same
    // folder, prefix and length, so this size is exact for them too.
    ASSERT_EQ(Install(config_, {}, probe), 0);
    const auto size = static_cast<int32_t>(probe.size());
    std::string script(static_cast<std::size_t>(size) + 1, '\x01');
    // The size passed equals the path length, which leaves no room for the ending NUL. If the path
    // has 40 characters, 40 is refused and 41 is enough.
    EXPECT_EQ(interface::UninstallExport(&config_, {config_.FindInstalled("RfUser")}, script.data(),
                                         size, nullptr, 0),
              ToInt(ResultCode::BufferOverflow));
    // No part of the path is stored on overflow; every byte, including the one past the stated
    // size, keeps its marker.
    EXPECT_EQ(script, std::string(static_cast<std::size_t>(size) + 1, '\x01'));
    // RfUser is gone and RfBase remains, so the error reports just the path that could not be
    // returned. The queue is empty because the script itself was written, and repeating the
    // uninstall would not be the same request.
    EXPECT_EQ(config_.Installed().size(), 1u);
    EXPECT_TRUE(config_.PendingActions().empty());
    // One byte more is enough.
    std::string path;
    char buffer[4096] = {};
    EXPECT_EQ(interface::UninstallAllExport(&config_, buffer, size + 1), 0);
    EXPECT_EQ(std::string(buffer).size(), probe.size());
}

// A blocked component that the install removes (a Hidden one whose only
// dependent the new version replaces) is not removed a second time.
TEST_F(ChangeDriverTest, ChangeSkipsABlockedComponentTheInstallRemoved) {
    // CsVis 2.0 drops the dependency on CsHid, so replacing 1.0 takes away the reason that blocks
    // the removal of CsHid.
    AddPackages(
        "cascade.cdf",
        Softpkg("CsHid", "1.0", Codebase("h", "/cs/h.bin"), "", "TYPE=\"HIDDEN\"") +
            Softpkg("CsVis", "1.0", Codebase("v1", "/cv/v1.bin") + Dep("CsHid", "1.0"), "V one") +
            Softpkg("CsVis", "2.0", Codebase("v2", "/cv/v2.bin"), "V two"));
    target::Configuration config("", "", "");
    std::string path;
    ASSERT_EQ(Install(config, {Package("CsVis", "1.0")}, path), 0);
    ASSERT_EQ(config.Installed().size(), 2u);
    char script[4096] = {};
    // The request names CsHid for removal and CsVis 2.0 for installation. CsHid is blocked by
    // CsVis 1.0 at first; the upgrade then removes 1.0 and CsHid with it, so the whole change
    // succeeds with result 0.
    ASSERT_EQ(
        interface::ChangeExport(&config, {config.FindInstalled("CsHid")}, {Package("CsVis", "2.0")},
                                1, nullptr, 0, nullptr, 0, script, 4095),
        0);
    ASSERT_EQ(config.Installed().size(), 1u);
    EXPECT_EQ(config.Installed()[0]->identity.version.text(), "2.0");
    Lines lines = Script(script);
    // h.bin is deleted once, although both the request and the cascade cover it. /cs becomes empty
    // and is removed, while /cv stays because v2.bin is sent there.
    EXPECT_EQ(lines, (Lines{
                         "mkdir\t/cv",
                         "mkdir\t/cv/",
                         "mkdir\t/vtx-rt",
                         "mkdir\t/vtx-rt/system",
                         "mkdir\t/vtx-rt/system/",
                         "rename\t/vtx-rt/system/config.cdf\t/vtx-rt/system/config.old",
                         "send\t<CFG>\t/vtx-rt/system/config.cdf",
                         "del\t/cs/h.bin",
                         "del\t/cv/v1.bin",
                         "#Installing\tV two",
                         "send\t<SRC>/v2\t/cv/v2.bin",
                         "del\t/vtx-rt/system/config.old",
                         "ldel\t<CFG>",
                         "rmdir\t/cs/",
                         "rmdir\t/cs",
                         "ldel\t<SCRIPT>",
                     }));
}

// ---- outputs that fail -------------------------------------------------------------------

TEST_F(ChangeDriverTest, FailedOutputKeepsTheChangeAndItsQueue) {
    AddPackages("fail.cdf", Softpkg("FoPkg", "1.0", Codebase("f", "/fo/f.bin"), "Fo"));
    // Placed in root_, outside tmp_, so it does not count as a temporary file. As TMPDIR it fails
    // because no file can be created beneath a regular file.
    const std::string regularFile = root_ + "/plain";
    std::ofstream(regularFile) << "x";
    struct Case {
        const char* label;
        bool noScript;       // the script cannot be created (everything else was written)
        std::string tmpdir;  // a TMPDIR that cannot take files
    };
    const Case cases[] = {
        {"script cannot be created", true, ""},
        {"TMPDIR is a regular file", false, regularFile},
        {"TMPDIR is missing", false, root_ + "/missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        target::Configuration config("", "", "");
        std::string path;
        NoScriptHost host;
        // Optional so that the override can be limited to some cases and ended before the second
        // output. It is declared after host and so is destroyed first, while the host it refers to
        // still exists.
        std::optional<platform::ScopedHostOverride> override;
        if (c.noScript) override.emplace(host);
        if (!c.tmpdir.empty()) setenv("TMPDIR", c.tmpdir.c_str(), 1);
        EXPECT_EQ(Install(config, {Package("FoPkg", "1.0")}, path), ToInt(ResultCode::FileIoError));
        // Restored before any check, because the next Install needs a working folder again. The
        // calls to TempFiles use tmp_ directly and do not depend on the variable.
        setenv("TMPDIR", tmp_.c_str(), 1);
        override.reset();
        EXPECT_EQ(path, "");
        // In the first case the configuration file had already been written when the script
        // failed, so this also checks that the failed output removes its own leftovers.
        EXPECT_TRUE(TempFiles().empty());
        // The change is made; its actions wait, exactly as planning queued them.
        EXPECT_EQ(config.Installed().size(), 1u);
        EXPECT_EQ(config.PendingActions().Lines(),
                  (Lines{"#Installing\tFo", "send\t" + src_ + "/f\t/fo/f.bin"}));

        // The next output carries them once, inside one frame.
        ASSERT_EQ(Install(config, {}, path), 0);
        EXPECT_EQ(Script(path), (Lines{
                                    "mkdir\t/fo",
                                    "mkdir\t/fo/",
                                    "mkdir\t/vtx-rt",
                                    "mkdir\t/vtx-rt/system",
                                    "mkdir\t/vtx-rt/system/",
                                    "rename\t/vtx-rt/system/config.cdf\t/vtx-rt/system/config.old",
                                    "send\t<CFG>\t/vtx-rt/system/config.cdf",
                                    "#Installing\tFo",
                                    "send\t<SRC>/f\t/fo/f.bin",
                                    "del\t/vtx-rt/system/config.old",
                                    "ldel\t<CFG>",
                                    "ldel\t<SCRIPT>",
                                }));
        EXPECT_NE(ReadBytes(cfgFile_).find("<SOFTPKG NAME=\"FoPkg\""), std::string::npos);
        // Empties tmp_ for the next case, which expects no temporary files after its failure.
        // TempFiles returns a finished set of names, so removing files does not disturb the loop.
        for (const std::string& name : TempFiles()) std::filesystem::remove(tmp_ + "/" + name);
    }
}

}  // namespace
}  // namespace rtplan::change
