// SPDX-License-Identifier: Apache-2.0
// Plans over small catalogues: every reason kind and every fix kind of the plan document
// comes from the planner's decisions, and each fix offered passes when it is carried out.
#include "stacks/change_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"
#include "catalogue/catalogue.h"
#include "change/change_driver.h"
#include "model/conflict_set.h"
#include "platform/scratch_output.h"
#include "stacks/explain_queries.h"
#include "stacks/stack_listing.h"
#include "stacks/stack_verification.h"
#include "target/configuration.h"

namespace rtplan::stacks {
namespace {

using model::ResultCode;

// A small world: Visible App needs Hidden Lib >= 2.0 (Lib 1.0 and 2.0 exist, 2.0 needs OS 11.2),
// Visible Tool (PPC only), Visible Ui needing Visible App, Panel for device class PANEL,
// an OS update, and one stack.
const char* const kCatalogue = R"(
<SOFTPKG NAME="App" VERSION="1.0" TYPE="VISIBLE"><TITLE>App</TITLE><IMPLEMENTATION>
  <PROCESSOR VALUE="ARM"/><PROCESSOR VALUE="PPC"/><OS VALUE="Rtos"/>
  <CODEBASE FILENAME="app.bin" TARGET="/vtx-rt/app.bin" VERSION="1.0"/>
  <DEPENDENCY><SOFTPKG NAME="Lib" VERSION="2.0"><TITLE>Lib</TITLE></SOFTPKG></DEPENDENCY>
</IMPLEMENTATION></SOFTPKG>
<SOFTPKG NAME="Lib" VERSION="1.0" TYPE="HIDDEN"><TITLE>Lib</TITLE><IMPLEMENTATION>
  <PROCESSOR VALUE="ARM"/><PROCESSOR VALUE="PPC"/><OS VALUE="Rtos"/>
  <CODEBASE FILENAME="lib1.so" TARGET="/vtx-rt/lib.so" VERSION="1.0"/>
</IMPLEMENTATION></SOFTPKG>
<SOFTPKG NAME="Lib" VERSION="2.0" TYPE="HIDDEN"><TITLE>Lib</TITLE><IMPLEMENTATION>
  <PROCESSOR VALUE="ARM"/><PROCESSOR VALUE="PPC"/><OS VALUE="Rtos"><OSVERSION VALUE="11.2"/></OS>
  <CODEBASE FILENAME="lib2.so" TARGET="/vtx-rt/lib.so" VERSION="2.0"/>
</IMPLEMENTATION></SOFTPKG>
<SOFTPKG NAME="Tool" VERSION="1.0" TYPE="VISIBLE"><TITLE>Tool</TITLE><IMPLEMENTATION>
  <PROCESSOR VALUE="PPC"/><OS VALUE="Rtos"/>
  <DEPENDENCY><SOFTPKG NAME="Lib" VERSION="1.0"><TITLE>Lib</TITLE></SOFTPKG></DEPENDENCY>
</IMPLEMENTATION></SOFTPKG>
<SOFTPKG NAME="Ui" VERSION="1.0" TYPE="VISIBLE"><TITLE>Ui</TITLE><IMPLEMENTATION>
  <OS VALUE="Rtos"/>
  <DEPENDENCY><SOFTPKG NAME="App" VERSION="1.0"><TITLE>App</TITLE></SOFTPKG></DEPENDENCY>
</IMPLEMENTATION></SOFTPKG>
<SOFTPKG NAME="Panel" VERSION="1.0" TYPE="VISIBLE"><TITLE>Panel</TITLE><IMPLEMENTATION>
  <DEVICECLASS VALUE="PANEL"/><OS VALUE="Rtos"/>
</IMPLEMENTATION></SOFTPKG>
<SOFTPKG NAME="Other" VERSION="1.0" TYPE="VISIBLE"><TITLE>Other</TITLE><IMPLEMENTATION>
  <OS VALUE="Elsewhere"/>
</IMPLEMENTATION></SOFTPKG>
<SOFTPKG NAME="Pinned" VERSION="1.0" TYPE="VISIBLE"><TITLE>Pinned</TITLE><IMPLEMENTATION>
  <OS VALUE="Rtos"/>
  <DEPENDENCY TYPE="EXACT"><SOFTPKG NAME="Lib" VERSION="3.0"><TITLE>Lib</TITLE></SOFTPKG></DEPENDENCY>
</IMPLEMENTATION></SOFTPKG>
<SOFTPKG NAME="Rtos" VERSION="12.0" TYPE="SYSTEM"><TITLE>Rtos update</TITLE><IMPLEMENTATION>
  <OS VALUE="Rtos"/>
  <CODEBASE FILENAME="rtos.krn" TARGET="/vtx-rt/rtos.krn" VERSION="12.0" TYPE="SYSTEM"/>
</IMPLEMENTATION></SOFTPKG>
<STACK NAME="{00000000-0000-0000-0000-00000000000A}" TYPE="PREDEFINED">
  <TITLE>Cell</TITLE><OS VALUE="Rtos"><OSVERSION VALUE="11.2"/></OS>
  <STACKITEM TYPE="REQUIRED" NAME="App" VERSION="1.0" TITLE="App"/>
  <STACKITEM TYPE="REQUIRED" NAME="Lib" VERSION="2.0" TITLE="Lib"/>
  <STACKITEM TYPE="ADDON" NAME="Tool" VERSION="1.0" TITLE="Tool"/>
  <STACKITEM TYPE="ADDON" NAME="Ui" VERSION="1.0" TITLE="Ui"/>
</STACK>
)";

// Installed: App 1.0 with Lib 2.0, and Ui 1.0 on top of App.
const char* const kInstalled = R"(
<SOFTPKG NAME="Ui" VERSION="1.0" TYPE="VISIBLE"><TITLE>Ui</TITLE><IMPLEMENTATION>
  <OS VALUE="Rtos"/>
  <DEPENDENCY><SOFTPKG NAME="App" VERSION="1.0"><TITLE>App</TITLE></SOFTPKG></DEPENDENCY>
</IMPLEMENTATION></SOFTPKG>
<SOFTPKG NAME="App" VERSION="1.0" TYPE="VISIBLE"><TITLE>App</TITLE><IMPLEMENTATION>
  <OS VALUE="Rtos"/><CODEBASE FILENAME="/vtx-rt/app.bin" VERSION="1.0"/>
  <DEPENDENCY><SOFTPKG NAME="Lib" VERSION="2.0"><TITLE>Lib</TITLE></SOFTPKG></DEPENDENCY>
</IMPLEMENTATION></SOFTPKG>
<SOFTPKG NAME="Lib" VERSION="2.0" TYPE="HIDDEN"><TITLE>Lib</TITLE><IMPLEMENTATION>
  <OS VALUE="Rtos"><OSVERSION VALUE="11.2"/></OS>
  <CODEBASE FILENAME="/vtx-rt/lib.so" VERSION="2.0"/>
</IMPLEMENTATION></SOFTPKG>
)";

