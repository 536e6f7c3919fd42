// SPDX-License-Identifier: Apache-2.0
// Tests of candidate selection: the order of candidates (not a full sort), the
// preference rules, the hardware, OS and oldest-compatible filters.
#include "resolve/candidate_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resolve_fixture.h"

namespace rtplan::resolve {
namespace {

using namespace rtplan::resolve::testing;
using model::Identity;
using model::LooseDependency;
using model::Version;

// The title serves as the label because the packages under test share a name and often a version,
// so a failure message built from either would not tell them apart. The list order is kept, so one
// comparison checks both which packages were found and in what order.
std::vector<std::string> Titles(const CandidateList& candidates) {
    std::vector<std::string> titles;
    for (const model::Package* p : candidates) titles.push_back(p->identity.title);
    return titles;
}

// Searches through a loose dependency on the name. The defaults keep other rules out of the way:
// version "0" admits the packages these tests add, and the oldest-compatible text "0" switches
// that filter off.
CandidateList Find(const catalogue::Catalogue& catalogue, const target::Configuration& target,
                   const std::string& name, const std::string& version = "0",
                   const std::string& oldest = "0") {
    LooseDependency dependency(Identity{name, Version(version), ""});
    return FindCandidates(catalogue, target, dependency, Version(oldest));
}

// Through an exact-version dependency, which ignores OLDESTCOMPATIBLEVERSION.
CandidateList FindExact(const catalogue::Catalogue& catalogue, const target::Configuration& target,
                        const std::string& name, const std::string& version,
                        const std::string& oldest = "0") {
    model::ExactVersionDependency dependency(Identity{name, Version(version), ""});
    return FindCandidates(catalogue, target, dependency, Version(oldest));
}

TEST(OsEntryMetTest, NameIgnoringCaseAndVersionNotLower) {
    struct Case {
        const char* entryName;
        const char* entryVersion;
        const char* osName;
        const char* osVersion;
        bool met;
    };
    // The target's version must reach the entry's: 11.5 misses 12.0, while "12" compares equal to
    // it and 12.0.1 lies above. An entry version that is absent or "0.0" is reached by whatever
    // the target has, even an empty version. The last two rows show that a target with an empty OS
    // name does not meet a named entry, whether or not the entry has a version.
    const Case cases[] = {
        {"RTOS", "12.0", "rtos", "11.5", false},
        {"RTOS", "12.0", "Rtos", "12", true},
        {"RTOS", "12.0", "RTOS", "12.0.1", true},
        {"RTOS", "", "rtos", "1", true},
        {"RTOS", "0.0", "rtos", "", true},
        {"RTOS", "1", "OtherOS", "99", false},
        {"RTOS", "1", "", "5", false},
        {"RTOS", "", "", "", false},
    };
    for (const Case& c : cases) {
        Identity entry{c.entryName, Version(c.entryVersion), ""};
        EXPECT_EQ(OsEntryMet(entry, c.osName, Version(c.osVersion)), c.met)
            << c.entryName << " " << c.entryVersion << " on " << c.osName << " " << c.osVersion;
    }
}

// Same-named packages in catalogue order, each titled by its position; the
// expected order lists positions. Displaced bests come right after the final
// best, most recent first; the never-best keep catalogue order at the end.
TEST(FindCandidatesTest, OrderIsBestThenDisplacedBestsThenTheRest) {
    // One catalogue serves all rows. They stay apart because each row adds its packages under a
    // name of its own, "order.0", "order.1" and so on, and searches for that name alone.
    catalogue::Catalogue catalogue;
    struct Case {
        std::vector<const char*> versions;
        std::vector<const char*> expected;
    };
    // First row traced: 1.0 starts as best, 2.0 displaces it, 1.5 does not win, 3.0 displaces 2.0.
    // That gives position 3, then the displaced 1 and 0, then the loser 2. A full sort by version
    // would give 3, 1, 2, 0, so this row tells the two orders apart, as does the fourth row.
    const Case cases[] = {
        {{"1.0", "2.0", "1.5", "3.0"}, {"3", "1", "0", "2"}},
        {{"3.0", "1.0", "2.0"}, {"0", "1", "2"}},
        {{"1", "2", "3", "4"}, {"3", "2", "1", "0"}},
        {{"2", "1", "3", "2.5"}, {"2", "0", "1", "3"}},
        {{"1.0", "1"}, {"0", "1"}},  // equal, no shared dependency: the earlier stays
        {{"5"}, {"0"}},
    };
    int row = 0;
    for (const Case& c : cases) {
        std::string name = "order." + std::to_string(row++);
        int position = 0;
        for (const char* version : c.versions) {
            Pkg pkg{name, version};
            pkg.title = std::to_string(position++);
            AddToCatalogue(catalogue, pkg);
        }
        auto target = NewConfiguration();
        std::vector<std::string> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(Titles(Find(catalogue, *target, name)), expected) << name;
    }
}

// Both an unknown name and a known name whose version is too low give an empty list. 1.0 does not
// satisfy a loose dependency on 2.0.
TEST(FindCandidatesTest, EmptyWhenNothingMatches) {
    catalogue::Catalogue catalogue;
    auto target = NewConfiguration();
    EXPECT_TRUE(Find(catalogue, *target, "nothing.of.this.name").empty());
    AddToCatalogue(catalogue, Pkg{"too.old", "1.0"});
    EXPECT_TRUE(Find(catalogue, *target, "too.old", "2.0").empty());
}

TEST(FindCandidatesTest, OldestCompatibleVersionDecidesBetweenEqualVersions) {
    catalogue::Catalogue catalogue;
    struct Case {
        const char* first;   // OLDESTCOMPATIBLEVERSION of the first package ("" absent)
        const char* second;  // of the second
        const char* best;
    };
    // A package that has the attribute beats one without it, and of two that have it the higher
    // value wins. Each of these outcomes is tried in both catalogue orders, so a rule that merely
    // picked the first or the last would fail. When the values are equal or both absent, the
    // earlier package stays best.
    const Case cases[] = {
        {"", "2.0", "second"},   {"2.0", "", "first"},    {"1.0", "2.0", "second"},
        {"2.0", "1.0", "first"}, {"2.0", "2.0", "first"}, {"", "", "first"},
    };
    int row = 0;
    for (const Case& c : cases) {
        std::string name = "oldest." + std::to_string(row++);
        Pkg first{name, "3.0"};
        first.title = "first";
        first.oldest = c.first;
        Pkg second{name, "3.0"};
        second.title = "second";
        second.oldest = c.second;
        AddToCatalogue(catalogue, first);
        AddToCatalogue(catalogue, second);
        auto target = NewConfiguration();
        CandidateList found = FindExact(catalogue, *target, name, "3.0");
        // Both packages must survive the filters, or the preference rule was not exercised. The
        // check is an ASSERT because front() on an empty list is undefined.
        ASSERT_EQ(found.size(), 2u) << name;
        EXPECT_EQ(found.front()->identity.title, c.best) << name;
    }
}

// Equal versions without OLDESTCOMPATIBLEVERSION: fewer unmet dependencies
// win; when even, same-named dependency pairs score (equal versions favour
// the challenger, the later package); with no shared name the earlier stays.
TEST(FindCandidatesTest, DependencyScoresDecideBetweenOtherwiseEqualPackages) {
    catalogue::Catalogue catalogue;
    struct Case {
        Dep first;
        Dep second;
        const char* best;
    };
    // Traced with score.installed 1.0 on the target: a package that needs that version has no
    // unmet dependency, against one for a package that needs score.z, so it wins from either
    // position. In the last row 9.0 is above the installed 1.0, so both sides have one unmet
    // dependency. The names differ, no pair scores, and the earlier package stays.
    const Case cases[] = {
        {{"score.z", "1.0"}, {"score.z", "1.0"}, "second"},
        {{"score.z", "1.0"}, {"score.w", "1.0"}, "first"},
        {{"score.z", "2.0"}, {"score.z", "1.0"}, "first"},
        {{"score.z", "1.0"}, {"score.z", "2.0"}, "second"},
        {{"SCORE.Z", "1.0"}, {"score.z", "1.0"}, "first"},          // pairs need the exact name
        {{"score.installed", "1.0"}, {"score.z", "1.0"}, "first"},  // fewer unmet
        {{"score.z", "1.0"}, {"score.installed", "1.0"}, "second"},
        {{"score.installed", "9.0"}, {"score.z", "1.0"}, "first"},  // both unmet: pair score
    };
    // The target is shared by all rows and holds a single component, so a dependency on score.z or
    // score.w is unmet in every row.
    auto target = Installed({Pkg{"score.installed", "1.0"}});
    int row = 0;
    for (const Case& c : cases) {
        std::string name = "score." + std::to_string(row++);
        Pkg first{name, "1.0"};
        first.title = "first";
        first.deps = {c.first};
        Pkg second{name, "1.0"};
        second.title = "second";
        second.deps = {c.second};
        AddToCatalogue(catalogue, first);
        AddToCatalogue(catalogue, second);
        CandidateList found = Find(catalogue, *target, name);
        ASSERT_EQ(found.size(), 2u) << name;
        EXPECT_EQ(found.front()->identity.title, c.best) << name;
    }
}

TEST(FindCandidatesTest, HardwareFilter) {
    catalogue::Catalogue catalogue;
    Pkg ppc{"hw.ppc"};
    ppc.processors = "ARMV7,PPC603";
    AddToCatalogue(catalogue, ppc);
    Pkg rack{"hw.rack"};
    rack.deviceClasses = {"RACK9"};
    AddToCatalogue(catalogue, rack);
    Pkg both{"hw.both"};
    both.processors = "ARM";
    both.deviceClasses = {"BOX"};
    AddToCatalogue(catalogue, both);

    struct Case {
        const char* processor;
        const char* group;
        const char* name;
        bool found;
    };
    // Processor matching ignores case and lets the target's "PPC" match the entry PPC603, whereas
    // a device class must match in full: "RACK" does not match RACK9. For hw.both one match is
    // enough, since processor X fails but group box fits. A target with neither processor nor
    // group passes the filter, as the row with two empty strings shows.
    const Case cases[] = {
        {"PPC", "", "hw.ppc", true},    {"ppc603", "", "hw.ppc", true},
        {"MIPS", "", "hw.ppc", false},  {"", "rack9", "hw.rack", true},
        {"", "RACK", "hw.rack", false}, {"X", "", "hw.rack", false},
        {"", "", "hw.both", true},      {"X", "box", "hw.both", true},
    };
    for (const Case& c : cases) {
        auto target = NewConfiguration(c.processor);
        target->SetDeviceGroup(c.group);
        // Each name has exactly one package in the catalogue, so the size is either 1 or 0 and
        // says whether the filter let it through.
        EXPECT_EQ(Find(catalogue, *target, c.name).size(), c.found ? 1u : 0u)
            << c.name << " on " << c.processor << "/" << c.group;
    }
}

TEST(FindCandidatesTest, OsNameFilterAndOsVersionPruning) {
    // The four packages have equal versions and neither dependencies nor an oldest compatible
    // version, so no preference rule displaces the earliest. The expected lists are therefore
    // plain catalogue order with the filtered packages left out.
    catalogue::Catalogue catalogue;
    Pkg twelve{"os.pkg", "1.0"};
    twelve.title = "needs 12";
    twelve.oses = {{"RTOS", "12.0"}};
    Pkg any{"os.pkg", "1.0"};
    any.title = "any version";
    any.oses = {{"RTOS", ""}};
    Pkg other{"os.pkg", "1.0"};
    other.title = "other os";
    other.oses = {{"OtherOS", ""}};
    Pkg plain{"os.pkg", "1.0"};
    plain.title = "no os";
    AddToCatalogue(catalogue, twelve);
    AddToCatalogue(catalogue, any);
    AddToCatalogue(catalogue, other);
    AddToCatalogue(catalogue, plain);

    struct Case {
        const char* osName;
        const char* osVersion;
        std::vector<const char*> expected;
    };
    // On rtos 11.5 the package that needs 12 passes the name test but is then pruned by version,
    // while "other os" already fails by name. The package without OS entries stays in all rows.
    const Case cases[] = {
        {"rtos", "11.5", {"any version", "no os"}},
        {"Rtos", "12", {"needs 12", "any version", "no os"}},
        {"OtherOS", "1", {"other os", "no os"}},
        // An empty OS name lets every package through the name test, and then
        // prunes every package that has OS entries.
        {"", "", {"no os"}},
    };
    for (const Case& c : cases) {
        auto target = NewConfiguration("", c.osName, c.osVersion);
        std::vector<std::string> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(Titles(Find(catalogue, *target, "os.pkg")), expected)
            << c.osName << " " << c.osVersion;
    }
}

TEST(FindCandidatesTest, OldestCompatibleFilterIsOffOnlyForTheTextZero) {
    catalogue::Catalogue catalogue;
    // A missing attribute compares as 0.0, and the filter asks for equality, not for a minimum:
    // required "0.0" keeps "none" but drops 1.5, and required "2" drops both. With the filter off,
    // "1.5" comes first although it was added later, because having the attribute makes it the
    // better candidate.
    Pkg none{"filter.pkg", "2.0"};
    none.title = "none";
    Pkg fifteen{"filter.pkg", "2.0"};
    fifteen.title = "1.5";
    fifteen.oldest = "1.5";
    AddToCatalogue(catalogue, none);
    AddToCatalogue(catalogue, fifteen);
    struct Case {
        const char* required;
        std::vector<const char*> expected;
    };
    // "0.0" equals a missing attribute, but is not the switch.
    const Case cases[] = {
        {"0", {"1.5", "none"}}, {"0.0", {"none"}},  {"", {"none"}},
        {"1.5", {"1.5"}},       {"1.5.0", {"1.5"}}, {"2", {}},
    };
    auto target = NewConfiguration();
    for (const Case& c : cases) {
        std::vector<std::string> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(Titles(FindExact(catalogue, *target, "filter.pkg", "2.0", c.required)), expected)
            << "required '" << c.required << "'";
    }
}

TEST(IsBetterCandidateTest, VersionsThenOldestCompatible) {
    struct Case {
        const char* challengerVersion;
        const char* challengerOldest;
        const char* incumbentVersion;
        const char* incumbentOldest;
        bool better;
    };
    // The version decides first: 2 without the attribute beats 1 with 5, and the reverse loses.
    // The attribute counts once the versions are equal, as 1.0 and 1 are. A complete tie returns
    // false, which is what keeps the earlier package in place during selection.
    const Case cases[] = {
        {"2", "", "1", "5", true},  {"1", "5", "2", "", false}, {"1.0", "1", "1", "", true},
        {"1", "", "1", "1", false}, {"1", "2", "1", "1", true}, {"1", "1", "1", "1", false},
    };
    auto configuration = NewConfiguration();
    for (const Case& c : cases) {
        Pkg a{"better", c.challengerVersion};
        a.oldest = c.challengerOldest;
        Pkg b{"better", c.incumbentVersion};
        b.oldest = c.incumbentOldest;
        // The argument order matters: the challenger goes first and the incumbent second. Swapping
        // them would turn a win into a loss and leave the tie unchanged.
        EXPECT_EQ(IsBetterCandidate(*configuration, MakePackage(a), MakePackage(b)), c.better)
            << c.challengerVersion << "/" << c.challengerOldest << " vs " << c.incumbentVersion
            << "/" << c.incumbentOldest;
    }
}

}  // namespace
}  // namespace rtplan::resolve
