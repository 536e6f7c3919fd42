// SPDX-License-Identifier: Apache-2.0
// Memory exhaustion at every allocation of a change: the N-th operator new of the call fails,
// for every N the call makes. The call then either succeeds with exactly the result and
// output of an undisturbed run, or returns RTPLAN_INTERNAL_ERROR with the configuration as it
// was and no output file left behind; either way the configuration stays usable (no null or
// duplicate component, later calls behave). Only the C interface is used.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "../support/c_interface.h"
#include "../support/failing_allocations.h"
#include "../support/file_fixtures.h"
#include "rtplan.h"

namespace rtplan::test_support {
namespace {

using Lines = std::vector<std::string>;

constexpr int32_t kScriptSize = 4095;
constexpr unsigned long kMostPoints = 100000;

// The catalogue every scenario works with: A in two versions (the second drops its Hidden
// dependency H and changes its INI data), B needing H with an INI file beside the catalogue
// and inline INI data, a plain C, and a stack of A 2.0, B and H.
const char kCatalogue[] =
    "<?CDF VERSION=\"1.4\"?>\n<INSTALLATION>\n"
    "<SOFTPKG NAME=\"SwA\" VERSION=\"1.0\"><TITLE>A one</TITLE><IMPLEMENTATION>"
    "<CODEBASE FILENAME=\"a1.bin\" TARGET=\"/sw/a.bin\" VERSION=\"1.0\"/>"
    "<CODEBASE FILENAME=\"shared.bin\" TARGET=\"/sw/shared.bin\"/>"
    "<DEPENDENCY><SOFTPKG NAME=\"SwH\" VERSION=\"1.0\"/></DEPENDENCY>"
    "<MERGEINI TARGET=\"/vtx-rt.ini\">[A]\nkey=1\n</MERGEINI>"
    "</IMPLEMENTATION></SOFTPKG>\n"
    "<SOFTPKG NAME=\"SwA\" VERSION=\"2.0\"><TITLE>A two</TITLE><IMPLEMENTATION>"
    "<CODEBASE FILENAME=\"a2.bin\" TARGET=\"/sw/a2.bin\" VERSION=\"2.0\"/>"
    "<CODEBASE FILENAME=\"shared.bin\" TARGET=\"/sw/shared.bin\"/>"
    "<MERGEINI TARGET=\"/vtx-rt.ini\">[A]\nkey=2\n</MERGEINI>"
    "</IMPLEMENTATION></SOFTPKG>\n"
    "<SOFTPKG NAME=\"SwH\" VERSION=\"1.0\" TYPE=\"HIDDEN\"><IMPLEMENTATION>"
    "<CODEBASE FILENAME=\"h.bin\" TARGET=\"/sw/lib/h.bin\"/>"
    "</IMPLEMENTATION></SOFTPKG>\n"
    "<SOFTPKG NAME=\"SwB\" VERSION=\"1.0\"><TITLE>B</TITLE><IMPLEMENTATION>"
    "<CODEBASE FILENAME=\"b.bin\" TARGET=\"/sw/b.bin\"/>"
    "<DEPENDENCY><SOFTPKG NAME=\"SwH\" VERSION=\"1.0\"/></DEPENDENCY>"
    "<MERGEINI FILENAME=\"logger.ini\" TARGET=\"/vtx-rt/config/logger.ini\"/>"
    "<MERGEINI TARGET=\"/vtx-rt.ini\">[Network Stack]\nport=7;\n</MERGEINI>"
    "</IMPLEMENTATION></SOFTPKG>\n"
    "<SOFTPKG NAME=\"SwC\" VERSION=\"1.0\"><IMPLEMENTATION>"
    "<CODEBASE FILENAME=\"c.bin\" TARGET=\"/sw/c.bin\"/>"
    "</IMPLEMENTATION></SOFTPKG>\n"
    "<STACK NAME=\"{5A5A0014-0000-4000-8000-0000000000F0}\" TYPE=\"GOLD\"><TITLE>Sweep</TITLE>"
    "<STACKITEM TYPE=\"REQUIRED\" NAME=\"SwA\" VERSION=\"2.0\"/>"
    "<STACKITEM TYPE=\"REQUIRED\" NAME=\"SwB\" VERSION=\"1.0\"/>"
    "<STACKITEM TYPE=\"REQUIRED\" NAME=\"SwH\" VERSION=\"1.0\"/></STACK>\n"
    "</INSTALLATION>\n";

// The catalogue, added once per process.
class SweepCatalogue {
public:
    static const SweepCatalogue& Get() {
        static const SweepCatalogue catalogue;
        return catalogue;
    }
    const std::string& folder() const { return folder_.path(); }
    const std::string& configurationFile() const { return configurationFile_; }

private:
    SweepCatalogue() {
        folder_.Write("logger.ini", "[Logger]\nlevel=2\n");
        const std::string path = folder_.Write("sweep.cdf", kCatalogue);
        EXPECT_EQ(AddPackages(path.c_str()), 5);
        // A configuration file as an output writes it, for the load scenario.
        TempFolder out;
        ScopedTmpdir tmpdir(out.path());
        RtConfiguration* configuration = NewConfiguration("", "", "");
        RtComponent* packages[3] = {PackageNamed("SwA", "1.0"), PackageNamed("SwB"),
                                    PackageNamed("SwC")};
        char script[kScriptSize + 1] = {};
        EXPECT_EQ(Install(configuration, packages, 3, script, kScriptSize, nullptr, 0), RTPLAN_OK);
        configurationFile_ = folder_.Write(
            "config.cdf", ReadBytes(SentFile(ScriptLines(script), "/vtx-rt/system/config.cdf")));
        DestroyConfiguration(configuration);
    }
    TempFolder folder_;
    std::string configurationFile_;
};

// One configuration in its state before the call, and the call's arguments and buffers,
// all made before the sweep is armed.
struct Session {
    RtConfiguration* configuration = nullptr;  // the one the checks use afterwards
    RtComponent* removals[4] = {};
    RtComponent* installs[4] = {};
    RtComponent* blockers[4] = {};
    RtStack* stack = nullptr;
    RtConfiguration* loaded = nullptr;
    char script[kScriptSize + 1] = {};
    char problems[1024] = {};
};

using Versioned = std::vector<std::pair<std::string, std::string>>;  // (name, version)

struct Scenario {
    const char* name;
    Versioned installedBefore;
    std::vector<std::string> removals;  // installed components the call removes
    Versioned installs;                 // packages the call installs
    std::function<int32_t(Session&)> call;
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

RtComponent* InstalledNamed(RtConfiguration* configuration, const std::string& name) {
    for (RtComponent* component : InstalledHandles(configuration)) {
        if (NameOf(component) == name) return component;
    }
    return nullptr;
}

RtStack* SweepStack(RtConfiguration* configuration) {
    return StackNamed(configuration, "{5A5A0014-0000-4000-8000-0000000000F0}");
}

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> scenarios = {
        {"Install",
         {{"SwA", "1.0"}},
         {},
         {{"SwA", "2.0"}, {"SwB", ""}},
         [](Session& s) {
             return Install(s.configuration, s.installs, 2, s.script, kScriptSize, s.problems,
                            1023);
         }},
        {"Change",
         {{"SwA", "1.0"}, {"SwC", "1.0"}},
         {"SwC"},
         {{"SwA", "2.0"}, {"SwB", ""}},
         [](Session& s) {
             return Change(s.configuration, s.removals, 1, s.installs, 2, s.blockers, 4, s.problems,
                           1023, s.script, kScriptSize);
         }},
        {"Uninstall",
         {{"SwB", "1.0"}, {"SwC", "1.0"}},
         {"SwB"},
         {},
         [](Session& s) {
             return Uninstall(s.configuration, s.removals, 1, s.script, kScriptSize, s.blockers, 4);
         }},
        {"UninstallAll",
         {{"SwA", "1.0"}, {"SwB", "1.0"}, {"SwC", "1.0"}},
         {},
         {},
         [](Session& s) { return UninstallAll(s.configuration, s.script, kScriptSize); }},
        {"ApplySoftwareStack",
         {{"SwA", "1.0"}, {"SwC", "1.0"}},
         {},
         {},
         [](Session& s) {
             return ApplySoftwareStack(s.configuration, s.stack, s.problems, 1023, s.script,
                                       kScriptSize);
         }},
        {"LoadConfiguration",
         {},
         {},
         {},
         [](Session& s) {
             return LoadConfiguration(SweepCatalogue::Get().configurationFile().c_str(), "", "", "",
                                      0, &s.loaded);
         }},
    };
    return scenarios;
}

// What a call left: its result, the installed components, and its output with every host
// file it names replaced by that file's content.
struct Outcome {
    int32_t result = 0;
    Lines installed;
    Lines output;