// One scenario: the target to build, the change to ask for and what the plan must say. The explain
// tests further down also use it, filling in just the target fields and leaving the request and
// the expectations empty.
struct Case {
    const char* name;
    // An empty processor, OS version or group stands for one that was not given. The planner
    // treats that differently from a wrong value: an empty processor can be answered by
    // giveProcessor, while XYZ gets no fix.
    const char* processor;
    const char* osVersion;
    const char* group;
    bool installed;          // the target holds kInstalled
    const char* request;     // "install A B", "uninstall A", "stack Cell [addon ...]"
    const char* verdict;     // "accepted" or "refused"
    const char* reasonKind;  // a kind that must appear in the document
    // The exact set of fix kinds, not a minimum. A refused case that leaves it empty must also
    // find a noFix text in the document.
    std::set<std::string> fixes;
};

// Holds the catalogue and the steps shared by the plan and explain tests: Target builds a
// configuration, Request turns words into pointers, and ApplyFix carries out what a plan proposes.
// Package and Stack return pointers into catalogue_, so these stay usable only while the fixture
// lives; installed components belong to the configuration they were looked up in.
class ChangePlanTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // Fatal checks, because each test needs the loaded catalogue; a failure here keeps the
        // test body from running.
        ASSERT_FALSE(folder_.path().empty());
        const std::string head = "<?xml version=\"1.0\"?>\n<?CDF VERSION=\"3.0\"?>\n";
        ASSERT_EQ(catalogue_.LoadFile(folder_.Write(
                      "catalogue.cdf", head + "<INSTALLATION>" + kCatalogue + "</INSTALLATION>\n")),
                  ResultCode::Success);
    }

    // Each call builds a new configuration, so a test can plan on one and try fixes on another
    // that starts from the same state. The OS name is fixed to Rtos; a test that needs another one
    // makes its configuration itself.
    std::unique_ptr<target::Configuration> Target(const Case& c) {
        auto configuration =
            std::make_unique<target::Configuration>(c.processor, "Rtos", c.osVersion);
        configuration->SetDeviceGroup(c.group);
        if (c.installed) {
            const std::string path = folder_.Write(
                "config.cdf", "<?xml version=\"1.0\"?>\n<?CDF VERSION=\"1.4\"?>\n<INSTALLATION>" +
                                  std::string(kInstalled) + "</INSTALLATION>\n");
            // A non-fatal check, since GoogleTest's ASSERT macros can be used only in functions
            // that return void.
            EXPECT_EQ(configuration->Load(path), ResultCode::Success);
        }
        return configuration;
    }

    // Without a version the highest one wins, so "Lib" gives Lib 2.0 although 1.0 comes first in
    // the catalogue. With a version the text must match exactly. A name or version that is not
    // there gives null.
    const model::Package* Package(const std::string& name, const std::string& version = "") {
        const model::Package* found = nullptr;
        for (const model::Package& package : catalogue_.packages) {
            if (package.identity.name == name &&
                (version.empty() || package.identity.version.text() == version)) {
                // Lower is asked whether the package found so far is below the new one, so of two
                // equal versions the earlier stays.
                if (found == nullptr ||
                    model::Lower(found->identity.version, package.identity.version))
                    found = &package;
            }
        }
        return found;
    }

    // Looks up by title, because the NAME of a stack here is a GUID while requests and plan
    // documents refer to it as Cell.
    const model::SoftwareStack* Stack(const std::string& title) {
        for (const model::SoftwareStack& stack : catalogue_.stacks) {
            if (stack.title == title) return &stack;
        }
        return nullptr;
    }

    // The configuration passed must be the one the plan is made for, because the components to
    // uninstall are pointers into it. Words are split at white space, so names and titles in a
    // request cannot contain blanks. "install Lib Lib" puts the same package in twice, which is
    // what the DuplicateRequest case needs.
    PlanRequest Request(const std::string& text, const target::Configuration& configuration) {
        std::istringstream words(text);
        std::string verb, word;
        words >> verb;
        PlanRequest request;
        while (words >> word) {
            if (verb == "install") request.install.push_back(Package(word));
            if (verb == "uninstall") request.uninstall.push_back(configuration.FindInstalled(word));
            // The first word after "stack" is the stack's title. In "stack Cell addon Ui", Cell
            // sets request.stack, the word addon is skipped and Ui becomes an add-on.
            if (verb == "stack" && request.stack == nullptr) {
                request.stack = Stack(word);
            } else if (verb == "stack" && word != "addon") {
                request.addons.push_back(Package(word));
            }
        }
        return request;
    }

    // Carries the fix's steps out on a fresh target as the caller would (target changes
    // first), the earlier steps for real, and returns the code of the last.
    ResultCode ApplyFix(const Case& c, const Json& fix) {
        platform::ScratchOutput scratch;
        // Copies that own their text, because Case holds bare character pointers. They must
        // outlive adjusted and stay unchanged after c_str() is taken.
        std::string processor = c.processor;
        std::string group = c.group;
        if (fix["target"].contains("processor")) processor = fix["target"]["processor"];
        if (fix["target"].contains("deviceGroup")) group = fix["target"]["deviceGroup"];
        Case adjusted = c;
        adjusted.processor = processor.c_str();
        adjusted.group = group.c_str();
        std::unique_ptr<target::Configuration> configuration = Target(adjusted);
        // Starts as an error so that a fix without steps does not count as one that passed.
        ResultCode r = ResultCode::InternalError;
        for (const Json& step : fix["steps"]) {
            // New sets for each step, so conflicts of one step are not carried into the next.
            model::ConflictSet uninstallConflicts, installConflicts;
            // A step is either a stack change or a plain change; the stack member is an object
            // only in the first kind.
            if (step["stack"].is_object()) {
                // Done within the step because configuration is replaced after every successful
                // step, so a listing made once before the loop would belong to an earlier object.
                ComputeStackListing(catalogue_, *configuration);
                model::PackageList addons;
                // Add-ons are looked up by name alone and so resolve to the highest version in the
                // catalogue.
                for (const Json& addon : step["addons"]) addons.push_back(Package(addon["name"]));
                r = ApplyStack(catalogue_, *configuration, Stack(step["stack"]["title"]), addons,
                               uninstallConflicts, nullptr);
            } else {
                model::PackageList install;
                model::ComponentList uninstall;
                // The version is passed along because Lib exists twice: a step that names Lib 1.0
                // must not turn into an installation of 2.0.
                for (const Json& package : step["install"])
                    install.push_back(Package(package["name"], package["version"]));
                // Looked up by name in the current configuration, since a pointer taken from an
                // earlier one would refer to a component of a different object.
                for (const Json& component : step["uninstall"])
                    uninstall.push_back(
                        configuration->FindInstalled(component["name"].get<std::string>()));
                r = change::ChangeConfiguration(catalogue_, *configuration, uninstall, install,
                                                uninstallConflicts, installConflicts, nullptr,
                                                nullptr);
            }
            // The first step that fails ends the run, and its code is the result.
            if (r != ResultCode::Success) return r;
            // The next step starts from a duplicate of the changed configuration. For
            // installOsUpdate this is how the package finds the newer OS that the step before it
            // installed. The duplicate is made before the assignment releases the old object; the
            // lists pointing into that object belong to this pass of the loop and are not used
            // again.
            configuration = DuplicateConfiguration(*configuration);
        }
        return r;
    }

    // The order of these members matters: tmpdir_ is initialized from folder_, so folder_ must be
    // declared first. They are destroyed in reverse, which ends tmpdir_ while the folder object
    // still exists.
    test_support::TempFolder folder_;
    test_support::ScopedTmpdir tmpdir_{folder_.path()};
    catalogue::Catalogue catalogue_;
};

