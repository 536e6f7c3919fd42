// SPDX-License-Identifier: Apache-2.0
// Tests of the stack listing: which stacks are offered to a target, the
// packages found for their items, the sorting of add-ons with its reasons, the
// add-on needs, and that the listed configuration is left as it was.
#include "stacks/stack_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/constants.h"
#include "stack_fixture.h"

namespace rtplan::stacks {
namespace {

using testing::Dep;
using testing::Item;
using testing::Os;
using testing::Softpkg;
using testing::Stack;
using Strings = std::vector<std::string>;

class StackListingTest : public testing::StackTest {};

// ---- offered or not --------------------------------------------------------------------

struct OfferCase {
    const char* label;
    const char* name;   // null: no NAME attribute
    const char* title;  // null: no TITLE element
    std::string items;
    std::string attrs;
    std::string extra;  // OS, PROCESSOR and DEVICECLASS elements
    std::string processor, osName, osVersion, deviceGroup;
    bool offered;
};

TEST_F(StackListingTest, OffersStacksThatFitTheTargetAndHaveTitleItemsAndName) {
    Add(Softpkg("@A", "1.0", "", "Alpha") + Softpkg("@X", "1.0", "", "Ex"));
    const std::string a = Item("@A", "1.0");
    const std::string rtos12 = Os("RTOS", "12.0");
    const std::string ppc603 = "<PROCESSOR VALUE=\"ppc603\"/>";
    const std::string rack9 = "<DEVICECLASS VALUE=\"Rack9\"/>";
    const OfferCase cases[] = {
        {"plain", "@S", "T", a, "", "", "", "", "", "", true},
        {"no title", "@S", nullptr, a, "", "", "", "", "", "", false},
        {"empty title", "@S", "", a, "", "", "", "", "", "", false},
        {"no items", "@S", "T", "", "", "", "", "", "", "", false},
        {"no name", nullptr, "T", a, "", "", "", "", "", "", false},
        {"null guid name", model::NullGuid, "T", a, "", "", "", "", "", "", false},
        {"os older", "@S", "T", a, "", rtos12, "", "RTOS", "11.5", "", false},
        {"os equal, trailing zeros", "@S", "T", a, "", rtos12, "", "rtos", "12", "", true},
        {"os newer", "@S", "T", a, "", rtos12, "", "RTOS", "12.0.1", "", true},
        {"os other name", "@S", "T", a, "", rtos12, "", "Other", "13", "", false},
        {"os empty name and version", "@S", "T", a, "", rtos12, "", "", "", "", true},
        {"os empty name only", "@S", "T", a, "", rtos12, "", "", "12", "", false},
        {"os entry without version", "@S", "T", a, "", Os("RTOS"), "", "RTOS", "1", "", true},
        {"processor whole string", "@S", "T", a, "", ppc603, "PPC603", "", "", "", true},
        {"processor substring", "@S", "T", a, "", ppc603, "PPC", "", "", "", false},
        {"processor upper-cased", "@S", "T", a, "", ppc603, "Ppc603", "", "", "", true},
        {"no processor, no group", "@S", "T", a, "", ppc603, "", "", "", "", true},
        {"only a group, stack lists processors", "@S", "T", a, "", ppc603, "", "", "", "RACK9",
         false},
        {"device class", "@S", "T", a, "", rack9, "ARM", "", "", "rack9", true},
        {"device class part", "@S", "T", a, "", rack9, "ARM", "", "", "rack", false},
        {"group among required", "@S", "T", a, "GROUP=\"@a\"", "", "", "", "", "", true},
        {"group only an add-on", "@S", "T", a + Item("@X", "1.0", "ADDON"), "GROUP=\"@X\"", "", "",
         "", "", "", false},
        {"group unknown, incomplete", "@S", "T", a + Item("@M", "1.0"), "GROUP=\"@X\"", "", "", "",
         "", "", true},
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<model::SoftwareStack*> added =
            Add(Stack(c.name, c.title, c.items, c.attrs, c.extra));
        ASSERT_EQ(added.size(), 1u);
        auto configuration = NewConfig(c.processor, c.osName, c.osVersion);
        configuration->SetDeviceGroup(c.deviceGroup);
        ComputeStackListing(catalogue::TheCatalogue(), *configuration);
        EXPECT_EQ(Listed(*configuration, added[0]), c.offered);
        EXPECT_EQ(configuration->ListedStacks().front(), EmptyStack());
        if (!c.offered && c.attrs.empty()) {  // a refused group keeps its findings
            EXPECT_TRUE(added[0]->required.empty());
            EXPECT_TRUE(added[0]->missingRequired.empty());
        }
    }
}

TEST_F(StackListingTest, GroupRefusalKeepsTheEvaluation) {
    Add(Softpkg("@A", "1.0", "", "Alpha") + Softpkg("@X", "1.0", "", "Ex"));
    model::SoftwareStack* stack =
        Add(Stack("@S", "T", Item("@A", "1.0") + Item("@X", "1.0", "ADDON"), "GROUP=\"@X\""))[0];
    auto configuration = NewConfig();
    ComputeStackListing(catalogue::TheCatalogue(), *configuration);
    EXPECT_FALSE(Listed(*configuration, stack));
    EXPECT_TRUE(stack->valid);
    EXPECT_EQ(Names(stack->required), Strings({"@A 1.0"}));
    EXPECT_EQ(Names(stack->validAddons), Strings({"@X 1.0"}));
}

TEST_F(StackListingTest, EmptyStackIsAlwaysOfferedFirstAndValid) {
    auto configuration = NewConfig("ODD", "NoSuchOs", "0.1");
    configuration->SetDeviceGroup("NONE");
    ComputeStackListing(catalogue::TheCatalogue(), *configuration);
    ASSERT_FALSE(configuration->ListedStacks().empty());
    EXPECT_EQ(configuration->ListedStacks().front(), EmptyStack());
    EXPECT_EQ(EmptyStack()->name, model::EmptyStackGuid);
    EXPECT_TRUE(EmptyStack()->valid);
    EXPECT_TRUE(EmptyStack()->required.empty());
}

// ---- items -----------------------------------------------------------------------------

TEST_F(StackListingTest, RequiredItemWithoutPackageIsOfferedIncomplete) {
    Add(Softpkg("@A", "1.0", "", "Alpha") + Softpkg("@X", "1.0", "", "Ex"));
    model::SoftwareStack* stack =
        Add(Stack("@S", "T",
                  Item("@A", "1.0") + Item("@M", "2.0", "", "Emm") + Item("@A", "9.0") +
                      Item("@X", "1.0", "ADDON") + Item("@D", "1.0", "ADDONDEP")))[0];
    auto configuration = NewConfig();
    ComputeStackListing(catalogue::TheCatalogue(), *configuration);
    EXPECT_TRUE(Listed(*configuration, stack));
    EXPECT_FALSE(stack->valid);
    EXPECT_EQ(IdentityNames(stack->missingRequired), Strings({"@M 2.0", "@A 9.0"}));
    EXPECT_EQ(stack->missingRequired[0].title, "Emm");
    // The packages found are kept; nothing else is evaluated.
    EXPECT_EQ(Names(stack->required), Strings({"@A 1.0"}));
    EXPECT_TRUE(stack->validAddons.empty());
    EXPECT_TRUE(stack->addonDeps.empty());
    EXPECT_TRUE(stack->extraPackages.empty());
}

TEST_F(StackListingTest, ItemsTakeTheExactVersionAndOldestCompatibleVersion) {
    Add(Softpkg("@A", "1.0") + Softpkg("@A", "2.0") +
        Softpkg("@A", "2.0", "", "", "OLDESTCOMPATIBLEVERSION=\"1.5\"") + Softpkg("@B", "1.0") +
        Softpkg("@B", "1.0", "", "", "OLDESTCOMPATIBLEVERSION=\"1.0\""));
    model::SoftwareStack* stack =
        Add(Stack("@S", "T",
                  Item("@A", "1.0") +
                      "<STACKITEM NAME=\"@B\" VERSION=\"1.0\" OLDESTCOMPATIBLEVERSION=\"1.0\"/>" +
                      "<STACKITEM NAME=\"@A\" VERSION=\"2.0\" OLDESTCOMPATIBLEVERSION=\"3\"/>"))[0];
    auto configuration = NewConfig();
    ComputeStackListing(catalogue::TheCatalogue(), *configuration);
    EXPECT_EQ(Names(stack->required), Strings({"@A 1.0", "@B 1.0"}));
    EXPECT_EQ(stack->required[1]->oldestCompatibleVersion.text(), "1.0");
    EXPECT_EQ(IdentityNames(stack->missingRequired), Strings({"@A 2.0"}));
}

TEST_F(StackListingTest, PackagesBroughtAlongAndUnneededHiddenComponents) {
    Add(Softpkg("@A", "1.0", Dep("@H", "1.0"), "Alpha") +
        Softpkg("@H", "1.0", Dep("@L", "1.0"), "Helper", "TYPE=\"HIDDEN\"") +
        Softpkg("@L", "1.0", "", "Lib", "TYPE=\"HIDDEN\"") +
        Softpkg("@U", "1.0", "", "Unused", "TYPE=\"HIDDEN\""));
    std::vector<model::SoftwareStack*> stacks =
        Add(Stack("@Extra", "T", Item("@A", "1.0")) +
            Stack("@Hid", "T",
                  Item("@A", "1.0") + Item("@H", "1.0") + Item("@L", "1.0") + Item("@U", "1.0")));
    auto configuration = NewConfig();
    ComputeStackListing(catalogue::TheCatalogue(), *configuration);
    EXPECT_EQ(Names(stacks[0]->extraPackages), Strings({"@L 1.0", "@H 1.0"}));
    EXPECT_TRUE(stacks[0]->unneededHidden.empty());
    EXPECT_TRUE(stacks[1]->extraPackages.empty());
    EXPECT_EQ(IdentityNames(stacks[1]->unneededHidden), Strings({"@U 1.0"}));
    EXPECT_TRUE(stacks[0]->valid && stacks[1]->valid);
}

// ---- add-ons ---------------------------------------------------------------------------

TEST_F(StackListingTest, AddonsAreSortedByRepeatedTrialsWithTheirReasons) {
    Add(Softpkg("@A", "1.0", "", "Alpha") + Softpkg("@X", "1.0", "", "Ex") +
        Softpkg("@W", "1.0", Dep("@X", "1.0"), "Dub") +
        Softpkg("@Y", "1.0", Dep("@Zed", "1.0"), "Why") + Softpkg("@Zed", "1.0", "", "Zed") +
        // P needs the add-on Q, which itself cannot be installed: P is refused
        // only by the second trial, once Q has gone.
        Softpkg("@P", "1.0", Dep("@Q", "1.0"), "Pe") +
        Softpkg("@Q", "1.0", Dep("@R", "1.0"), "Qu") +
        // N asks for a newer OS: the OS is only checked by a trial whose
        // dependencies all resolve, the third one here.
        Softpkg("@N", "1.0", Os("RTOS", "13") + Os("RTOS", "10"), "En") +
        Softpkg("@DD", "1.0", "", "Dep dep"));
    model::SoftwareStack* stack = Add(Stack(
        "@S", "T",
        Item("@A", "1.0") + Item("@X", "1.0", "ADDON") + Item("@W", "1.0", "ADDON") +
            Item("@Y", "1.0", "ADDON") + Item("@M", "1.0", "ADDON", "Missing") +
            Item("@P", "1.0", "ADDON") + Item("@Q", "1.0", "ADDON") + Item("@N", "1.0", "ADDON") +
            Item("@DD", "1.0", "ADDONDEP") + Item("@Gone", "1.0", "ADDONDEP")))[0];
    auto configuration = NewConfig("", "RTOS", "12");
    ComputeStackListing(catalogue::TheCatalogue(), *configuration);
    ASSERT_TRUE(Listed(*configuration, stack));
    EXPECT_EQ(Names(stack->validAddons), Strings({"@X 1.0", "@W 1.0"}));
    EXPECT_EQ(Names(stack->addonDeps), Strings({"@DD 1.0"}));
    EXPECT_EQ(Lines(stack->invalidAddons),
              "@M\t1.0\tMissing\t\t\t\n"
              "RTOS\t13\t\t@N\t1.0\tEn\n"
              "@Q\t1.0\t\t@P\t1.0\tPe\n"
              "@R\t1.0\t\t@Q\t1.0\tQu\n"
              "@Zed\t1.0\t\t@Y\t1.0\tWhy\n");
    // W depends on the add-on X: X is needed by W.
    EXPECT_EQ(Lines(stack->addonNeeds), "@W\t1.0\tDub\t@X\t1.0\tEx\n");
}

TEST_F(StackListingTest, AddonTrialsStopWhenAnAttemptRemovesNoAddon) {
    // K's Hidden dependency cannot be resolved: the reason names the dependency,
    // not K, so the attempt removes no add-on and K stays among the valid ones.
    Add(Softpkg("@A", "1.0", "", "Alpha") + Softpkg("@K", "1.0", Dep("@HR", "1.0"), "Kay") +
        Softpkg("@HR", "1.0", Dep("@Z2", "1.0"), "", "TYPE=\"HIDDEN\""));
    model::SoftwareStack* stack =
        Add(Stack("@S", "T", Item("@A", "1.0") + Item("@K", "1.0", "ADDON")))[0];
    auto configuration = NewConfig();
    ComputeStackListing(catalogue::TheCatalogue(), *configuration);
    EXPECT_EQ(Names(stack->validAddons), Strings({"@K 1.0"}));
    EXPECT_EQ(Lines(stack->invalidAddons), "@Z2\t1.0\t\t@HR\t1.0\t\n");
    EXPECT_TRUE(stack->addonNeeds.empty());
}

// ---- once per configuration ------------------------------------------------------------

TEST_F(StackListingTest, RunsOncePerConfigurationAndTheLatestEvaluationWins) {
    Add(Softpkg("@A", "1.0", "", "Alpha") + Softpkg("@X", "1.0", "", "Ex"));
    model::SoftwareStack* stack =
        Add(Stack("@S", "T", Item("@A", "1.0") + Item("@X", "1.0", "ADDON"), "",
                  "<PROCESSOR VALUE=\"PPC4\"/>"))[0];
    auto first = NewConfig("PPC4");
    ComputeStackListing(catalogue::TheCatalogue(), *first);
    EXPECT_TRUE(Listed(*first, stack));
    EXPECT_EQ(stack->validAddons.size(), 1u);

    auto second = NewConfig("ARM9");
    ComputeStackListing(catalogue::TheCatalogue(), *second);
    EXPECT_FALSE(Listed(*second, stack));
    EXPECT_TRUE(stack->validAddons.empty());  // emptied by the latest evaluation
    EXPECT_TRUE(stack->valid);                // but once valid, valid stays

    const std::vector<model::SoftwareStack*> before = first->ListedStacks();
    model::SoftwareStack* late = Add(Stack("@Late", "T", Item("@A", "1.0")))[0];
    ComputeStackListing(catalogue::TheCatalogue(), *first);
    EXPECT_EQ(first->ListedStacks(), before);
    EXPECT_TRUE(stack->validAddons.empty());
    EXPECT_FALSE(Listed(*first, late));
}

TEST_F(StackListingTest, ListedConfigurationChangesOnlyInItsListedStacks) {
    Add(Softpkg("@A", "1.0", testing::Codebase("a.bin", "/vtx-rt/a.bin") + Dep("@H", "1.0"),
                "Alpha") +
        Softpkg("@H", "1.0",
                testing::Codebase("h.bin", "/vtx-rt/h.bin") +
                    "<MERGEINI TARGET=\"/vtx-rt.ini\">[h]\nk=1\n</MERGEINI>",
                "Helper", "TYPE=\"HIDDEN\"") +
        // A System package named like the OS raises the OS version of its target.
        Softpkg("@OS", "13.0", testing::Codebase("os.bin", "/vtx-rt/os.bin"), "Os",
                "TYPE=\"SYSTEM\"") +
        Softpkg("@V", "1.0", testing::Codebase("v.bin", "/vtx-rt/v.bin"), "Vee"));
    std::vector<model::SoftwareStack*> stacks =
        Add(Stack("@S", "T", Item("@A", "1.0") + Item("@H", "1.0") + Item("@OS", "13.0")) +
            Stack("@S2", "T", Item("@V", "1.0") + Item("@A", "1.0", "ADDON")));
    auto configuration = NewConfig("", P("@OS"), "12.0");
    InstallInto(*configuration, {"@V"});
    configuration->ClearPendingActions();
    model::IniData ini;
    formats::ParseIni(ini, "[main]\nkey=value\n");
    configuration->RecordIni("/vtx-rt.ini", ini);

    model::Component* v = configuration->Installed().front().get();
    ComputeStackListing(catalogue::TheCatalogue(), *configuration);
    EXPECT_TRUE(Listed(*configuration, stacks[0]));
    EXPECT_TRUE(Listed(*configuration, stacks[1]));
    ASSERT_EQ(configuration->Installed().size(), 1u);
    EXPECT_EQ(configuration->Installed().front().get(), v);
    EXPECT_TRUE(v->dependents.empty());
    EXPECT_EQ(configuration->Files().size(), 1u);
    EXPECT_EQ(configuration->Files().front()->owners, 1);
    EXPECT_EQ(configuration->PendingActions().size(), 0u);
    EXPECT_EQ(configuration->Os().version.text(), "12.0");
    ASSERT_EQ(configuration->IniFiles().size(), 1u);
    EXPECT_FALSE(configuration->IniFiles().front().changed);
    EXPECT_EQ(formats::WriteIni(configuration->IniFiles().front().content), formats::WriteIni(ini));
    EXPECT_EQ(configuration->CurrentStack(), nullptr);
}

// ---- the target tests on their own -----------------------------------------------------

struct OsCase {
    const char* osName;
    const char* osVersion;
    std::vector<std::pair<std::string, std::string>> entries;
    bool matches;
};

TEST(OsMatchesTest, ComparesNameIgnoringCaseAndVersionNotLower) {
    const OsCase cases[] = {
        {"", "", {{"RTOS", "12"}}, true},
        {"", "0.0", {{"RTOS", "12"}}, true},
        {"", "1", {{"RTOS", "12"}}, false},
        {"RTOS", "1", {}, true},
        {"rtos", "12", {{"RTOS", "12.0"}}, true},
        {"RTOS", "11.9", {{"RTOS", "12.0"}}, false},
        {"RTOS", "11.9", {{"Other", "1"}, {"RTOS", "11"}}, true},
        {"RTOS", "5", {{"RTOS", ""}}, true},
        {"RTOSX", "50", {{"RTOS", "1"}}, false},
    };
    for (const OsCase& c : cases) {
        SCOPED_TRACE(std::string(c.osName) + " " + c.osVersion);
        std::vector<model::Identity> entries;
        for (const auto& entry : c.entries) {
            entries.push_back(model::Identity{entry.first, model::Version(entry.second), ""});
        }
        model::Identity os{c.osName, model::Version(c.osVersion), ""};
        EXPECT_EQ(OsMatches(os, entries), c.matches);
    }
}

}  // namespace
}  // namespace rtplan::stacks
