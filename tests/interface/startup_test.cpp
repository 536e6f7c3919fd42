// SPDX-License-Identifier: Apache-2.0
// Tests of the start-up conversion of stack images: when the utility runs and with what,
// which folders are created and scanned in which order, and that it happens once.
#include "interface/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"
#include "catalogue/catalogue.h"
#include "platform/host_services.h"

namespace rtplan::interface {
namespace {

using test_support::TempFolder;

// Builds the smallest CDF text these tests need: one package, version 1, with an empty
// implementation. The name is pasted in without escaping, so it must not hold characters special
// to XML such as & or a quote.
std::string Cdf(const std::string& packageName) {
    return "<?xml version=\"1.0\"?>\n<?CDF VERSION=\"1.4\"?>\n<INSTALLATION>\n<SOFTPKG NAME=\"" +
           packageName + "\" VERSION=\"1\"><IMPLEMENTATION></IMPLEMENTATION></SOFTPKG>\n" +
           "</INSTALLATION>\n";
}

// Keeps catalogue order and duplicates, so comparing the result checks the order in which files
// were loaded as well as which ones were.
std::vector<std::string> PackageNames(const catalogue::Catalogue& catalogue) {
    std::vector<std::string> names;
    for (const model::Package& p : catalogue.packages) names.push_back(p.identity.name);
    return names;
}

// Environment, folder creation and process start replaced; listing goes to the real file
// system only below realRoot (so that no test depends on what the host holds elsewhere).
class FakeHost : public platform::PosixHostServices {
public:
    // Answers from env alone, so variables of the real process cannot leak into a case. A missing
    // key gives nullopt while a stored empty string comes back as an empty value, which keeps
    // "unset" and "empty" apart.
    std::optional<std::string> GetEnv(const std::string& name) override {
        auto found = env.find(name);
        if (found == env.end()) return std::nullopt;
        return found->second;
    }
    // The event is recorded before the root check, so a refused creation still shows in the log.
    // Outside realRoot the answer is false and the host's file system stays untouched.
    bool CreateFolders(const std::string& path) override {
        events.push_back("create " + path);
        return InRealRoot(path) && PosixHostServices::CreateFolders(path);
    }
    // Starts no process. A nullopt result stands for a program that could not be started, and 1
    // for one that ran; argv is kept for comparison, a later start replacing that of an earlier
    // one.
    std::optional<int> SpawnAndWait(const std::string& program,
                                    const std::vector<std::string>& argv) override {
        events.push_back("spawn " + program);
        arguments = argv;
        if (!startable) return std::nullopt;
        return 1;
    }
    std::optional<std::vector<platform::FolderEntry>> ListFolder(const std::string& path) override {
        events.push_back("list " + path);
        // A refused folder gives nullopt, as opposed to an empty list, after the attempt has been
        // logged.
        if (!InRealRoot(path)) return std::nullopt;
        return PosixHostServices::ListFolder(path);
    }