// Walks the whole tree and goes on below an object whose kind was already taken, because reasons
// can be nested. A kind that is not a string is passed over, and repeated kinds collapse in the
// set.
void CollectKinds(const Json& value, std::set<std::string>& kinds) {
    if (value.is_object()) {
        if (value.contains("kind") && value["kind"].is_string()) kinds.insert(value["kind"]);
        for (const auto& [key, member] : value.items()) CollectKinds(member, kinds);
    } else if (value.is_array()) {
        for (const Json& item : value) CollectKinds(item, kinds);
    }
}

// Runs each case in three stages: the verdict and the expected reason, the exact set of fix kinds,
// and then each fix carried out on a target of its own. Planning must leave the configuration it
// was given as it was, which the last checks confirm.
TEST_P(ChangePlanTest, ReasonsAndCheckedFixes) {
    const Case& c = GetParam();
    std::unique_ptr<target::Configuration> configuration = Target(c);
    const PlanRequest request = Request(c.request, *configuration);
    // The last argument is true here, where the fixes are examined; the test of the OS texts below
    // passes false and reads only reasons.
    const PlanResult plan = PlanChange(catalogue_, *configuration, request, true);
    const Json& doc = plan.document;
    EXPECT_EQ(doc["verdict"], c.verdict) << doc.dump(2);

    // Collected from the diff and the explanation only. Entries of fixes have a kind member too,
    // and including them could let a fix kind pass for a reason kind.
    std::set<std::string> kinds;
    CollectKinds(doc["diff"], kinds);
    CollectKinds(doc["explanation"], kinds);
    EXPECT_EQ(kinds.count(c.reasonKind), 1u) << c.reasonKind << " not in " << doc.dump(2);

    // As a set, neither the order of the fixes nor two fixes of one kind matter to the comparison.
    std::set<std::string> fixKinds;
    for (const Json& fix : doc["fixes"]) fixKinds.insert(fix["kind"]);
    EXPECT_EQ(fixKinds, c.fixes) << doc.dump(2);
    // A fix has to hold twice: the plan stored inside it must be accepted, and carrying out its
    // steps must really succeed.
    for (const Json& fix : doc["fixes"]) {
        EXPECT_EQ(fix["plan"]["verdict"], "accepted");
        EXPECT_EQ(ApplyFix(c, fix), ResultCode::Success) << fix.dump(2);
    }
    // The conversion to std::string makes this compare text; two character pointers would be
    // compared by address.
    if (c.verdict == std::string("refused") && c.fixes.empty()) {
        EXPECT_TRUE(doc["noFix"].is_string()) << "a refusal without a fix says so";
    }
    // The caller's configuration is untouched.
    EXPECT_EQ(configuration->Installed().size(), c.installed ? 3u : 0u);
    EXPECT_TRUE(configuration->PendingActions().empty());
}

