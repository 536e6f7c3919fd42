// SPDX-License-Identifier: Apache-2.0
// Tests of stack verification and application: the checks and their order,
// the removal and required lists, the add-on rule, that verification changes
// nothing, and what applying a stack (or the empty stack) does to a target.
#include "stacks/stack_verification.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/constants.h"
#include "stack_fixture.h"
#include "stacks/stack_listing.h"

namespace rtplan::stacks {
namespace {

using model::ResultCode;
using testing::Codebase;
using testing::Dep;
using testing::Item;
using testing::Os;
using testing::Softpkg;
using testing::Stack;
using Strings = std::vector<std::string>;

// Stands in for a stack name as it is, without the "@" that marks the other names for a prefix.
// The stack carrying it holds the same items as "@Hidden", so the different results of those two
// come from the name alone.
constexpr char kExempt[] = "{26A6C6F5-5224-4FAA-A197-8036266C6C7D}";

// SetUp fills the catalogue with packages and with stacks that mostly have one defect apiece. A
// case then takes a target from Listed(), picks a stack by name with S() and runs Verify() or
// ApplyStack on the pair. The listing has to come before verification, because a target that was
// never listed gets InvalidStack for whatever stack it is given.
class StackVerificationTest : public testing::StackTest {
protected:
    // Packages and stacks shared by the cases; the target runs RTOS 12.
    void SetUp() override {
        testing::StackTest::SetUp();
        // "@A" needs "@H", so a stack with "@A" alone is incomplete. "@Y" needs "@Zed", which
        // "@Ok" does not list, and that keeps "@Y" from being a valid add-on there. Nothing
        // depends on the hidden "@U". "@B" and "@b" differ only in letter case and show that names
        // are matched exactly.
        Add(Softpkg("@A", "1.0", Codebase("a.bin", "/vtx-rt/a.bin") + Dep("@H", "1.0"), "Alpha") +
            Softpkg("@H", "1.0", Codebase("h.bin", "/vtx-rt/h.bin"), "Helper", "TYPE=\"HIDDEN\"") +
            Softpkg("@B", "2.0", Codebase("b.bin", "/vtx-rt/b.bin"), "Beta") +
            Softpkg("@b", "1.0", Codebase("lb.bin", "/vtx-rt/lb.bin"), "lower b") +
            Softpkg("@X", "1.0", Codebase("x.bin", "/vtx-rt/x.bin"), "Ex") +
            Softpkg("@Y", "1.0", Dep("@Zed", "1.0"), "Why") + Softpkg("@Zed", "1.0", "", "Zed") +
            Softpkg("@U", "1.0", "", "Unused", "TYPE=\"HIDDEN\"") +
            Softpkg("@V", "1.0", Codebase("v.bin", "/vtx-rt/v.bin"), "Vee") +
            // Accepted by candidate selection (one entry is met) but not by the
            // final OS check of an install (the first entry naming the OS is not).
            Softpkg("@NewOs", "1.0", Os("RTOS", "13") + Os("RTOS", "10")) +
            // Its dependency exists only for a newer OS.
            Softpkg("@A13", "1.0", Dep("@Lib", "1.0")) +
            Softpkg("@Lib", "1.0", Os("RTOS", "13"), "", "TYPE=\"HIDDEN\"") +
            Softpkg("@DUP", "1.0") + Softpkg("@dup", "2.0"));
        // This set is complete, since the one dependency among the three, "@A" on "@H", is met
        // inside it. The set after it swaps "@B" for the hidden "@U", which no item needs.
        const std::string ahb = Item("@A", "1.0") + Item("@H", "1.0") + Item("@B", "2.0");
        const std::string ahu = Item("@A", "1.0") + Item("@H", "1.0") + Item("@U", "1.0");
        // Runs parallel to the Stack() calls below: the entry at index i names the stack added at
        // index i, so both must change together. The null entry belongs to the stack that has no
        // name.
        const char* names[] = {"@Ok",      "@Missing", "@Extra", "@Hidden", kExempt,
                               "@OtherOs", nullptr,    "@Os13",  "@Lib13",  "@Dup"};
        // "@Missing" lists "@M", which no package provides; "@Extra" leaves out "@H"; "@OtherOs"
        // is for another OS; "@Os13" and "@Lib13" fail only on the OS of a package or of its
        // dependency; "@Dup" offers, as an add-on, a package whose name matches a required one
        // except for case.
        std::vector<model::SoftwareStack*> added = Add(
            Stack("@Ok", "T", ahb + Item("@X", "1.0", "ADDON") + Item("@Y", "1.0", "ADDON")) +
            Stack("@Missing", "T",
                  Item("@A", "1.0") + Item("@H", "1.0") + Item("@M", "1.0", "", "Emm")) +
            Stack("@Extra", "T", Item("@A", "1.0")) + Stack("@Hidden", "T", ahu) +
            Stack(kExempt, "T", ahu) + Stack("@OtherOs", "T", Item("@A", "1.0"), "", Os("Other")) +
            Stack(nullptr, "T", Item("@A", "1.0")) + Stack("@Os13", "T", Item("@NewOs", "1.0")) +
            Stack("@Lib13", "T", Item("@A13", "1.0")) +
            Stack("@Dup", "T", Item("@DUP", "1.0") + Item("@dup", "2.0", "ADDON")));
        // Guards the index pairing below. With a different count the names would be bound to the
        // wrong stacks; a fatal failure in SetUp also keeps the test body from running.
        ASSERT_EQ(added.size(), std::size(names));
        for (std::size_t i = 0; i < added.size(); ++i) {
            // A std::string key cannot be built from a null pointer, so the nameless stack is
            // filed under the text "null".
            stacks_[names[i] == nullptr ? "null" : names[i]] = added[i];
        }
        // The empty stack is not among those added above, but filing it here lets the cases name
        // it like the others.
        stacks_["empty"] = EmptyStack();
    }