    bool operator==(const Outcome& other) const {
        return result == other.result && installed == other.installed && output == other.output;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    out << "result " << outcome.result << "\ninstalled:";
    for (const std::string& name : outcome.installed) out << " " << name;
    out << "\noutput:\n";
    for (const std::string& line : outcome.output) out << line << "\n";
    return out;
}

Lines OutputOf(const std::string& script, const std::string& folder) {
    if (script.empty()) return Lines();
    Lines output;
    for (std::string line : ScriptLines(script)) {
        std::size_t at = line.find(folder);
        while (at != std::string::npos) {
            const std::size_t end = std::min(line.find('\t', at), line.size());
            const std::string path = line.substr(at, end - at);
            const std::string shown = path == script ? "<script>" : "<" + ReadBytes(path) + ">";
            line.replace(at, path.size(), shown);
            at = line.find(folder, at + shown.size());
        }
        output.push_back(line);
    }
    return output;
}

std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

void ClearFolder(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
}

class AllocationSweepTest : public ::testing::TestWithParam<Scenario> {
protected:
    AllocationSweepTest() : tmpdir_(out_.path()) { SweepCatalogue::Get(); }

    // A fresh configuration holding the scenario's components and a target INI file.
    Session Prepare() const {
        Session session;
        session.configuration = NewConfiguration("", "", "");
        EXPECT_EQ(LoadINIData(session.configuration, "/vtx-rt.ini", "[Base]\nx=1\n"), RTPLAN_OK);
        for (const auto& [name, version] : GetParam().installedBefore) {
            RtComponent* packages[1] = {PackageNamed(name, version)};
            char script[kScriptSize + 1] = {};
            EXPECT_EQ(Install(session.configuration, packages, 1, script, kScriptSize, nullptr, 0),
                      RTPLAN_OK);
        }
        const Scenario& scenario = GetParam();
        for (std::size_t i = 0; i < scenario.removals.size(); ++i)
            session.removals[i] = InstalledNamed(session.configuration, scenario.removals[i]);
        for (std::size_t i = 0; i < scenario.installs.size(); ++i)
            session.installs[i] =
                PackageNamed(scenario.installs[i].first, scenario.installs[i].second);
        session.stack = SweepStack(session.configuration);
        ClearFolder(out_.path());
        return session;
    }