// The outcomes follow from the two texts above. Installing App on OS 11.0 fails because App needs
// Lib 2.0, which needs 11.2; the Rtos 12.0 package lifts the target over that bound. Pinned wants
// exactly Lib 3.0, but only 1.0 and 2.0 exist, so no fix is offered. Uninstalling App alone is
// blocked by Ui, while "uninstall Ui App" passes and takes Lib along as no longer needed. Tool as
// an add-on is refused on ARM because it runs on PPC only.
const Case kCases[] = {
    // Reasons of an accepted plan.
    {"BroughtAlong", "ARM", "11.4", "", false, "install App", "accepted", "broughtAlong", {}},
    {"Requested", "ARM", "11.4", "", false, "install App", "accepted", "requested", {}},
    {"Reinstalled", "ARM", "11.4", "", true, "install App", "accepted", "reinstalled", {}},
    {"RemovedAsRequested",
     "ARM",
     "11.4",
     "",
     true,
     "uninstall Ui",
     "accepted",
     "requestedRemoval",
     {}},
    {"RemovedNoLongerNeeded",
     "ARM",
     "11.4",
     "",
     true,
     "uninstall Ui App",
     "accepted",
     "noLongerNeeded",
     {}},
    {"StackRequired", "ARM", "11.4", "", false, "stack Cell", "accepted", "stackRequired", {}},
    {"StackAddon", "ARM", "11.4", "", false, "stack Cell addon Ui", "accepted", "stackAddon", {}},
    {"NotInStack", "ARM", "11.4", "", true, "stack Cell", "accepted", "notInStack", {}},
    // Candidates passed over, and the fixes that answer them.
    {"NoProcessorGiven",
     "",
     "11.4",
     "RACK",
     false,
     "install App",
     "refused",
     "processor",
     {"giveProcessor"}},
    {"ProcessorDoesNotFit", "XYZ", "11.4", "", false, "install Tool", "refused", "processor", {}},
    {"DeviceGroupMissing",
     "ARM",
     "11.4",
     "",
     false,
     "install Panel",
     "refused",
     "deviceGroup",
     {"giveDeviceGroup"}},
    {"OsNameOfRequest", "ARM", "11.4", "", false, "install Other", "refused", "osName", {}},
    {"OsVersionTooOld",
     "ARM",
     "11.0",
     "",
     false,
     "install App",
     "refused",
     "osVersionTooOld",
     {"installOsUpdate"}},
    {"VersionOutsideBound",
     "ARM",
     "11.4",
     "",
     false,
     "install Pinned",
     "refused",
     "versionOutsideBound",
     {}},
    {"VisibleNeverBroughtAlong",
     "ARM",
     "11.4",
     "",
     false,
     "install Ui",
     "refused",
     "visibleNotBroughtAlong",
     {"addPackage"}},
    {"BlockedRemoval",
     "ARM",
     "11.4",
     "",
     true,
     "uninstall App",
     "refused",
     "blockedRemoval",
     {"removeDependents"}},
    {"DuplicateRequest", "ARM", "11.4", "", false, "install Lib Lib", "refused", "duplicate", {}},
    // Stacks.
    {"StackNeedsNewerOs",
     "ARM",
     "11.0",
     "",
     false,
     "stack Cell",
     "refused",
     "stackOsVersionTooOld",
     {"installOsUpdate"}},
    {"AddonNotValid",
     "ARM",
     "11.4",
     "",
     false,
     "stack Cell addon Tool",
     "refused",
     "addonNotValid",
     {"dropAddon"}},
};