    // at() throws for a misspelt name. operator[] would insert a null pointer instead, and null is
    // a valid input of its own here, meaning no stack.
    model::SoftwareStack* S(const std::string& name) { return stacks_.at(name); }

    // The target states no processor and runs RTOS 12, so "@NewOs" and "@Lib", which ask for RTOS
    // 13, cannot be installed on it. The listing is computed before the configuration is returned
    // because verification depends on it.
    std::unique_ptr<target::Configuration> Listed() {
        auto configuration = NewConfig("", "RTOS", "12");
        ComputeStackListing(catalogue::TheCatalogue(), *configuration);
        return configuration;
    }

    struct Verified {
        ResultCode code;
        model::ComponentList removals;
        model::PackageList required;
        model::ConflictSet problems;
    };

    // Starts from empty result lists on each call, so what comes back was put there by this one
    // verification. ProblemsAlreadyPresentStay calls VerifyStack directly, because it needs a
    // problem set that is already filled.
    Verified Verify(const target::Configuration& configuration, const model::SoftwareStack* stack,
                    const Strings& addons = {}) {
        Verified v;
        model::PackageList requested;
        for (const std::string& name : addons) {
            // The catalogue holds "@dup" only at 2.0; the other add-ons named by the cases exist
            // at 1.0.
            requested.push_back(name == "@dup" ? Pkg(name, "2.0") : Pkg(name));
        }
        v.code = VerifyStack(catalogue::TheCatalogue(), configuration, stack, v.removals,
                             v.required, requested, v.problems);
        return v;
    }

    // Keeps the configuration's own order, so a comparison with the result also checks the order
    // of installation, as with "@H" coming before the "@A" that needs it.
    std::vector<std::string> Installed(const target::Configuration& configuration) const {
        std::vector<const model::Component*> components;
        for (const auto& component : configuration.Installed())
            components.push_back(component.get());
        return Names(components);
    }