    // The call's result; a configuration it loaded takes the place of the prepared one.
    static int32_t Finish(Session& session, int32_t result) {
        if (session.loaded != nullptr) {
            EXPECT_EQ(result, RTPLAN_OK) << "a failed load handed out a configuration";
            DestroyConfiguration(session.configuration);
            session.configuration = session.loaded;
            session.loaded = nullptr;
        }
        return result;
    }

    Outcome Run(Session& session) const {
        Outcome outcome;
        outcome.result = Finish(session, GetParam().call(session));
        outcome.installed = InstalledNames(session.configuration);
        if (outcome.result == RTPLAN_OK) outcome.output = OutputOf(session.script, out_.path());
        return outcome;
    }

    // The configuration after the call is usable: its components are listed without null
    // or duplicate entries, and validation, install, linked components and the removal of
    // everything work on it.
    static void ExpectUsable(RtConfiguration* configuration) {
        const std::vector<RtComponent*> handles = InstalledHandles(configuration);
        std::set<std::string> names;
        for (RtComponent* handle : handles) {
            ASSERT_NE(handle, nullptr) << "a null component is listed";
            EXPECT_TRUE(names.insert(NameOf(handle)).second)
                << NameOf(handle) << " is installed twice";
        }
        RtComponent* packages[1] = {PackageNamed("SwC")};
        EXPECT_LE(ValidateInstall(configuration, packages, 1, nullptr, 0), RTPLAN_OK);
        RtComponent* linkedPackages[8] = {PackageNamed("SwB")};
        RtComponent* linkedComponents[8] = {};
        EXPECT_GE(FindLinkedComponents(PackageNamed("SwH"), configuration, 7, linkedPackages, 8,
                                       linkedComponents, 8),
                  RTPLAN_OK);
        char script[kScriptSize + 1] = {};
        const int32_t installed =
            Install(configuration, packages, 1, script, kScriptSize, nullptr, 0);
        EXPECT_TRUE(installed == RTPLAN_OK || installed == RTPLAN_DUPLICATE_COMPONENT) << installed;
        std::memset(script, 0, sizeof script);
        EXPECT_EQ(UninstallAll(configuration, script, kScriptSize), RTPLAN_OK);
        EXPECT_EQ(InstalledNames(configuration), Lines());
    }

