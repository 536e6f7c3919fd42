// SPDX-License-Identifier: Apache-2.0
// Tests of the dependency closure: the order of preference that meets a
// dependency, the replacement check and its upgrade retry, the OS check, the
// walks over installed components, and a 10,000-long chain.
#include "resolve/dependency_closure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/result_code.h"
#include "resolve_fixture.h"

namespace rtplan::resolve {
namespace {

using namespace rtplan::resolve::testing;
using model::ResultCode;
using model::Visibility;

// One closure scenario, resolved against a catalogue of its own.
struct Scenario {
    const char* label;
    std::vector<Pkg> catalogue;
    std::vector<Pkg> installed;
    std::vector<std::string> requests;  // "name version" of catalogue packages
    ResultCode result;
    std::vector<std::string> working;    // the request list afterwards
    std::vector<std::string> conflicts;  // Pairs() form
    // The OS fields come last and have defaults, so scenarios that are not about the operating
    // system can leave them out of their initialiser.
    std::string osName = "";
    std::string osVersion = "";
};

// Builds the catalogue and the installed configuration, resolves the requests and compares all
// three outcomes. The conflicts are compared on success too, because a retry that succeeds still
// leaves the conflicts of the first pass in the set.
void Run(const Scenario& s) {
    catalogue::Catalogue catalogue;
    std::vector<const model::Package*> added;
    for (const Pkg& pkg : s.catalogue) added.push_back(AddToCatalogue(catalogue, pkg));
    auto configuration = Installed(s.installed, "", s.osName, s.osVersion);

    PackageList requests;
    for (const std::string& wanted : s.requests) {
        const model::Package* found = nullptr;
        for (const model::Package* p : added) {
            // The version is compared as text, so a request must spell it as the catalogue entry
            // does: "H 1" would not find H 1.0. Should two packages have the same name and text,
            // the later one is taken, as the loop does not stop at a match.
            if (p->identity.name + " " + p->identity.version.text() == wanted) found = p;
        }
        // A mistyped request ends this scenario here, before a null pointer reaches the request
        // list. ASSERT returns from Run alone, so RunAll still goes on to the next scenario.
        ASSERT_NE(found, nullptr) << s.label << ": no catalogue package " << wanted;
        requests.push_back(found);
    }
    model::ConflictSet conflicts;
    // The request list is both input and output: it comes back with the added packages behind the
    // requests. IsReinstall is worked out before the call begins, so it sees the list as it was
    // requested.
    ResultCode result = ResolveInstallRequest(catalogue, *configuration, requests, *configuration,
                                              IsReinstall(*configuration, requests), conflicts);
    EXPECT_EQ(result, s.result) << s.label;
    EXPECT_EQ(Names(requests), s.working) << s.label;
    EXPECT_EQ(Pairs(conflicts), s.conflicts) << s.label;
}

void RunAll(const std::vector<Scenario>& scenarios) {
    for (const Scenario& s : scenarios) Run(s);
}

// The order of preference of what meets a dependency is shown by the resolution cases
// in tests/resolve/cases/ (resolution_cases_test.cpp).

// A failed candidate is undone completely: what it brought along before it
// failed leaves the working list; the conflicts reported are those of the first
// candidate that failed.
TEST(ResolveInstallRequestTest, FailedCandidatesLeaveNothingBehind) {
    // First scenario traced: D 2.0 is tried first and brings X, then fails because there is no Y,
    // so X goes too. D 1.0 then brings Z, and Z stands before D because a dependency is listed
    // ahead of the package that needs it. In the third scenario H 3.0 fails for want of Q, H 2.0
    // is taken for R1, and R2 finds its need for 2.0 already met by it.
    RunAll({
        {"the second candidate succeeds",
         {Pkg("R", "1.0", kVisible, {{"D", "1.0"}}),
          Pkg("D", "2.0", kHidden, {{"X", "1.0"}, {"Y", "1.0"}}), Pkg("X", "1.0"),
          Pkg("D", "1.0", kHidden, {{"Z", "1.0"}}), Pkg("Z", "1.0")},
         {},
         {"R 1.0"},
         ResultCode::Success,
         {"R 1.0", "Z 1.0", "D 1.0"},
         {}},
        {"every candidate fails: the first failure is reported",
         {Pkg("R", "1.0", kVisible, {{"D", "1.0"}}),
          Pkg("D", "2.0", kHidden, {{"X", "1.0"}, {"Y", "1.0"}}), Pkg("X", "1.0"),
          Pkg("D", "1.0", kHidden, {{"Q", "1.0"}})},
         {},
         {"R 1.0"},
         ResultCode::MissingRequired,
         {"R 1.0"},
         {"D 2.0 / Y 1.0"}},
        {"a later request sees what an earlier one brought along",
         {Pkg("R1", "1.0", kVisible, {{"H", "1.0"}}), Pkg("R2", "1.0", kVisible, {{"H", "2.0"}}),
          Pkg("H", "1.5"), Pkg("H", "2.0"), Pkg("H", "3.0", kHidden, {{"Q", "1.0"}})},
         {},
         {"R1 1.0", "R2 1.0"},
         ResultCode::Success,
         {"R1 1.0", "R2 1.0", "H 2.0"},
         {}},
    });
}

TEST(ResolveInstallRequestTest, ReinstallResolvesHiddenDependenciesAgain) {
    // The catalogue's H and W both need M, which does not exist, so the result reveals whether the
    // catalogue package was used. X 1.0 is not installed, so that request is no reinstall and
    // installed H serves. A 1.0 is installed in the same version, so Hidden H is looked up again
    // and fails on M, while Visible W is left as it is.
    RunAll({
        {"no reinstall: the installed Hidden dependency stays",
         {Pkg("X", "1.0", kVisible, {{"H", "1.0"}}), Pkg("H", "1.0", kHidden, {{"M", "1.0"}})},
         {Pkg("A", "1.0", kVisible, {{"H", "1.0"}}), Pkg("H", "1.0")},
         {"X 1.0"},
         ResultCode::Success,
         {"X 1.0"},
         {}},
        {"reinstall: it is resolved from the catalogue again",
         {Pkg("A", "1.0", kVisible, {{"H", "1.0"}}), Pkg("H", "1.0", kHidden, {{"M", "1.0"}})},
         {Pkg("A", "1.0", kVisible, {{"H", "1.0"}}), Pkg("H", "1.0")},
         {"A 1.0"},
         ResultCode::MissingRequired,
         {"A 1.0"},
         {"H 1.0 / M 1.0"}},
        {"reinstall: a Visible one may stay",
         {Pkg("A", "1.0", kVisible, {{"W", "1.0"}}), Pkg("W", "1.0", kVisible, {{"M", "1.0"}})},
         {Pkg("A", "1.0", kVisible, {{"W", "1.0"}}), Pkg("W", "1.0", kVisible)},
         {"A 1.0"},
         ResultCode::Success,
         {"A 1.0"},
         {}},
    });
}

// Installed H links K 1.0 strictly; a request that also replaces K by 2.0
// keeps H only when H's links still hold against the working list.
TEST(ResolveInstallRequestTest, InstalledComponentStaysOnlyWhenItsLinksHold) {
    // H is Hidden and no installed component depends on it, so replacing K is itself allowed. What
    // fails is using H for R: its strict link wants K 1.0 and the working list holds K 2.0. The
    // last scenario puts J between them, with a link from H to J that holds, so the check has to
    // follow links further than H's own.
    RunAll({
        {"H's link to K breaks: H comes from the catalogue",
         {Pkg("K", "2.0"), Pkg("R", "1.0", kVisible, {{"H", "1.0"}}),
          Pkg("H", "1.0", kHidden, {{"K", "2.0"}})},
         {Pkg("K", "1.0"), Pkg("H", "1.0", kHidden, {{"K", "1.0", DepKind::Strict}})},
         {"K 2.0", "R 1.0"},
         ResultCode::Success,
         {"K 2.0", "R 1.0", "H 1.0"},
         {}},
        {"... and without a catalogue H the dependency fails",
         {Pkg("K", "2.0"), Pkg("R", "1.0", kVisible, {{"H", "1.0"}})},
         {Pkg("K", "1.0"), Pkg("H", "1.0", kHidden, {{"K", "1.0", DepKind::Strict}})},
         {"K 2.0", "R 1.0"},
         ResultCode::MissingRequired,
         {"K 2.0", "R 1.0"},
         {"R 1.0 / H 1.0"}},
        {"a link two levels down counts too",
         {Pkg("K", "2.0"), Pkg("R", "1.0", kVisible, {{"H", "1.0"}})},
         {Pkg("K", "1.0"), Pkg("J", "1.0", kHidden, {{"K", "1.0", DepKind::Strict}}),
          Pkg("H", "1.0", kHidden, {{"J", "1.0"}})},
         {"K 2.0", "R 1.0"},
         ResultCode::MissingRequired,
         {"K 2.0", "R 1.0"},
         {"R 1.0 / H 1.0"}},
    });
}

// Replacing an installed component that an installed dependent needs in its
// old version: the first pass fails with (dependent, installed identity); the
// retry offers an upgrade of the dependent (VERSION or COMPATIBILITY equal to
// the installed dependent's VERSION) or of a component between them.
TEST(ResolveInstallRequestTest, ReplacementCheckAndUpgradeRetry) {
    // The strict kind makes the difference here: L 2.0 does not satisfy it, while the loose
    // dependency on L 1.0 in the second scenario accepts 2.0.
    const Dep needsL1{"L", "1.0", DepKind::Strict};
    // An upgrade that the retry adds stays in the working list even when the result is a failure,
    // as V 1.0 shows in the fourth scenario. Where H 1.1 is the upgrade, it fits because V's loose
    // link to H 1.0 accepts 1.1, so V itself can stay installed.
    RunAll({
        {"a Visible dependent that the new version breaks, no upgrade",
         {Pkg("L", "2.0")},
         {Pkg("L", "1.0"), Pkg("V", "1.0", kVisible, {needsL1})},
         {"L 2.0"},
         ResultCode::MissingRequired,
         {"L 2.0"},
         {"V 1.0 / L 1.0"}},
        {"a dependent that accepts the new version is no problem",
         {Pkg("L", "2.0")},
         {Pkg("L", "1.0"), Pkg("V", "1.0", kVisible, {{"L", "1.0"}})},
         {"L 2.0"},
         ResultCode::Success,
         {"L 2.0"},
         {}},
        {"the dependent is upgraded by a package compatible with its version",
         {Pkg("L", "2.0"),
          [] {
              Pkg v("V", "1.1", kVisible, {{"L", "2.0"}});
              // V 1.1 differs in version from the installed V 1.0, so this value is what makes it
              // eligible as an upgrade. Without it the scenario would end like the first one, with
              // MissingRequired.
              v.compatibility = "1.0";
              return v;
          }()},
         {Pkg("L", "1.0"), Pkg("V", "1.0", kVisible, {needsL1})},
         {"L 2.0"},
         ResultCode::Success,
         {"L 2.0", "V 1.1"},
         {"V 1.0 / L 1.0"}},
        {"the upgrade must itself accept the new version",
         {Pkg("L", "2.0"), Pkg("V", "1.0", kVisible, {needsL1})},
         {Pkg("L", "1.0"), Pkg("V", "1.0", kVisible, {needsL1})},
         {"L 2.0"},
         ResultCode::MissingRequired,
         {"L 2.0", "V 1.0"},
         {"V 1.0 / L 1.0"}},
        {"through a Hidden component: the Visible dependent above it is named",
         {Pkg("L", "2.0")},
         {Pkg("L", "1.0"), Pkg("H", "1.0", kHidden, {needsL1}),
          Pkg("V", "1.0", kVisible, {{"H", "1.0"}})},
         {"L 2.0"},
         ResultCode::MissingRequired,
         {"L 2.0"},
         {"V 1.0 / L 1.0"}},
        {"a Hidden dependent with nothing above it needs nothing",
         {Pkg("L", "2.0")},
         {Pkg("L", "1.0"), Pkg("H", "1.0", kHidden, {needsL1})},
         {"L 2.0"},
         ResultCode::Success,
         {"L 2.0"},
         {}},
        {"no upgrade of the dependent: the component between is upgraded",
         {Pkg("L", "2.0"), Pkg("H", "1.1", kHidden, {{"L", "2.0"}})},
         {Pkg("L", "1.0"), Pkg("H", "1.0", kHidden, {needsL1}),
          Pkg("V", "1.0", kVisible, {{"H", "1.0"}})},
         {"L 2.0"},
         ResultCode::Success,
         {"L 2.0", "H 1.1"},
         {"V 1.0 / L 1.0"}},
        {"a requested dependent is not replaced by the retry",
         {Pkg("L", "2.0"), Pkg("V", "2.0", kVisible, {needsL1}),
          [] {
              Pkg v("V", "1.1", kVisible, {{"L", "2.0"}});
              // This V 1.1 would be a valid upgrade for installed V 1.0, so the scenario fails
              // only because V 2.0 was requested and is kept. The conflict accordingly names V 2.0
              // and not the installed version.
              v.compatibility = "1.0";
              return v;
          }()},
         {Pkg("L", "1.0"), Pkg("V", "1.0", kVisible, {needsL1})},
         {"L 2.0", "V 2.0"},
         ResultCode::MissingRequired,
         {"L 2.0", "V 2.0"},
         {"V 2.0 / L 1.0"}},
    });
}

TEST(ResolveInstallRequestTest, OperatingSystemRequirementNamesTheLastPackageThatRaisedIt) {
    auto pkg = [](const char* name, std::vector<std::pair<std::string, std::string>> oses) {
        Pkg s(name, "1.0", kVisible);
        s.oses = std::move(oses);
        return s;
    };
    // A2 and A3 ask for the same version in different spelling, 12.0 and 12, so the text in a
    // conflict shows which of them set the requirement.
    std::vector<Pkg> catalogue = {
        pkg("A1", {{"RTOS", "11.0"}}),
        pkg("A2", {{"RTOS", "12.0"}}),
        pkg("A3", {{"RTOS", "12"}}),
        pkg("A4", {{"OtherOS", "99"}, {"RTOS", "11.0"}}),
        pkg("N", {}),
        pkg("A5", {{"RTOS", ""}}),
    };
    // None of these packages has dependencies, so the working list is expected to equal the
    // requests, also when an OS update is required. The target is named "rtos" in lower case while
    // the entries say RTOS, so every scenario also relies on the name match ignoring case.
    auto os = [&](const char* label, std::vector<std::string> requests, ResultCode result,
                  std::vector<std::string> conflicts, const char* osVersion = "10") {
        std::vector<std::string> working;
        for (const std::string& r : requests) working.push_back(r);
        return Scenario{label,   catalogue, {},     requests, result,
                        working, conflicts, "rtos", osVersion};
    };
    // The requirement starts from the target's version 10 and moves only upward. A1 then A2 raises
    // it to 11.0 and 12.0, so A2 is named; in the other order 11.0 is below 12.0 and changes
    // nothing. The conflict shows the OS name as the target spells it and the version as the
    // package spells it.
    RunAll({
        os("the higher of two", {"A1 1.0", "A2 1.0"}, ResultCode::OsUpdateRequired,
           {"A2 1.0 / rtos 12.0"}),
        os("in either order", {"A2 1.0", "A1 1.0"}, ResultCode::OsUpdateRequired,
           {"A2 1.0 / rtos 12.0"}),
        os("an equal later one does not raise it", {"A3 1.0", "A2 1.0"},
           ResultCode::OsUpdateRequired, {"A3 1.0 / rtos 12"}),
        os("entries of other OSes are not looked at", {"A4 1.0"}, ResultCode::OsUpdateRequired,
           {"A4 1.0 / rtos 11.0"}),
        os("no OS entries, or no OSVERSION", {"N 1.0", "A5 1.0"}, ResultCode::Success, {}),
        os("the target's own version is enough", {"A2 1.0", "A3 1.0"}, ResultCode::Success, {},
           "12.0"),
    });
}

TEST(IsReinstallTest, SameNameIgnoringCaseAndEqualVersion) {
    auto configuration = Installed({Pkg("re.a", "1.0"), Pkg("re.b", "2.0")});
    struct Case {
        std::vector<Pkg> requests;
        bool reinstall;
    };
    // One matching request is enough: re.c is not installed, but re.b 2.0.0 equals the installed
    // 2.0. An empty request list is no reinstall.
    const std::vector<Case> cases = {
        {{Pkg("RE.A", "1")}, true},
        {{Pkg("re.a", "1.1")}, false},
        {{Pkg("re.c", "1.0"), Pkg("re.b", "2.0.0")}, true},
        {{}, false},
    };
    for (const Case& c : cases) {
        std::vector<model::Package> packages;
        for (const Pkg& s : c.requests) packages.push_back(MakePackage(s));
        // The pointers are collected in a second loop, after the vector is complete. Taking them
        // while it still grows would leave them dangling whenever push_back reallocates.
        PackageList requests;
        for (const model::Package& p : packages) requests.push_back(&p);
        EXPECT_EQ(IsReinstall(*configuration, requests), c.reinstall);
    }
}

TEST(CollectAffectedDependentsTest, VisibleDependentsAboveHiddenOnesAreAffected) {
    // B is depended on by Hidden H1 (by Visible V1 and Hidden H2 without
    // dependents) and by Visible V2.
    auto configuration = Installed({
        Pkg("ca.B"),
        Pkg("ca.H1", "1.0", kHidden, {{"ca.B", "1.0"}}),
        Pkg("ca.V1", "1.0", kVisible, {{"ca.H1", "1.0"}}),
        Pkg("ca.H2", "1.0", kHidden, {{"ca.H1", "1.0"}}),
        Pkg("ca.V2", "1.0", kVisible, {{"ca.B", "1.0"}}),
    });
    const model::Component* h1 = configuration->FindInstalled("ca.H1");
    const model::Component* v2 = configuration->FindInstalled("ca.V2");
    ConstComponentList affected;
    ConstComponentList visited;
    // False means that some dependent would be affected. Starting from H1, the walk goes up to V1,
    // which is Visible and so gets listed, and to H2, which is visited but has no Visible
    // component above it and so is not.
    EXPECT_FALSE(CollectAffectedDependents(*configuration, *h1, {}, affected, visited));
    ASSERT_EQ(affected.size(), 1u);
    EXPECT_EQ(affected[0]->identity.name, "ca.V1");
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_EQ(visited[1]->identity.name, "ca.H2");

    // Being replaced itself, it needs nothing.
    model::Package replacement = MakePackage(Pkg("CA.H1", "2.0"));
    affected.clear();
    visited.clear();
    // The replacement is matched by name ignoring case, CA.H1 for ca.H1. The walk then ends at the
    // start, so V1 is not listed although it still depends on H1.
    EXPECT_TRUE(CollectAffectedDependents(*configuration, *h1, {&replacement}, affected, visited));
    EXPECT_TRUE(affected.empty());

    affected.clear();
    // A Visible start component is itself the affected one. The comparison below is by pointer, so
    // it must be the installed component and not a copy.
    EXPECT_FALSE(CollectAffectedDependents(*configuration, *v2, {}, affected, visited));
    EXPECT_EQ(affected, ConstComponentList{v2});
}

// A chain of 10,000 Hidden packages below one Visible request: resolved in
// full, deepest first after the request, without exhausting the host's stack.
TEST(DeepChainTest, TenThousandLevelsResolve) {
    constexpr int kLength = 10000;
    auto name = [](int i) { return "deep.c" + std::to_string(i); };
    std::vector<const model::Package*> chain = AddChainToCatalogue("deep.c", kLength);
    auto configuration = NewConfiguration();
    PackageList requests{chain[0]};
    model::ConflictSet conflicts;
    // The chain was added to the shared catalogue, as the helper takes no catalogue argument, so
    // the search must go there too. ASSERT is used because the checks that follow index into the
    // resolved list.
    ASSERT_EQ(ResolveInstallRequest(catalogue::TheCatalogue(), *configuration, requests,
                                    *configuration, false, conflicts),
              ResultCode::Success);
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(kLength));
    EXPECT_EQ(requests[0], chain[0]);
    // The request keeps its place at the front. Behind it the order runs upward from the deepest
    // package, c9999, to c1, since each package is listed after the one it needs.
    EXPECT_EQ(requests[1], chain[kLength - 1]);
    EXPECT_EQ(requests[kLength - 1], chain[1]);

