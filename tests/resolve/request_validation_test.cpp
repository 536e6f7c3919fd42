// SPDX-License-Identifier: Apache-2.0
// Tests of request validation: the three paths of ValidateRequest, the working
// copy a change is tried on, the translation of its conflicts back to the
// caller's components and catalogue packages, and that nothing is changed.
#include "resolve/request_validation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resolve/install_planning.h"
#include "resolve_fixture.h"

namespace rtplan::resolve {
namespace {

using namespace rtplan::resolve::testing;
using model::ResultCode;
using model::Visibility;

// Everything a validation must leave as it was, in text form.
std::vector<std::string> Snapshot(const target::Configuration& configuration) {
    // Lines keep the configuration's own order, so two snapshots differ when components, links,
    // dependents or files merely change places. The leading letter tells the kinds apart in a
    // failed comparison.
    std::vector<std::string> lines;
    for (const auto& component : configuration.Installed()) {
        std::string line =
            "C " + component->identity.name + " " + component->identity.version.text() + " ->";
        for (const auto& link : component->links) {
            // A link without a satisfying component prints "-", so gaining or losing a target
            // changes the text.
            line += " " + (link.satisfiedBy ? link.satisfiedBy->identity.name : "-");
        }
        line += " <-";
        for (const auto* dependent : component->dependents) line += " " + dependent->identity.name;
        // The number of file records is enough here, as paths and owner counts follow in the "F"
        // lines.
        line += " files " + std::to_string(component->fileRecords.size());
        lines.push_back(line);
    }
    for (const auto& record : configuration.Files()) {
        lines.push_back("F " + record->targetPath + " " + std::to_string(record->owners));
    }
    // An action queued on the caller's configuration during a trial would show up as an extra "A"
    // line.
    for (const std::string& action : configuration.PendingActions().Lines())
        lines.push_back("A " + action);
    for (const auto& entry : configuration.IniFiles()) {
        lines.push_back("I " + entry.name + (entry.changed ? " changed" : ""));
    }
    for (const auto& section : configuration.Sections())
        lines.push_back("S " + section.identity.name);
    lines.push_back("OS " + configuration.Os().name + " " + configuration.Os().version.text());
    return lines;
}

// One request and what ValidateRequest gives for it.
struct RequestCase {
    const char* label;
    // Names that Check turns into component pointers with Lookup, so one table row can be used
    // with a freshly built configuration.
    std::vector<std::string> uninstall;
    PackageList install;
    ResultCode result;
    // Both conflict lists are written in the form Pairs gives, "vr1.V 1.0 / vr1.A 1.0" for
    // instance, and must match in set order.
    std::vector<std::string> uninstallConflicts;
    std::vector<std::string> installConflicts;
};

// Validates the case's request; conflicts start with the given pair, if any.
// The configuration must be exactly as it was afterwards.
void Check(const catalogue::Catalogue& catalogue, target::Configuration& configuration,
           const RequestCase& c, const model::Package* preset = nullptr) {
    model::ConflictSet uninstallConflicts;
    model::ConflictSet installConflicts;
    // Both sets get the same pair, so a case can tell a set that was cleared from one that was
    // left alone: a surviving pair reads "keep 1 / keep 1".
    if (preset != nullptr) {
        uninstallConflicts.Insert(preset, preset->identity);
        installConflicts.Insert(preset, preset->identity);
    }
    // Taken before the call and compared after it whatever the result code, so failing validations
    // must leave the configuration alone too.
    std::vector<std::string> before = Snapshot(configuration);
    EXPECT_EQ(ValidateRequest(catalogue, configuration, Lookup(configuration, c.uninstall),
                              c.install, uninstallConflicts, installConflicts),
              c.result)
        << c.label;
    EXPECT_EQ(Pairs(uninstallConflicts), c.uninstallConflicts) << c.label;
    EXPECT_EQ(Pairs(installConflicts), c.installConflicts) << c.label;
    EXPECT_EQ(Snapshot(configuration), before) << c.label;
}

TEST(CopyConfigurationTest, LinksAndDependentsMirrorTheSource) {
    // cc.A ends up with two dependents, cc.B and then cc.C, while the link to cc.absent stays
    // unresolved. The loops below thus meet both resolved and unresolved links.
    auto source = Installed({Pkg("cc.A", "1.0", kVisible),
                             Pkg("cc.B", "1.0", kHidden, {{"cc.A", "1.0"}, {"cc.absent", "1.0"}}),
                             Pkg("cc.C", "1.0", kVisible, {{"cc.B", "1.0"}, {"cc.A", "1.0"}})},
                            "PPC", "rtos", "11");
    // Installed takes just processor, OS name and OS version, so the group and the OS title are
    // set afterwards. The copy starts with empty strings, which means matching values must have
    // been copied over.
    source->SetDeviceGroup("RACK");
    source->SetOs(model::Identity{source->Os().name, source->Os().version, "the os"});
    target::Configuration copy("", "", "");
    ComponentList mapped;
    // The request names cc.C before cc.A although they are installed the other way round; mapped
    // is expected to follow the request, not the installed order.
    ASSERT_EQ(CopyConfiguration(*source, copy, Lookup(*source, {"cc.C", "cc.A"}), mapped),
              ResultCode::Success);
    EXPECT_EQ(copy.Processor(), "PPC");
    EXPECT_EQ(copy.DeviceGroup(), "RACK");
    EXPECT_EQ(copy.Os().title, "the os");
    // Asserted rather than expected, because the loop below indexes three components in both
    // configurations.
    ASSERT_EQ(copy.Installed().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const model::Component& original = *source->Installed()[i];
        const model::Component& made = *copy.Installed()[i];
        EXPECT_NE(&original, &made);
        EXPECT_EQ(made.identity.name, original.identity.name);
        // The copied component must belong to the copy, not carry over the source as its owner.
        EXPECT_EQ(made.handleTag.Owner(), &copy);
        ASSERT_EQ(made.links.size(), original.links.size());
        for (std::size_t l = 0; l < made.links.size(); ++l) {
            // Dependencies must be separate objects in the two configurations, so they are matched
            // by name and never by address.
            EXPECT_NE(made.links[l].dependency.get(), original.links[l].dependency.get());
            EXPECT_EQ(made.links[l].dependency->name(), original.links[l].dependency->name());
            if (original.links[l].satisfiedBy == nullptr) {
                EXPECT_EQ(made.links[l].satisfiedBy, nullptr);
            } else {
                // Comparing addresses with the copy's own lookup proves that the link stays inside
                // the copy; a pointer into the source would carry the same name but fail here.
                EXPECT_EQ(made.links[l].satisfiedBy,
                          copy.FindInstalled(original.links[l].satisfiedBy->identity.name));
            }
        }
        ASSERT_EQ(made.dependents.size(), original.dependents.size());
        for (std::size_t d = 0; d < made.dependents.size(); ++d) {
            EXPECT_EQ(made.dependents[d],
                      copy.FindInstalled(original.dependents[d]->identity.name));
        }
        EXPECT_TRUE(made.fileRecords.empty());
    }
    EXPECT_EQ(mapped, (ComponentList{copy.FindInstalled("cc.C"), copy.FindInstalled("cc.A")}));

    // A component of another configuration has no copy.
    auto other = Installed({Pkg("cc.A", "1.0", kVisible)});
    // cc.A exists by name in the source as well, but the pointer passed belongs to another
    // configuration. The expected InvalidArguments shows that a component is matched by address,
    // not by name.
    target::Configuration second("", "", "");
    EXPECT_EQ(CopyConfiguration(*source, second, {other->FindInstalled("cc.A")}, mapped),
              ResultCode::InvalidArguments);
}

TEST(ValidateRequestTest, UninstallOnlyAndInstallOnlyPaths) {
    catalogue::Catalogue catalogue;
    // vr1.V needs vr1.A, so removing vr1.A alone is blocked and removing both is not. All cases
    // share this configuration, which works because Check requires it to be unchanged after each
    // one.
    auto configuration = Installed(
        {Pkg("vr1.A", "1.0", kVisible), Pkg("vr1.V", "1.0", kVisible, {{"vr1.A", "1.0"}})}, "PPC",
        "rtos", "10");
    Pkg wrongDevice("vr1.WD", "1.0", kVisible);
    // Neither the processor nor the OS fits the PPC/rtos target, yet the install-only case below
    // expects Success.
    wrongDevice.processors = "ARM";
    wrongDevice.oses = {{"OtherOS", ""}};
    const model::Package* wd = AddToCatalogue(catalogue, wrongDevice);
    const model::Package* p1 = AddToCatalogue(catalogue, Pkg("vr1.P", "1.0", kVisible));
    // Same package name as p1 except for letter case, with the same version. The test of changes
    // below uses a pair like this to get DuplicateComponent.
    const model::Package* p2 = AddToCatalogue(catalogue, Pkg("VR1.p", "1.0", kVisible));
    // vr1.gone is neither installed nor in the catalogue, so this dependency cannot be met.
    const model::Package* needs =
        AddToCatalogue(catalogue, Pkg("vr1.N", "1.0", kVisible, {{"vr1.gone", "2.0"}}));

    // The "keep" pair shows which set a path touches: a request without installs clears the
    // uninstall set and leaves the install set, and an install-only request does the reverse. The
    // empty request behaves like the former.
    const std::vector<RequestCase> cases = {
        {"nothing at all", {}, {}, ResultCode::Success, {}, {"keep 1 / keep 1"}},
        {"a blocked removal",
         {"vr1.A"},
         {},
         ResultCode::HasDependents,
         {"vr1.V 1.0 / vr1.A 1.0"},
         {"keep 1 / keep 1"}},
        {"removed with its dependent",
         {"vr1.A", "vr1.V"},
         {},
         ResultCode::Success,
         {},
         {"keep 1 / keep 1"}},
        {"no device or OS check without removals",
         {},
         {wd},
         ResultCode::Success,
         {"keep 1 / keep 1"},
         {}},
        {"no duplicate check without removals",
         {},
         {p1, p2},
         ResultCode::Success,
         {"keep 1 / keep 1"},
         {}},
        {"unmet dependency",
         {},
         {needs},
         ResultCode::MissingRequired,
         {"keep 1 / keep 1"},
         {"vr1.N 1.0 / vr1.gone 2.0"}},
    };
    // Declared outside the loop because the conflict sets point to it while Check runs. It is not
    // in the catalogue, so it cannot affect resolution.
    model::Package keep = MakePackage(Pkg("keep", "1"));
    for (const RequestCase& c : cases) Check(catalogue, *configuration, c, &keep);
}

// A change is tried on a working copy: removals first, then the install, then
// the removals that were blocked. The caller's configuration stays as it was.
TEST(ValidateRequestTest, ChangesAreTriedOnAWorkingCopy) {
    catalogue::Catalogue catalogue;
    // Builds a new configuration at each call: vr2.C needs vr2.B, which needs vr2.A, and vr2.U
    // stands alone. The codebase of vr2.A gives Snapshot a file and an owner count to watch.
    auto fixture = [] {
        Pkg a("vr2.A", "1.0", kVisible);
        a.codebases = {File("a", "/rt/a")};
        return Installed(
            {a, Pkg("vr2.B", "1.0", kVisible, {{"vr2.A", "1.0"}}),
             Pkg("vr2.C", "1.0", kVisible, {{"vr2.B", "1.0"}}), Pkg("vr2.U", "1.0", kVisible)},
            "PPC", "rtos", "10");
    };
    // c3 has no dependencies while c2 still needs vr2.B. The same removal of vr2.A and vr2.B
    // therefore succeeds with c3 and stays blocked with c2.
    const model::Package* c3 = AddToCatalogue(catalogue, Pkg("vr2.C", "3.0", kVisible));
    const model::Package* c2 =
        AddToCatalogue(catalogue, Pkg("vr2.C", "2.0", kVisible, {{"vr2.B", "1.0"}}));
    const model::Package* b2 = AddToCatalogue(catalogue, Pkg("vr2.B", "2.0", kVisible));
    Pkg arm("vr2.ARM", "1.0", kVisible);
    arm.processors = "ARM";
    const model::Package* wd = AddToCatalogue(catalogue, arm);
    const model::Package* p1 = AddToCatalogue(catalogue, Pkg("vr2.P", "1.0", kVisible));
    const model::Package* p2 = AddToCatalogue(catalogue, Pkg("VR2.p", "1.0", kVisible));

    // In the first case vr2.C 1.0 blocks vr2.B until 3.0 takes its place. In the second, 2.0 still
    // needs vr2.B, so one pair remains, naming 2.0; vr2.B does not count against vr2.A because it
    // is being removed too. Removing vr2.U merely turns the last two requests into changes.
    const std::vector<RequestCase> cases = {
        {"blocked at first, removable after the install",
         {"vr2.A", "vr2.B"},
         {c3},
         ResultCode::Success,
         {},
         {}},
        {"still blocked after the install: the new package is named",
         {"vr2.A", "vr2.B"},
         {c2},
         ResultCode::HasDependents,
         {"vr2.C 2.0 / vr2.B 1.0"},
         {}},
        {"a new version of B that no longer needs A frees A",
         {"vr2.A"},
         {b2},
         ResultCode::Success,
         {},
         {}},
        {"the device check applies to a change", {"vr2.U"}, {wd}, ResultCode::WrongDevice, {}, {}},
        {"so does the duplicate check",
         {"vr2.U"},
         {p1, p2},
         ResultCode::DuplicateComponent,
         {},
         {}},
    };
    // The temporary configuration lives until the full expression ends, so it outlasts the whole
    // Check call.
    for (const RequestCase& c : cases) Check(catalogue, *fixture(), c);

    // The subject of a translated blocker is the catalogue package requested.
    auto configuration = fixture();
    // Check compares text, which cannot tell a catalogue package from a component with the same
    // name and version. This part compares the address instead.
    model::ConflictSet uninstallConflicts;
    model::ConflictSet installConflicts;
    ValidateRequest(catalogue, *configuration, Lookup(*configuration, {"vr2.A", "vr2.B"}), {c2},
                    uninstallConflicts, installConflicts);
    // Stops the test before begin() is dereferenced on an empty set.
    ASSERT_EQ(uninstallConflicts.size(), 1u);
    EXPECT_EQ(uninstallConflicts.begin()->item, c2);

    // An uninstall entry that is not one of this configuration's components.
    auto other = fixture();
    // configuration has a vr2.U of its own, so the entry is wrong only by address.
    EXPECT_EQ(ValidateRequest(catalogue, *configuration, {other->FindInstalled("vr2.U")}, {c3},
                              uninstallConflicts, installConflicts),
              ResultCode::InvalidArguments);
}

// A failed install on the working copy reports pairs whose subjects are the
// caller's installed components or catalogue packages, never the copy's.
TEST(ValidateRequestTest, InstallConflictsOfAChangeAreTranslated) {
    catalogue::Catalogue catalogue;
    // Strict on 1.0, so bringing in vr3.L 2.0 leaves vr3.V unsatisfied, which is the failure the
    // first case needs.
    const Dep needsL1{"vr3.L", "1.0", DepKind::Strict};
    // vr3.W may come before the vr3.K it needs, since links are resolved after all packages are
    // added. vr3.U is there to be uninstalled, which makes each request a change.
    auto configuration =
        Installed({Pkg("vr3.L", "1.0"), Pkg("vr3.V", "1.0", kVisible, {needsL1}),
                   Pkg("vr3.W", "1.0", kVisible, {{"vr3.K", "1.0", DepKind::Strict}}),
                   Pkg("vr3.K", "1.0"), Pkg("vr3.U", "1.0", kVisible)});
    const model::Package* l2 = AddToCatalogue(catalogue, Pkg("vr3.L", "2.0"));
    // A catalogue package of W's name and version (which would not help).
    const model::Package* w1 = AddToCatalogue(
        catalogue, Pkg("vr3.W", "1.0", kVisible, {{"vr3.K", "1.0", DepKind::Strict}}));
    const model::Package* k2 = AddToCatalogue(catalogue, Pkg("vr3.K", "2.0"));
    const model::Package* m =
        AddToCatalogue(catalogue, Pkg("vr3.M", "1.0", kVisible, {{"vr3.nothing", "1.0"}}));

    // The address is checked beside the text because a component of the working copy would print
    // exactly like the caller's.
    struct Expected {
        const model::ComponentBase* item;
        std::string text;
    };
    struct Case {
        const char* label;
        PackageList install;
        std::vector<Expected> conflicts;
    };
    // vr3.V has no catalogue package, so its installed component is the subject. vr3.W 1.0 is both
    // installed and in the catalogue, and there the catalogue package w1 is expected.
    const std::vector<Case> cases = {
        {"no catalogue package of the dependent: the caller's component",
         {l2},
         {{configuration->FindInstalled("vr3.V"), "vr3.V 1.0 / vr3.L 1.0"}}},
        {"a catalogue package of the dependent's name and version",
         {k2},
         {{w1, "vr3.W 1.0 / vr3.K 1.0"}}},
        {"a requested package that fails: the best catalogue package of its name",
         {m},
         {{m, "vr3.M 1.0 / vr3.nothing 1.0"}}},
    };
    for (const Case& c : cases) {
        // New sets for each case, so no pair is carried over from the one before.
        model::ConflictSet uninstallConflicts;
        model::ConflictSet installConflicts;
        EXPECT_EQ(
            ValidateRequest(catalogue, *configuration, {configuration->FindInstalled("vr3.U")},
                            c.install, uninstallConflicts, installConflicts),
            ResultCode::MissingRequired)
            << c.label;
        // Must hold before the loop, which uses i to index the expected conflicts.
        ASSERT_EQ(installConflicts.size(), c.conflicts.size()) << c.label;
        std::size_t i = 0;
        for (const model::ConflictEntry& entry : installConflicts) {
            EXPECT_EQ(entry.item, c.conflicts[i].item) << c.label;
            // Pairs walks the set in the same order as this loop, so index i belongs to the
            // current entry.
            EXPECT_EQ(Pairs(installConflicts)[i], c.conflicts[i].text) << c.label;
            ++i;
        }
    }
}

}  // namespace
}  // namespace rtplan::resolve