    // The lines of the configuration file that the action script sends.
    static std::string SentConfiguration(const std::string& scriptPath) {
        const std::string script = testing::ReadBytes(scriptPath);
        // The target path with its leading tab and line end marks the end of the one line wanted.
        // When the script has no such line the result is empty, which callers must tell apart from
        // a file without elements.
        const std::string tail = "\t/vtx-rt/system/config.cdf\r\n";
        const std::size_t end = script.find(tail);
        if (end == std::string::npos) return "";
        // Searches backwards from the target for the nearest "send" and skips its 5 characters,
        // tab included. For "send\t/tmp/x\t/vtx-rt/system/config.cdf" the tail is found at 11 and
        // start is 5, so the 6 characters "/tmp/x" are the host file to read.
        const std::size_t start = script.rfind("send\t", end) + 5;
        return testing::ReadBytes(script.substr(start, end - start));
    }

private:
    // Keyed by the name without its prefix. The pointers are borrowed; the fixture does not delete
    // the stacks.
    std::map<std::string, model::SoftwareStack*> stacks_;
};

// ---- the checks in order ---------------------------------------------------------------

struct VerifyCase {
    const char* stack;  // null: no stack
    Strings addons;
    ResultCode code;
    const char* problems;  // pair lines, "@" for the prefix
    Strings required;
};

// A stack with two defects shows which check comes first. The rows that pair a faulty stack with
// the unusable "@Y" must report the fault of the stack, not the add-on.
TEST_F(StackVerificationTest, ChecksComeInOrderWithTheirProblems) {
    auto configuration = Listed();
    const Strings ahb = {"@A 1.0", "@H 1.0", "@B 2.0"};
    // A problem line has six columns, three for an identity and three for a package. A missing
    // item or an unneeded hidden one fills the first three, a dependency absent from the stack the
    // last three, and an unmet requirement both. The required list also comes back on failure,
    // holding the items found: "@Missing" still yields "@A" and "@H".
    const VerifyCase cases[] = {
        {nullptr, {}, ResultCode::InvalidArguments, "", {}},
        {"@OtherOs", {}, ResultCode::InvalidStack, "", {}},
        {"null", {}, ResultCode::InvalidStack, "", {}},
        // Missing items come before an add-on that is not valid.
        {"@Missing",
         {"@Y"},
         ResultCode::StackMissingPackages,
         "@M\t1.0\tEmm\t\t\t\n",
         {"@A 1.0", "@H 1.0"}},
        {"@Extra", {"@Y"}, ResultCode::IncompleteStack, "\t\t\t@H\t1.0\tHelper\n", {"@A 1.0"}},
        {"@Hidden",
         {"@Y"},
         ResultCode::AddonNotValid,
         "@U\t1.0\tUnused\t\t\t\n",
         {"@A 1.0", "@H 1.0", "@U 1.0"}},
        {kExempt, {}, ResultCode::Success, "", {"@A 1.0", "@H 1.0", "@U 1.0"}},
        {"@Ok", {"@Y"}, ResultCode::AddonNotInStack, "", ahb},
        {"@Ok", {"@A"}, ResultCode::AddonNotInStack, "", ahb},
        {"@Ok", {"@X", "@Y"}, ResultCode::AddonNotInStack, "", ahb},
        {"@Ok", {"@X"}, ResultCode::Success, "", ahb},
        {"@Ok", {}, ResultCode::Success, "", ahb},
        {"@Os13", {}, ResultCode::OsUpdateRequired, "RTOS\t13\t\t@NewOs\t1.0\t\n", {"@NewOs 1.0"}},
        {"@Lib13", {}, ResultCode::MissingRequired, "@Lib\t1.0\t\t@A13\t1.0\t\n", {"@A13 1.0"}},
        {"@Dup", {"@dup"}, ResultCode::DuplicateComponent, "", {"@DUP 1.0"}},
        {"empty", {"@X"}, ResultCode::AddonNotInStack, "", {}},
        {"empty", {}, ResultCode::Success, "", {}},
    };
    for (const VerifyCase& c : cases) {
        SCOPED_TRACE(std::string(c.stack == nullptr ? "(none)" : c.stack) + " with " +
                     std::to_string(c.addons.size()) + " add-ons");
        const Verified v =
            Verify(*configuration, c.stack == nullptr ? nullptr : S(c.stack), c.addons);
        EXPECT_EQ(v.code, c.code);
        EXPECT_EQ(Lines(v.problems), c.problems);
        EXPECT_EQ(Names(v.required), c.required);
        // Nothing is installed on this target, so there is nothing to remove, whatever the result.
        EXPECT_TRUE(v.removals.empty());
    }
}

TEST_F(StackVerificationTest, ProblemsAlreadyPresentStay) {
    auto configuration = Listed();
    model::ComponentList removals;
    model::PackageList required;
    model::ConflictSet problems;
    // Stands for a finding of an earlier call. The set belongs to the caller, and verification may
    // add to it but not clear it.
    problems.Insert(Pkg("@V"), model::Identity{"earlier", model::Version("1"), ""});
    EXPECT_EQ(VerifyStack(catalogue::TheCatalogue(), *configuration, S("@Extra"), removals,
                          required, {}, problems),
              ResultCode::IncompleteStack);
    // The new line comes first although it was inserted last, so the expected text does not follow
    // the order of insertion.
    EXPECT_EQ(Lines(problems), "\t\t\t@H\t1.0\tHelper\nearlier\t1\t\t@V\t1.0\tVee\n");
}

TEST_F(StackVerificationTest, EveryStackIsInvalidForAConfigurationNeverListed) {
    auto configuration = NewConfig("", "RTOS", "12");
    for (const char* name : {"@Ok", "empty", "@Missing"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Verify(*configuration, S(name)).code, ResultCode::InvalidStack);
        std::string path;
        model::ConflictSet problems;
        // Applying reports the missing listing as InvalidArguments, where verifying reports
        // InvalidStack for the same input.
        EXPECT_EQ(
            ApplyStack(catalogue::TheCatalogue(), *configuration, S(name), {}, problems, path),
            ResultCode::InvalidArguments);
    }
}

TEST_F(StackVerificationTest, AListingForAnotherTargetLeavesEachItsOwnFindings) {
    // Offered incomplete to the first target, then skipped by the listing of a
    // second one, which empties its findings: the first target's verification
    // evaluates it again for that target and reports the same.
    model::SoftwareStack* stack = Add(Stack("@Ppc", "T", Item("@A", "1.0") + Item("@M", "1.0"), "",
                                            "<PROCESSOR VALUE=\"PPC4\"/>"))[0];
    auto first = NewConfig("PPC4", "RTOS", "12");
    ComputeStackListing(catalogue::TheCatalogue(), *first);
    EXPECT_EQ(Verify(*first, stack).code, ResultCode::StackMissingPackages);
    auto second = NewConfig("ARM9", "RTOS", "12");
    ComputeStackListing(catalogue::TheCatalogue(), *second);
    // The findings are kept in the catalogue's stack object and not in the configuration, so a
    // listing for the second target wipes what the first one had found.
    EXPECT_TRUE(stack->missingRequired.empty());
    EXPECT_EQ(Verify(*first, stack).code, ResultCode::StackMissingPackages);
    // Only "@M" counts as missing: "@A" is in the catalogue, and its absent "@H" is a different
    // kind of finding.
    EXPECT_EQ(stack->missingRequired.size(), 1u);
    EXPECT_EQ(Verify(*second, stack).code, ResultCode::InvalidStack);
}

// ---- removals, and that nothing changes ------------------------------------------------

TEST_F(StackVerificationTest, RemovesWhatTheStackDoesNotHoldAndChangesNothing) {
    auto configuration = Listed();
    InstallInto(*configuration, {"@V"});
    InstallInto(*configuration, {"@b"});
    InstallInto(*configuration, {"@A"});
    // Installing leaves pending actions behind. They are dropped here so that the count of 0 at
    // the end speaks for verification alone.
    configuration->ClearPendingActions();
    ASSERT_EQ(Installed(*configuration), Strings({"@V 1.0", "@b 1.0", "@H 1.0", "@A 1.0"}));
    // Addresses are compared later, not names, so a component that was removed and installed again
    // would be noticed too.
    std::vector<const model::Component*> before;
    for (const auto& component : configuration->Installed()) before.push_back(component.get());
    const std::size_t files = configuration->Files().size();

    // "@b" differs from the stack's "@B" only in letter case: it goes.
    Verified v = Verify(*configuration, S("@Ok"), {"@X"});
    EXPECT_EQ(v.code, ResultCode::Success) << Lines(v.problems);
    // "@A" and "@H" stay because the stack holds them at the installed version. They are still
    // listed as required, since that list describes the stack and not the work left to do.
    EXPECT_EQ(Names(v.removals), Strings({"@V 1.0", "@b 1.0"}));
    EXPECT_EQ(Names(v.required), Strings({"@A 1.0", "@H 1.0", "@B 2.0"}));

    v = Verify(*configuration, S("empty"));
    EXPECT_EQ(v.code, ResultCode::Success);
    EXPECT_EQ(Names(v.removals), Strings({"@V 1.0", "@b 1.0", "@H 1.0", "@A 1.0"}));
    EXPECT_TRUE(v.required.empty());

    std::vector<const model::Component*> after;
    for (const auto& component : configuration->Installed()) after.push_back(component.get());
    EXPECT_EQ(after, before);
    // Index 3 is "@A", which nothing needs, and index 2 is "@H", needed by "@A". A trial removal
    // on the live configuration would disturb these links.
    EXPECT_EQ(configuration->Installed()[3]->dependents.size(), 0u);
    EXPECT_EQ(configuration->Installed()[2]->dependents.size(), 1u);
    EXPECT_EQ(configuration->Files().size(), files);
    EXPECT_EQ(configuration->PendingActions().size(), 0u);
    EXPECT_EQ(configuration->CurrentStack(), nullptr);
}

// ---- applying --------------------------------------------------------------------------

TEST_F(StackVerificationTest, ApplyRecordsTheStackAndTheEmptyStackRemovesEverything) {
    auto configuration = Listed();
    InstallInto(*configuration, {"@V"});
    InstallInto(*configuration, {"@A"});

    std::string path;
    model::ConflictSet problems;
    ASSERT_EQ(ApplyStack(catalogue::TheCatalogue(), *configuration, S("@Ok"), {Pkg("@X")}, problems,
                         path),
              ResultCode::Success)
        << Lines(problems);
    std::vector<std::string> names = Installed(*configuration);
    // The order of installation is not the point here, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, Strings({"@A 1.0", "@B 2.0", "@H 1.0", "@X 1.0"}));
    model::SoftwareStack* current = configuration->CurrentStack();
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, S("@Ok"));  // an owned copy, findings included
    EXPECT_EQ(current->name, S("@Ok")->name);
    EXPECT_EQ(current->validAddons, S("@Ok")->validAddons);
    EXPECT_EQ(model::OwnerOf(current), static_cast<const void*>(configuration.get()));
    EXPECT_NE(SentConfiguration(path).find("<STACK NAME=\"" + P("@Ok") + "\""), std::string::npos);