    std::map<std::string, std::string> env;
    bool startable = false;
    // With this default the paths used in the tests fall outside the root, so creation and listing
    // are refused until a test sets it to its own temporary folder.
    std::string realRoot = "/nonexistent-root-for-tests";
    // One log shared by creation, start and listing, so that their relative order can be compared
    // and not just their number.
    std::vector<std::string> events;
    std::vector<std::string> arguments;

private:
    // Matches a prefix at position 0 only. The added slash keeps siblings out: with root /tmp/r,
    // /tmp/r/a passes, but /tmp/r2/a and /tmp/r itself do not.
    bool InRealRoot(const std::string& path) const { return path.rfind(realRoot + "/", 0) == 0; }
};

// ---- what is started ----------------------------------------------------------------------

TEST(StartupConversionTest, WhatIsCreatedStartedAndScanned) {
    // One slash and 254 letters make 255 bytes, the longest image folder the cases accept; the
    // case that appends one more letter reaches 256 and expects no event at all.
    const std::string long255 = "/" + std::string(254, 'i');
    struct Case {
        const char* label;
        // nullopt leaves the variable unset, whereas an empty string sets it to an empty value.
        std::optional<std::string> images;
        std::optional<std::string> data;
        std::vector<std::string> events;  // empty: nothing happens at all
        // The whole argument vector with the program name first; it stays empty when no start is
        // attempted.
        std::vector<std::string> arguments;
    } cases[] = {
        {"no image folder", std::nullopt, "/data", {}, {}},
        {"an empty image folder", "", "/data", {}, {}},
        {"an image folder of 256 bytes", long255 + "j", "/data", {}, {}},
        {"the utility below the image folder, both folders quoted",
         "/img",
         "/data",
         {"create /data/Vantorix/kestrel", "spawn /img/Utilities/kestrel/kestrel", "list /img",
          "list /data/Vantorix/kestrel"},
         {"kestrel", "-r", "\"/img\"", "\"/data/Vantorix/kestrel\""}},
        {"a trailing slash is not doubled and stays inside the quotes",
         "/img/",
         "/data/",
         {"create /data/Vantorix/kestrel", "spawn /img/Utilities/kestrel/kestrel", "list /img/",
          "list /data/Vantorix/kestrel"},
         {"kestrel", "-r", "\"/img/\"", "\"/data/Vantorix/kestrel\""}},
        {"spaces stay within one argument",
         "/my images",
         "/my data",
         {"create /my data/Vantorix/kestrel", "spawn /my images/Utilities/kestrel/kestrel",
          "list /my images", "list /my data/Vantorix/kestrel"},
         {"kestrel", "-r", "\"/my images\"", "\"/my data/Vantorix/kestrel\""}},
        {"no data folder: the default one",
         "/img",
         std::nullopt,
         {"create /var/lib/Vantorix/kestrel", "spawn /img/Utilities/kestrel/kestrel", "list /img",
          "list /var/lib/Vantorix/kestrel"},
         {"kestrel", "-r", "\"/img\"", "\"/var/lib/Vantorix/kestrel\""}},
        {"an empty data folder: the default one",
         "/img",
         "",
         {"create /var/lib/Vantorix/kestrel", "spawn /img/Utilities/kestrel/kestrel", "list /img",
          "list /var/lib/Vantorix/kestrel"},
         {"kestrel", "-r", "\"/img\"", "\"/var/lib/Vantorix/kestrel\""}},
        {"an image folder of exactly 255 bytes is used",
         long255,
         "/data",
         {"create /data/Vantorix/kestrel", "spawn " + long255 + "/Utilities/kestrel/kestrel",
          "list " + long255, "list /data/Vantorix/kestrel"},
         {"kestrel", "-r", "\"" + long255 + "\"", "\"/data/Vantorix/kestrel\""}},
    };
    for (const Case& c : cases) {
        FakeHost host;
        if (c.images) host.env[platform::kImageFolderVariable] = *c.images;
        if (c.data) host.env[platform::kDataFolderVariable] = *c.data;
        // RunStartupConversion takes no host, so the fake reaches it through this override. It is
        // declared after host and therefore ends before host is destroyed.
        platform::ScopedHostOverride override(host);
        catalogue::Catalogue catalogue;
        RunStartupConversion(catalogue);
        // Comparing the full log also catches extra or reordered calls. Creation is refused and
        // the start fails in these cases, so the expected list events show that both scans go
        // ahead regardless.
        EXPECT_EQ(host.events, c.events) << c.label;
        EXPECT_EQ(host.arguments, c.arguments) << c.label;
    }
}

// ---- what ends up in the catalogue --------------------------------------------------------

TEST(StartupConversionTest, CatalogueFilledFromImageFolderFirst) {
    struct Case {
        const char* label;
        bool imageVariable;
        bool utilityStarts;
        std::vector<std::string> packages;
    } cases[] = {
        {"image folder first, then the output folder", true, true, {"FromImage", "Earlier"}},
        {"files of an earlier run are loaded when the utility cannot start",
         true,
         false,
         {"FromImage", "Earlier"}},
        {"without an image folder nothing is scanned", false, true, {}},
    };
    for (const Case& c : cases) {
        TempFolder root;
        // Named so that a scan in name order would take the output folder first.
        root.Write("z-images/FromImage.cdf", Cdf("FromImage"));
        root.Write("a-data/Vantorix/kestrel/Earlier.cdf", Cdf("Earlier"));
        FakeHost host;
        // Without this the fake would refuse to list the temporary folders and no package could be
        // loaded.
        host.realRoot = root.path();
        host.startable = c.utilityStarts;
        if (c.imageVariable) host.env[platform::kImageFolderVariable] = root.path() + "/z-images";
        // Set in the case without an image folder too, where Earlier.cdf also exists; the empty
        // catalogue expected there thus comes from the missing image folder alone.
        host.env[platform::kDataFolderVariable] = root.path() + "/a-data";
        platform::ScopedHostOverride override(host);
        catalogue::Catalogue catalogue;
        RunStartupConversion(catalogue);
        EXPECT_EQ(PackageNames(catalogue), c.packages) << c.label;
    }
}

// ---- the real utility ---------------------------------------------------------------------

// Sets an environment variable for the lifetime of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied into a string because the setenv that follows may invalidate the
        // pointer getenv returned.
        if (const char* old = getenv(name)) previous_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // A variable that was unset before is removed again, since restoring it as an empty string
        // would be a different state.
        if (previous_) {
            setenv(name_, previous_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive this object.
    const char* name_;
    std::optional<std::string> previous_;
};

// A file that cannot be opened yields no lines, so a utility that did not run shows up as a failed
// comparison.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(StartupConversionTest, RealUtilityConvertsIntoTheCreatedOutputFolder) {
    TempFolder root;
    // The space in the folder name checks that a real process start passes each path as a single
    // argument.
    const std::string images = root.path() + "/stack images";
    const std::string output = root.path() + "/data/not/yet/Vantorix/kestrel";
    root.Write("stack images/FromImage.cdf", Cdf("FromImage"));
    // Records its arguments, strips the quotes of the output folder and writes a CDF file
    // there; it fails on purpose, which must not matter.
    const std::string utility = root.Write("stack images/Utilities/kestrel/kestrel",
                                           "#!/bin/sh\n"
                                           "printf '%s\\n' \"$@\" > '" +
                                               root.path() +
                                               "/args'\n"
                                               "out=${3#\\\"}\n"
                                               "out=${out%\\\"}\n"
                                               "cat > \"$out/Converted.cdf\" <<'EOF'\n" +
                                               Cdf("Converted") +
                                               "EOF\n"
                                               "exit 3\n");
    // The script needs execute permission to be started, so the test stops here if that cannot be
    // set.
    ASSERT_EQ(chmod(utility.c_str(), 0755), 0);

    ScopedEnv imageVariable(platform::kImageFolderVariable, images);
    ScopedEnv dataVariable(platform::kDataFolderVariable, root.path() + "/data/not/yet");
    catalogue::Catalogue catalogue;
    RunStartupConversion(catalogue);

    // The shell's "$@" leaves out the program name, so the list begins with -r, unlike the vector
    // FakeHost records. The quotes are part of the arguments, which is why the script strips them
    // from the third one.
    EXPECT_EQ(ReadLines(root.path() + "/args"),
              (std::vector<std::string>{"-r", "\"" + images + "\"", "\"" + output + "\""}));
    EXPECT_TRUE(std::filesystem::is_directory(output));
    // The script makes no folder itself, so Converted can appear only if the output folder existed
    // before the start and was scanned after it. The script's exit code of 3 must not prevent that
    // scan.
    EXPECT_EQ(PackageNames(catalogue), (std::vector<std::string>{"FromImage", "Converted"}));
}

// ---- once per process -----------------------------------------------------------------------

// The only test of this program that touches the process's start-up state.
TEST(StartupConversionTest, RunsOncePerProcess) {
    FakeHost host;
    host.env[platform::kImageFolderVariable] = "/img";
    host.env[platform::kDataFolderVariable] = "/data";
    platform::ScopedHostOverride override(host);
    // The fake's start fails here, as startable is left false, so the second call also shows that
    // a failed start is not tried again.
    EnsureStartupDone();
    EnsureStartupDone();
    int spawns = 0;
    for (const std::string& event : host.events) spawns += event.rfind("spawn ", 0) == 0;
    // Exactly one, so a first call that did nothing would fail the test just like a second call
    // that repeated the work.
    EXPECT_EQ(spawns, 1);
}

}  // namespace
}  // namespace rtplan::interface