// The case's name becomes part of the test's name, so it must be unique in the table and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, ChangePlanTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace rtplan::stacks

namespace rtplan::stacks {
namespace {

// Reuses the catalogue and helpers of the plan tests. Its tests are written with TEST_F and have
// no parameter, so they must not call GetParam.
class ExplainQueriesTest : public ChangePlanTest {};

// Gathers the text of every reason object at any depth, in the order of the walk. A list is kept
// rather than a set, and callers search it for one whole sentence.
void CollectReasonTexts(const Json& value, std::vector<std::string>& texts) {
    if (value.is_object()) {
        if (value.contains("reason") && value["reason"].is_object())
            texts.push_back(value["reason"]["text"]);
        for (const auto& [key, member] : value.items()) CollectReasonTexts(member, texts);
    } else if (value.is_array()) {
        for (const Json& item : value) CollectReasonTexts(item, texts);
    }
}

// App itself names no OS version; the need for 11.2 comes from Lib 2.0, which App depends on. The
// three rows leave out the OS, then only its version, then give a version that is too low, and
// each must be worded differently.
TEST_F(ExplainQueriesTest, ReasonsNameTheOsTheTargetLacks) {
    struct Row {
        const char* os;
        const char* version;
        const char* text;
    };
    for (const Row& row :
         {Row{"", "", "needs Rtos 11.2 or later; the target has no OS given"},
          Row{"Rtos", "",
              "needs Rtos 11.2 or later; the target has Rtos (no "
              "version given)"},
          Row{"Rtos", "11.0", "needs Rtos 11.2 or later; the target has Rtos 11.0"}}) {
        // Made directly instead of through Target, which would always set the OS name to Rtos.
        target::Configuration configuration("ARM", row.os, row.version);
        const PlanResult plan =
            PlanChange(catalogue_, configuration, Request("install App", configuration), false);
        std::vector<std::string> texts;
        CollectReasonTexts(plan.document["explanation"], texts);
        EXPECT_NE(std::find(texts.begin(), texts.end(), row.text), texts.end())
            << row.text << " not in " << plan.document["explanation"].dump(2);
    }
    // A stack's OS need reads the same way.
    target::Configuration bare("ARM", "Rtos", "");
    // The wording differs in one point: a stack's need is "11.2" without "or later". The whole
    // document is searched, so the place of the text is left open.
    const PlanResult stack = PlanChange(catalogue_, bare, Request("stack Cell", bare), false);
    EXPECT_NE(stack.document.dump().find("needs Rtos 11.2; the target has Rtos (no version given)"),
              std::string::npos)
        << stack.document.dump(2);
}

// Lib is hidden and was brought along by App, so it is not requested and its chain runs from App
// down to Lib. App is visible and counts as requested; it has no chain even though Ui depends on
// it.
TEST_F(ExplainQueriesTest, WhyGivesTheChainsFromAVisibleComponent) {
    const Case target{"", "ARM", "11.4", "", true, "", "", "", {}};
    std::unique_ptr<target::Configuration> configuration = Target(target);
    struct Row {
        const char* component;
        bool requested;
        std::vector<std::string> chain;  // titles, top first
    };
    for (const Row& row : {Row{"Lib", false, {"App", "Lib"}}, Row{"App", true, {}}}) {
        const Json why =
            WhyDocument(*configuration, *configuration->FindInstalled(row.component), false);
        EXPECT_EQ(why["requested"], row.requested) << row.component;
        std::vector<std::string> titles;
        // Only the first chain is read. The guard is for App, which has none; were Lib's chain
        // missing, the comparison of titles below would still fail. The first link holds App's
        // dependency on Lib, hence the bound ">= 2.0".
        if (!why["chains"].empty()) {
            for (const Json& link : why["chains"][0]) titles.push_back(link["component"]["title"]);
            EXPECT_EQ(why["chains"][0][0]["dependency"]["bound"], ">= 2.0");
        }
        EXPECT_EQ(titles, row.chain) << row.component;
    }
}

// App cannot go while Ui needs it. The proposed removal must cover all three components: App as
// asked, Ui as its dependent, and Lib because nothing is left that needs it.
TEST_F(ExplainQueriesTest, WhatBreaksNamesTheBlockerAndTheRemovalThatPasses) {
    const Case target{"", "ARM", "11.4", "", true, "", "", "", {}};
    std::unique_ptr<target::Configuration> configuration = Target(target);
    const Json breaks =
        WhatBreaksDocument(catalogue_, *configuration, *configuration->FindInstalled("App"));
    EXPECT_FALSE(breaks["removable"].get<bool>());
    // Fatal, because the next line reads the first element; the same holds for the check of fixes
    // below.
    ASSERT_EQ(breaks["blockedBy"].size(), 1u);
    EXPECT_EQ(breaks["blockedBy"][0]["component"]["name"], "Ui");
    ASSERT_EQ(breaks["fixes"].size(), 1u);
    EXPECT_EQ(breaks["fixes"][0]["kind"], "removeDependents");
    std::set<std::string> removed;
    for (const Json& entry : breaks["fixes"][0]["plan"]["diff"]) removed.insert(entry["name"]);
    EXPECT_EQ(removed, (std::set<std::string>{"App", "Lib", "Ui"}));
}

// The queries work on copies written to the temporary folder; when it cannot take files
// (here it does not exist) each still gives its document: a plan whose own copy fails is a
// File I/O error with its detail, and a fix search whose checks fail leaves the verdict as
// it is, with no fixes and a noFix text naming the failure.
TEST_F(ExplainQueriesTest, QueriesSayWhenTheirCopiesCannotBeWritten) {
    // A path below the test's own folder that is never created, so writing there fails without
    // touching anything outside the test.
    const std::string gone = folder_.path() + "/gone";
    struct Row {
        const char* query;  // "whyNot PACKAGE" or "whatBreaks COMPONENT"
        const char* osVersion;
        bool installed;
        const char* codeName;
    };
    // The code tells the two outcomes apart: MissingRequired is the verdict of a plan that worked
    // while its fixes could not be checked, and FileIoError means that the plan itself failed. An
    // empty target gives the first, one with components the second.
    for (const Row& row : {
             // The fix is an OS update first, then the package: two copies.
             Row{"whyNot App", "11.0", false, "MissingRequired"},
             // The fix adds a package: one plan whose output cannot be written.
             Row{"whyNot Ui", "11.4", false, "MissingRequired"},
             // The target holds components, so the plan's own copy fails.
             Row{"whyNot Panel", "11.4", true, "FileIoError"},
             Row{"whatBreaks App", "11.4", true, "FileIoError"},
         }) {
        SCOPED_TRACE(row.query);
        const Case target{"", "ARM", row.osVersion, "", row.installed, "", "", "", {}};
        // Built before the missing folder becomes the temporary one, so that a failure can come
        // only from the query. The override lasts for one pass of the loop.
        std::unique_ptr<target::Configuration> configuration = Target(target);
        std::istringstream words(row.query);
        std::string query, name;
        words >> query >> name;
        test_support::ScopedTmpdir unwritable(gone);
        Json doc;
        ASSERT_NO_THROW(doc = query == "whyNot"
                                  ? WhyNotDocument(catalogue_, *configuration, *Package(name))
                                  : WhatBreaksDocument(catalogue_, *configuration,
                                                       *configuration->FindInstalled(name)));
        EXPECT_EQ(doc["codeName"], row.codeName) << doc.dump(2);
        EXPECT_TRUE(doc["fixes"].empty()) << doc.dump(2);
        // Fatal, because the text is read as a string right after. It must say that the check
        // failed and also name the folder, so that a reader can find the cause.
        ASSERT_TRUE(doc["noFix"].is_string()) << doc.dump(2);
        const std::string noFix = doc["noFix"];
        EXPECT_NE(noFix.find("could not be checked"), std::string::npos) << noFix;
        EXPECT_NE(noFix.find(gone), std::string::npos) << noFix;
        // The queries must report the missing folder, not create it.
        EXPECT_FALSE(std::filesystem::exists(gone));
    }
}

}  // namespace
}  // namespace rtplan::stacks