    // Thousands of outputs are written and removed: in memory where the host has a
    // file system there.
    TempFolder out_{"rtplan-sweep-",
                    std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp"};
    ScopedTmpdir tmpdir_;
};

TEST_P(AllocationSweepTest, EveryAllocationFailureLeavesTheConfigurationAsItWas) {
    Session reference = Prepare();
    const Outcome expected = Run(reference);
    ASSERT_EQ(expected.result, RTPLAN_OK) << expected;
    DestroyConfiguration(reference.configuration);

    unsigned long failed = 0;
    unsigned long points = 0;
    for (unsigned long n = 1; n < kMostPoints; ++n, ++points) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        Session session = Prepare();
        const Lines before = InstalledNames(session.configuration);
        const std::set<std::string> filesBefore = FilesIn(out_.path());
        gAllocations.count = 0;
        gAllocations.failAt = n;
        int32_t result = GetParam().call(session);
        gAllocations.failAt = 0;
        result = Finish(session, result);
        const bool reached = gAllocations.count >= n;
        if (result == RTPLAN_OK) {
            Outcome outcome;
            outcome.result = result;
            outcome.installed = InstalledNames(session.configuration);
            outcome.output = OutputOf(session.script, out_.path());
            EXPECT_EQ(outcome, expected) << "a call that succeeded gave another result";
        } else {
            ++failed;
            EXPECT_EQ(result, RTPLAN_INTERNAL_ERROR);
            EXPECT_EQ(InstalledNames(session.configuration), before);
            EXPECT_EQ(FilesIn(out_.path()), filesBefore) << "a failed call left files behind";
            // The same call again, undisturbed, does what it would have done.
            std::memset(session.script, 0, sizeof session.script);
            EXPECT_EQ(Run(session), expected);
        }
        ExpectUsable(session.configuration);
        DestroyConfiguration(session.configuration);
        // Past the last allocation of the call, or stopped at the first point that fails.
        if (!reached || ::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(failed, 0u);
    RecordProperty("allocation_points", std::to_string(points));
    RecordProperty("internal_errors", std::to_string(failed));
}

INSTANTIATE_TEST_SUITE_P(Calls, AllocationSweepTest, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace rtplan::test_support