    // The same chain installed: the walks over installed components.
    auto installed = Installed(ChainPkgs("deep.c", kLength));
    const model::Component* top = installed->FindInstalled(name(0));
    const model::Component* bottom = installed->FindInstalled(name(kLength - 1));
    ConstComponentList visited;
    EXPECT_TRUE(InstalledStaysConsistent(*installed, *top, {}, visited));
    EXPECT_EQ(visited.size(), static_cast<std::size_t>(kLength - 1));
    // Version 0.5 is below the 1.0 that the chain asks for, and the broken link is the very last
    // one, so the walk has to go all the way down before it can return false.
    model::Package breaks = MakePackage(Pkg(name(kLength - 1), "0.5"));
    visited.clear();
    EXPECT_FALSE(InstalledStaysConsistent(*installed, *top, {&breaks}, visited));

    ConstComponentList affected;
    visited.clear();
    // Starts one level above the bottom and walks up through the Hidden components. The top is the
    // only Visible one, so it alone is reported.
    const model::Component* second = installed->FindInstalled(name(kLength - 2));
    EXPECT_FALSE(CollectAffectedDependents(*installed, *second, {}, affected, visited));
    EXPECT_EQ(affected, ConstComponentList{top});

    // Replacing the bottom by a version the chain rejects fails at the top.
    model::Package replacement = MakePackage(Pkg(name(kLength - 1), "0.5"));
    // ResolvePackage is called directly here, with the replacement already in the working list and
    // an empty path, as for a request at the start of its resolution.
    PackageList working{&replacement};
    PackageList path;
    // The set is compared as a whole below, so entries from the earlier resolution must not remain
    // in it.
    conflicts.clear();
    EXPECT_TRUE(ResolvePackage(catalogue::TheCatalogue(), *installed, replacement, working, path,
                               *installed, false, false, conflicts) == false);
    // The conflict pairs the Visible top with the identity of the installed bottom, 1.0, not with
    // the rejected 0.5. The 9,998 Hidden components between them are not mentioned.
    EXPECT_EQ(Pairs(conflicts),
              std::vector<std::string>{name(0) + " 1.0 / " + name(kLength - 1) + " 1.0"});
    // The failed resolution leaves the installed links alone: the bottom still has its one
    // dependent, c9998.
    EXPECT_EQ(bottom->dependents.size(), 1u);
}

}  // namespace
}  // namespace rtplan::resolve