    // A refused apply changes nothing, not even the current stack.
    const std::size_t installed = configuration->Installed().size();
    // Emptied so that the check below shows that the refused call wrote no path, and not what the
    // successful one left.
    path.clear();
    EXPECT_EQ(ApplyStack(catalogue::TheCatalogue(), *configuration, S("@Ok"), {Pkg("@Y")}, problems,
                         path),
              ResultCode::AddonNotInStack);
    EXPECT_EQ(configuration->CurrentStack(), current);
    EXPECT_EQ(configuration->Installed().size(), installed);
    EXPECT_TRUE(path.empty());

    ASSERT_EQ(ApplyStack(catalogue::TheCatalogue(), *configuration, S("empty"), {}, problems, path),
              ResultCode::Success);
    EXPECT_TRUE(configuration->Installed().empty());
    EXPECT_TRUE(configuration->Files().empty());
    // The empty stack is recorded as no current stack at all.
    EXPECT_EQ(configuration->CurrentStack(), nullptr);
    // A configuration file is still sent after everything is removed; it just holds no stack and
    // no package.
    const std::string written = SentConfiguration(path);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written.find("<STACK"), std::string::npos);
    EXPECT_EQ(written.find("<SOFTPKG"), std::string::npos);
}

TEST_F(StackVerificationTest, ApplyRecordsTheStackAlsoWhenTheOutputFails) {
    auto configuration = Listed();
    // The action script separates its fields by tabs, so a temporary folder with a tab in its path
    // makes the output fail while the catalogue and the stack are in order.
    const std::string badTmp = folder() + "/tab\there";
    ASSERT_TRUE(std::filesystem::create_directory(badTmp));
    setenv("TMPDIR", badTmp.c_str(), 1);
    std::string path;
    model::ConflictSet problems;
    EXPECT_EQ(ApplyStack(catalogue::TheCatalogue(), *configuration, S("@Ok"), {}, problems, path),
              ResultCode::FileIoError);
    // The change in memory is kept despite the error: the stack is current and its three required
    // items, "@A", "@H" and "@B", are installed.
    ASSERT_NE(configuration->CurrentStack(), nullptr);
    EXPECT_EQ(configuration->CurrentStack()->name, P("@Ok"));
    EXPECT_EQ(configuration->Installed().size(), 3u);
}

TEST_F(StackVerificationTest, ExemptNamesAreComparedExactly) {
    EXPECT_TRUE(IsExemptStackName("{EBDAF6CD-6808-415A-87AA-C2A6C1765B5C}"));
    EXPECT_TRUE(IsExemptStackName("{4E1DBFF2-B9BE-47AD-9E39-87DEFAC2216C}"));
    EXPECT_TRUE(IsExemptStackName("{EEA93667-D3FA-4AB4-9EF4-9BEBCCC1B413}"));
    EXPECT_TRUE(IsExemptStackName(kExempt));
    // This is kExempt in lower case, so the comparison must not fold letters.
    EXPECT_FALSE(IsExemptStackName("{26a6c6f5-5224-4faa-a197-8036266c6c7d}"));
    EXPECT_FALSE(IsExemptStackName(""));
}

}  // namespace
}  // namespace rtplan::stacks
