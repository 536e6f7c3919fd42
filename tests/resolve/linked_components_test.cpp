// SPDX-License-Identifier: Apache-2.0
// Tests of the linked-component queries: direct links of packages and components, the
// links within a selection for each flag and direction, the walk over installed links,
// the overlap tests, and the hidden names that always come back.
#include "resolve/linked_components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../resolve/resolve_fixture.h"
#include "interface/buffer_conventions.h"
#include "interface/operations.h"
#include "interface/result_codes.h"
#include "model/constants.h"
#include "model/result_code.h"

namespace rtplan::resolve {
namespace {

using namespace rtplan::resolve::testing;
using model::ResultCode;
using model::Visibility;

// What the export reports for a listing: the number found, or the failure's code.
int32_t Reported(ResultCode result, const std::vector<const model::ComponentBase*>& found) {
    // Puts counts and failure codes into one number, so that a table row needs a single result
    // column. On an overflow the count is lost here, which is why the tests compare the list of
    // found items separately.
    return result == ResultCode::Success ? static_cast<int32_t>(found.size())
                                         : interface::ToInt(result);
}

constexpr Visibility kVisible = Visibility::Visible;
constexpr Visibility kHidden = Visibility::Hidden;
// The codes are held as int32_t so that they can stand in the same column as the counts that
// Reported returns.
constexpr int32_t kOverflow = static_cast<int32_t>(ResultCode::BufferOverflow);
constexpr int32_t kInvalid = static_cast<int32_t>(ResultCode::InvalidArguments);

// ---- helpers -----------------------------------------------------------------------------

Pkg On(Pkg packageRow, std::string processors,
       std::vector<std::pair<std::string, std::string>> oses = {}) {
    // Works on its own copy of the row, so calls can be nested inside a table. Both lists are
    // overwritten: leaving out the second one clears the operating systems, and an empty list
    // means no restriction.
    packageRow.processors = std::move(processors);
    packageRow.oses = std::move(oses);
    return packageRow;
}

// The dependencies need the prefix as much as the package itself, or they would name something
// outside the row. With "f3.", a Q1 that needs P becomes f3.Q1 needing f3.P; versions and
// dependency kinds stay as they are.
Pkg Prefixed(Pkg packageRow, const std::string& prefix) {
    packageRow.name = prefix + packageRow.name;
    for (Dep& dep : packageRow.deps) dep.name = prefix + dep.name;
    return packageRow;
}

std::string NameOf(const model::ComponentBase* item, const std::string& prefix) {
    if (item == nullptr) return "(null)";
    std::string name = item->identity.name;
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    return name + " " + item->identity.version.text();
}

// A template because the walk and the listings may hold different pointer types; NameOf needs no
// more than the ComponentBase part. The order is kept, since the tests check it.
template <typename List>
std::vector<std::string> NamesOf(const List& items, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto* item : items) names.push_back(NameOf(item, prefix));
    return names;
}

// A row's own packages in the shared catalogue, found by "name version".
class RowCatalogue {
public:
    RowCatalogue(const std::vector<Pkg>& packageRows, std::string prefix)
        : prefix_(std::move(prefix)) {
        // Uses the member prefix_, as the parameter has been moved from by now. The packages are
        // added in row order, which the dependents test relies on when it expects catalogue order.
        for (const Pkg& packageRow : packageRows)
            added_.push_back(AddToCatalogue(Prefixed(packageRow, prefix_)));
    }
    // Looks for name and version together, since a row can hold several versions of one name, such
    // as D 1.0 to D 6.0. The comparison minds letter case. A miss records a test failure and
    // returns null.
    const model::Package* Find(const std::string& nameVersion) const {
        for (const model::Package* p : added_) {
            if (p->identity.name + " " + p->identity.version.text() == prefix_ + nameVersion) {
                return p;
            }
        }
        ADD_FAILURE() << "no catalogue package " << nameVersion;
        return nullptr;
    }
    const std::string& prefix() const { return prefix_; }

private:
    std::string prefix_;
    // Plain pointers to packages that stay in the shared catalogue after this object is gone, as
    // no destructor takes them out. Later rows must therefore use a prefix of their own.
    std::vector<const model::Package*> added_;
};

// Takes the same prefix as the row's RowCatalogue; otherwise the installed components and the
// catalogue packages would not recognise each other by name.
std::unique_ptr<target::Configuration> InstalledWithPrefix(const std::vector<Pkg>& packageRows,
                                                           const std::string& prefix,
                                                           const std::string& processor = "") {
    std::vector<Pkg> prefixed;
    for (const Pkg& packageRow : packageRows) prefixed.push_back(Prefixed(packageRow, prefix));
    return Installed(prefixed, processor);
}

// Expects the full name including the prefix and gives a pointer that may be changed, which
// HiddenNames::Hide needs as it alters the component's name.
model::Component* Component(target::Configuration& configuration, const std::string& name) {
    for (const auto& c : configuration.Installed()) {
        if (c->identity.name == name) return c.get();
    }
    ADD_FAILURE() << "no installed component " << name;
    return nullptr;
}

// ---- overlap tests -----------------------------------------------------------------------

TEST(LinkedOverlapTest, ProcessorLists) {
    // The first string is taken apart at its commas and a part counts if it occurs somewhere in
    // the second, which is searched as one text. So "PPC" is found inside "ARMV7,PPC603", while
    // "ARM7" is not, because "ARMV7" has a V in between.
    struct Case {
        const char* list;
        const char* text;
        bool overlap;
    } cases[] = {
        {"", "PPC4", true},  // no list: anything
        {"PPC4", "", true},  // package for every processor
        {"PPC4", "ARM9,X86", false},
        {"PPC", "ARMV7,PPC603", true},      // plain substring search
        {"ARM7,PPC6", "X86,PPC603", true},  // a later part
        {"ARM7,", "X86", true},             // the empty part occurs everywhere
        {"ARM7,MIPS", "X86,PPC4", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProcessorListsOverlap(c.list, c.text), c.overlap) << c.list << " / " << c.text;
    }
}

TEST(LinkedOverlapTest, OsLists) {
    auto os = [](std::vector<std::string> names) {
        std::vector<model::Identity> entries;
        // Gives all entries the same version, because the names alone are under test here.
        for (std::string& n : names) entries.push_back({std::move(n), model::Version("1"), ""});
        return entries;
    };
    // An empty list on either side overlaps with anything. Otherwise one common name is enough,
    // whatever its position or letter case: {A, B} and {C, b} meet in B.
    struct Case {
        std::vector<std::string> a;
        std::vector<std::string> b;
        bool overlap;
    } cases[] = {
        {{}, {"Rtos"}, true},           {{"Rtos"}, {}, true},  {{"Nimbus"}, {"NIMBUS"}, true},
        {{"A", "B"}, {"C", "b"}, true}, {{"A"}, {"C"}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(OsListsOverlap(os(c.a), os(c.b)), c.overlap);
}

// ---- the walk over installed components --------------------------------------------------

TEST(LinkedWalkTest, DirectionsFlagsAndCycles) {
    // S needs A, an unresolved M and B; A needs the Hidden C, B needs D; X and Y need each other.
    auto configuration = Installed(
        {Pkg("w.S", "1", kVisible, {{"w.A", "1"}, {"w.M", "1"}, {"w.B", "1"}}),
         Pkg("w.A", "1", kVisible, {{"w.C", "1"}}), Pkg("w.B", "1", kVisible, {{"w.D", "1"}}),
         Pkg("w.C", "1", kHidden), Pkg("w.D", "1", kVisible),
         Pkg("w.X", "1", kVisible, {{"w.Y", "1"}}), Pkg("w.Y", "1", kVisible, {{"w.X", "1"}})});
    // With requirements set the walk follows links, without it dependents; "all" carries on past
    // the direct neighbours. From w.S the first level is A and B and the second C and D, and the
    // unresolved link to M adds nothing.
    struct Case {
        const char* start;
        bool requirements;
        bool all;
        bool visibleOnly;
        std::vector<std::string> reached;
    } cases[] = {
        {"w.S", true, false, false, {"A 1", "B 1"}},               // direct links only
        {"w.S", true, true, false, {"A 1", "B 1", "C 1", "D 1"}},  // breadth first
        {"w.S", true, true, true, {"A 1", "B 1", "D 1"}},
        {"w.C", false, false, false, {"A 1"}},
        {"w.C", false, true, false, {"A 1", "S 1"}},
        {"w.C", false, true, true, {"A 1", "S 1"}},
        {"w.D", false, false, false, {"B 1"}},
        {"w.X", true, true, false, {"Y 1"}},  // the cycle does not bring start back
        {"w.X", false, true, false, {"Y 1"}},
    };
    for (const Case& c : cases) {
        // visibleOnly filters what is reached and not the start: w.C is Hidden and the walk from
        // it still reports A and S.
        const auto reached =
            LinkedWalk(*Component(*configuration, c.start), c.requirements, c.all, c.visibleOnly);
        EXPECT_EQ(NamesOf(reached, "w."), c.reached)
            << c.start << " req=" << c.requirements << " all=" << c.all << " vis=" << c.visibleOnly;
    }
}

// ---- GetLinkedComponents -----------------------------------------------------------------

TEST(GetLinkedComponentsTest, InstalledComponentCountsEveryLink) {
    auto configuration = Installed(
        {Pkg("g.C", "1", kVisible, {{"g.R1", "1"}, {"g.U", "1"}, {"g.R2", "1"}}),
         Pkg("g.R1", "1", kVisible), Pkg("g.R2", "1", kVisible),
         Pkg("g.E1", "1", kVisible, {{"g.R1", "1"}}), Pkg("g.E2", "1", kVisible, {{"g.R1", "1"}})});
    // The links are counted before it is known which are resolved. g.C has three links, one of
    // them unresolved, so a count of 2 overflows although both results fit and are written, and a
    // count of 3 reports 2. Directions 0 and -5 list requirements, 1 and 7 list dependents.
    struct Case {
        const char* item;
        int32_t direction;
        int32_t count;
        int32_t result;
        std::vector<std::string> written;
    } cases[] = {
        {"g.C", 0, 2, kOverflow, {"R1 1", "R2 1"}},  // 2 below the three links
        {"g.C", -5, 3, 2, {"R1 1", "R2 1"}},
        {"g.C", 0, 1, kOverflow, {"R1 1"}},
        {"g.R1", 1, 3, 3, {"C 1", "E1 1", "E2 1"}},
        {"g.R1", 7, 2, kOverflow, {"C 1", "E1 1"}},
        {"g.R2", 1, 1, 1, {"C 1"}},
    };
    for (const Case& c : cases) {
        // Holds what was written even when the call reports an overflow, so the items that did fit
        // can be checked as well.
        std::vector<const model::ComponentBase*> results;
        const int32_t result = Reported(
            GetLinkedComponents(catalogue::TheCatalogue(), *Component(*configuration, c.item),
                                c.direction, "", results, c.count),
            results);
        EXPECT_EQ(result, c.result) << c.item << " " << c.direction << " " << c.count;
        EXPECT_EQ(NamesOf(results, "g."), c.written) << c.item << " " << c.count;
    }
}

TEST(GetLinkedComponentsTest, PackageCandidatesOnANimbusTarget) {
    RowCatalogue cat(
        {On(Pkg("P", "1.0", kVisible, {{"D", "1.0"}, {"E", "1.0"}}), "PPC4"),
         On(Pkg("P2", "1.0", kVisible, {{"D", "1.0"}}), "PPC4,ARM9"),
         On(Pkg("P3", "1.0", kVisible, {{"E", "1.0"}}), ""), Pkg("D", "1.0"), Pkg("D", "2.0"),
         On(Pkg("D", "3.0"), "ARM9"), On(Pkg("D", "4.0"), "", {{"Other", ""}}),
         On(Pkg("D", "5.0"), "", {{"Nimbus", "13"}}),  // needs a version
         On(Pkg("D", "6.0"), "", {{"nimbus", ""}}), Pkg("E", "1.0", kVisible)},
        "n.");
    // Candidates come in the order of P's dependencies, with the highest version first. Of the six
    // D packages 3.0 is for another processor, 4.0 for another system and 5.0 asks for a system
    // version, which leaves 6.0, 2.0 and 1.0, and then E. A count of 3 thus has room for D's
    // candidates, and a count of 2 has room for none.
    struct Case {
        const char* package;
        const char* processor;
        int32_t count;
        int32_t result;
        std::vector<std::string> written;
    } cases[] = {
        {"P 1.0", "PPC4", 8, 4, {"D 6.0", "D 2.0", "D 1.0", "E 1.0"}},
        {"P 1.0", "", 8, 4, {"D 6.0", "D 2.0", "D 1.0", "E 1.0"}},  // its own processor
        {"P 1.0", "ppc4", 8, 4, {"D 6.0", "D 2.0", "D 1.0", "E 1.0"}},
        {"P 1.0", "PPC4", 4, 4, {"D 6.0", "D 2.0", "D 1.0", "E 1.0"}},
        {"P 1.0", "PPC4", 3, kOverflow, {"D 6.0", "D 2.0", "D 1.0"}},  // E's do not fit
        {"P 1.0", "PPC4", 2, kOverflow, {}},  // a dependency's candidates fit whole or not at all
        {"P 1.0", "ARM", 8, kInvalid, {}},    // not 4 characters
        {"P 1.0", "ARM9", 8, kInvalid, {}},   // not accepted by the package
        {"P2 1.0", "", 8, kInvalid, {}},      // own list longer than 4 characters
        {"P2 1.0", "ARM9", 8, 4, {"D 6.0", "D 3.0", "D 2.0", "D 1.0"}},
        {"P3 1.0", "", 8, 1, {"E 1.0"}},  // no processor: every processor
        {"P3 1.0", "X86_", 8, 1, {"E 1.0"}},
    };
    for (const Case& c : cases) {
        std::vector<const model::ComponentBase*> results;
        // An empty processor makes the call use the package's own list, which works for P with
        // "PPC4" but not for P2, whose list of two is too long to be one processor. A processor
        // that is given must have four characters and be accepted by the package, with letter case
        // ignored.
        const int32_t result =
            Reported(GetLinkedComponents(catalogue::TheCatalogue(), *cat.Find(c.package), 0,
                                         c.processor, results, c.count),
                     results);
        EXPECT_EQ(result, c.result) << c.package << " '" << c.processor << "' " << c.count;
        EXPECT_EQ(NamesOf(results, cat.prefix()), c.written) << c.package << " " << c.count;
    }
}

TEST(GetLinkedComponentsTest, PackageDependentsInCatalogueOrder) {
    RowCatalogue cat(
        {On(Pkg("P", "1.0", kVisible), "PPC4", {{"Nimbus", ""}}),
         Pkg("Q1", "1.0", kVisible, {{"P", "1.0"}}),
         Pkg("Q2", "1.0", kVisible, {{"P", "2.0"}}),  // P is too old
         // only the first dependency of P's name decides
         Pkg("Q3", "1.0", kVisible, {{"P", "5.0"}, {"P", "1.0"}}),
         On(Pkg("Q4", "1.0", kVisible, {{"P", "1.0"}}), "ARM9"),
         On(Pkg("Q5", "1.0", kVisible, {{"P", "1.0"}}), "", {{"Other", ""}}),
         On(Pkg("Q6", "1.0", kVisible, {{"p", "1.0"}}), "PPC4,ARM9", {{"NIMBUS", "2"}})},
        "d.");
    // Q6 names the dependency in lower case; the prefix is added in front of it.
    struct Case {
        const char* processor;
        int32_t count;
        int32_t result;
        std::vector<std::string> written;
    } cases[] = {
        {"", 8, 2, {"Q1 1.0", "Q6 1.0"}},
        {"PPC4", 2, 2, {"Q1 1.0", "Q6 1.0"}},  // exactly count: no overflow
        {"PPC4", 1, kOverflow, {"Q1 1.0"}},
        {"PPC", 8, kInvalid, {}},
    };
    for (const Case& c : cases) {
        std::vector<const model::ComponentBase*> results;
        // Direction 1 asks for the packages that need P. The empty processor in the first row
        // stands for P's own "PPC4", so it gives the same list as the second.
        const int32_t result =
            Reported(GetLinkedComponents(catalogue::TheCatalogue(), *cat.Find("P 1.0"), 1,
                                         c.processor, results, c.count),
                     results);
        EXPECT_EQ(result, c.result) << "'" << c.processor << "' " << c.count;
        EXPECT_EQ(NamesOf(results, cat.prefix()), c.written) << "'" << c.processor << "'";
    }
}

// ---- FindLinkedComponents ----------------------------------------------------------------

struct FindCase {
    // Added to each check of the row, as the rows share one test body and a failure would
    // otherwise not tell which of them it belongs to.
    const char* label;
    std::vector<Pkg> catalogue;
    std::vector<Pkg> installed;
    std::string item;  // "name version" of a catalogue package, or "=name" of a component
    // A sum of bits: 1 asks for requirements instead of dependents, 2 for Visible items alone, 4
    // for all links instead of the direct ones. So 3 means Visible requirements and 6 all Visible
    // dependents.
    unsigned int flags;
    // The selection passed in. The same array takes the results, so after the call these entries
    // are overwritten or cleared up to the count.
    std::vector<std::string> packages;    // "name version"; "" is a null entry
    std::vector<std::string> components;  // names; "" is a null entry
    std::vector<std::string> foundPackages;
    std::vector<std::string> foundComponents;
    // The counts limit both reading and writing. Rows that do not test a limit rely on 4 being
    // more than they need.
    int32_t packageCount = 4;
    int32_t componentCount = 4;
    std::string processor = "";
};

// Runs one row through the export body, on arrays longer than the counts (the slots from
// the count on must stay untouched), and checks the installed names afterwards.
void RunFind(const FindCase& c, int row) {
    // The row number gives each row names of its own in the shared catalogue. The three tables
    // start at 0, 100 and 200, so their numbers stay apart as long as a table has at most 100
    // rows.
    const std::string prefix = "f" + std::to_string(row) + ".";
    RowCatalogue cat(c.catalogue, prefix);
    auto configuration = InstalledWithPrefix(c.installed, prefix, c.processor);
    std::vector<std::string> namesBefore;
    // Copies the names as text, because the call may hide components by changing the names in
    // place and pointers would show the changed ones.
    for (const auto& comp : configuration->Installed()) namesBefore.push_back(comp->identity.name);

    // A non-null address that belongs to no component, used purely as a value to recognise. A slot
    // that no longer holds it has been written to.
    RtComponent* const sentinel = reinterpret_cast<RtComponent*>(configuration.get());
    auto slots = [](int32_t count, std::size_t given) {
        // Leaves room for the larger of count and given entries, plus one slot, so at least one
        // always lies beyond the count. With a count of 1 and two packages the array has three:
        // the one that is read, one that must be ignored, and a sentinel.
        return std::max(static_cast<std::size_t>(count), given) + 1;
    };
    // Unused slots within the count are null (reading stops there), beyond it a sentinel.
    std::vector<RtComponent*> packages(slots(c.packageCount, c.packages.size()), sentinel);
    std::vector<RtComponent*> components(slots(c.componentCount, c.components.size()), sentinel);
    // The order matters: sentinels first, then null up to the count, then the row's entries.
    // Entries past the count replace sentinels, and they too have to survive the call unchanged.
    std::fill_n(packages.begin(), c.packageCount, nullptr);
    std::fill_n(components.begin(), c.componentCount, nullptr);
    for (std::size_t i = 0; i < c.packages.size(); ++i) {
        packages[i] =
            c.packages[i].empty() ? nullptr : interface::ToHandle(cat.Find(c.packages[i]));
    }
    for (std::size_t i = 0; i < c.components.size(); ++i) {
        components[i] =
            c.components[i].empty()
                ? nullptr
                : interface::ToHandle(Component(*configuration, prefix + c.components[i]));
    }
    // A leading "=" picks the installed component, anything else a catalogue package. The cast
    // gives both branches of the conditional one pointer type.
    const model::ComponentBase* item = c.item[0] == '='
                                           ? static_cast<const model::ComponentBase*>(Component(
                                                 *configuration, prefix + c.item.substr(1)))
                                           : cat.Find(c.item);
    // Ends this row alone, since a fatal assertion returns from the function it stands in;
    // RunAllFind then goes on with the next row.
    ASSERT_NE(item, nullptr) << c.label;
    // Copied before the call, because the export writes its results over the arrays it reads the
    // selection from.
    const std::vector<RtComponent*> packagesBefore = packages;
    const std::vector<RtComponent*> componentsBefore = components;

    const int32_t result =
        interface::FindLinkedComponentsExport(item, configuration.get(), c.flags, packages.data(),
                                              c.packageCount, components.data(), c.componentCount);

    // Checks an array in three stretches: the first n slots are results and are returned as names,
    // the rest up to the count must be null, and those from the count on must be as they were.
    // With a count of 4 and two results, slots 2 and 3 are cleared and slot 4 is untouched.
    auto written = [&](const std::vector<RtComponent*>& array,
                       const std::vector<RtComponent*>& before, int32_t count, std::size_t n) {
        std::vector<const model::ComponentBase*> items;
        for (int32_t i = 0; i < count; ++i) {
            if (static_cast<std::size_t>(i) < n) {
                items.push_back(reinterpret_cast<const model::ComponentBase*>(array[i]));
            } else {
                EXPECT_EQ(array[i], nullptr) << c.label << ": slot " << i << " not cleared";
            }
        }
        for (std::size_t i = static_cast<std::size_t>(count); i < array.size(); ++i) {
            EXPECT_EQ(array[i], before[i]) << c.label << ": slot " << i << " beyond the count";
        }
        return NamesOf(items, prefix);
    };
    // The export returns one number for both arrays together, so two packages and one component
    // give 3. How it divides between them is checked by the two comparisons that follow.
    EXPECT_EQ(result, static_cast<int32_t>(c.foundPackages.size() + c.foundComponents.size()))
        << c.label;
    EXPECT_EQ(written(packages, packagesBefore, c.packageCount, c.foundPackages.size()),
              c.foundPackages)
        << c.label;
    EXPECT_EQ(written(components, componentsBefore, c.componentCount, c.foundComponents.size()),
              c.foundComponents)
        << c.label;
    std::vector<std::string> namesAfter;
    for (const auto& comp : configuration->Installed()) namesAfter.push_back(comp->identity.name);
    // Compares names in installed order, so a component left hidden and one given another's name
    // both fail here.
    EXPECT_EQ(namesAfter, namesBefore) << c.label << ": hidden names not restored";
}

void RunAllFind(const std::vector<FindCase>& cases, int firstRow) {
    int row = firstRow;
    // Consecutive numbers keep the prefixes of the rows in one table distinct.
    for (const FindCase& c : cases) RunFind(c, row++);
}

// Q1 needs P, Q2 needs Q1; O needs nothing.
const std::vector<Pkg> kChain = {
    Pkg("P", "1.0", kVisible), Pkg("Q1", "1.0", kVisible, {{"P", "1.0"}}),
    Pkg("Q2", "1.0", kVisible, {{"Q1", "1.0"}}), Pkg("O", "1.0", kVisible),
    Pkg("H1", "1.0", kHidden, {{"P", "1.0"}})};

// Flags without bit 1 ask which selected packages fail once the item is gone. In the first row Q2,
// O and Q1 are given and Q1, Q2 come back: Q1 lacks P, then Q2 lacks Q1, so the result follows the
// failures and not the order of the selection. O needs neither and is left out. If the item is
// also installed, its dependents fill the component array: R and H directly, and T, which needs R,
// just with bit 4.
TEST(FindLinkedComponentsTest, PackageWhatFailsWithoutIt) {
    RunAllFind(
        {
            {"a package fails with what it needs, and what needs it fails in turn",
             kChain,
             {},
             "P 1.0",
             0,
             {"Q2 1.0", "O 1.0", "Q1 1.0"},
             {},
             {"Q1 1.0", "Q2 1.0"},
             {}},
            {"reading stops at the first null entry",
             kChain,
             {},
             "P 1.0",
             0,
             {"Q1 1.0", "", "Q2 1.0"},
             {},
             {"Q1 1.0"},
             {}},
            {"the package count limits what is read and written",
             kChain,
             {},
             "P 1.0",
             0,
             {"Q1 1.0", "Q2 1.0"},
             {},
             {"Q1 1.0"},
             {},
             1},
            {"visible only: a Hidden package is not examined and does not fail",
             kChain,
             {},
             "P 1.0",
             2,
             {"H1 1.0", "O 1.0"},
             {},
             {},
             {}},
            {"without visible only the Hidden one fails",
             kChain,
             {},
             "P 1.0",
             0,
             {"H1 1.0", "O 1.0"},
             {},
             {"H1 1.0"},
             {}},
            {"a selected package the target's hardware rejects is ignored",
             {Pkg("P", "1.0", kVisible), On(Pkg("Q1", "1.0", kVisible, {{"P", "1.0"}}), "ARM9")},
             {},
             "P 1.0",
             0,
             {"Q1 1.0"},
             {},
             {},
             {},
             4,
             4,
             "PPC4"},
            {"the installed component is gone too; its dependents are reported",
             {Pkg("P", "1.0", kVisible), Pkg("Q1", "1.0", kVisible, {{"P", "1.0"}})},
             {Pkg("P", "1.0", kVisible), Pkg("R", "1.0", kVisible, {{"P", "1.0"}}),
              Pkg("H", "1.0", kHidden, {{"P", "1.0"}}), Pkg("T", "1.0", kVisible, {{"R", "1.0"}})},
             "P 1.0",
             0,
             {"Q1 1.0"},
             {},
             {"Q1 1.0"},
             {"R 1.0", "H 1.0"}},
            {"visible only and all links over the installed dependents",
             {Pkg("P", "1.0", kVisible)},
             {Pkg("P", "1.0", kVisible), Pkg("R", "1.0", kVisible, {{"P", "1.0"}}),
              Pkg("H", "1.0", kHidden, {{"P", "1.0"}}), Pkg("T", "1.0", kVisible, {{"R", "1.0"}})},
             "P 1.0",
             6,
             {},
             {},
             {},
             {"R 1.0", "T 1.0"}},
            {"a package the target's hardware rejects gives nothing and the arrays are cleared",
             {On(Pkg("PP", "1.0", kVisible), "PPC4"), Pkg("Q1", "1.0", kVisible, {{"PP", "1.0"}})},
             {},
             "PP 1.0",
             0,
             {"Q1 1.0"},
             {},
             {},
             {},
             4,
             4,
             "ARM9"},
        },
        0);
}

// Bit 1 is set in all these rows, so the item is resolved as for an install and what takes part is
// reported, the item first. In the first row the installed Base already satisfies N, which leaves
// N, K and V; bit 2 then drops the Hidden K. A package whose version is already installed moves to
// the component array, as Base 1.0 does when it is the item itself.
TEST(FindLinkedComponentsTest, PackageWhatMustComeWithIt) {
    // N needs the installed Base, the Hidden K and the Visible V.
    const std::vector<Pkg> needs = {
        Pkg("Base", "1.0", kVisible), Pkg("K", "1.0", kHidden), Pkg("V", "1.0", kVisible),
        Pkg("N", "1.0", kVisible, {{"Base", "1.0"}, {"K", "1.0"}, {"V", "1.0"}})};
    // The same version as in the catalogue, so a need for Base can be met without bringing its
    // package along.
    const std::vector<Pkg> installedBase = {Pkg("Base", "1.0", kVisible)};
    RunAllFind(
        {
            {"the resolution brings along Hidden and Visible packages; the installed one stays",
             needs,
             installedBase,
             "N 1.0",
             1,
             {},
             {},
             {"N 1.0", "K 1.0", "V 1.0"},
             {}},
            {"visible only leaves the Hidden package out",
             needs,
             installedBase,
             "N 1.0",
             3,
             {},
             {},
             {"N 1.0", "V 1.0"},
             {}},
            {"a package installed in the same version is reported as the component",
             needs,
             installedBase,
             "Base 1.0",
             1,
             {},
             {},
             {},
             {"Base 1.0"}},
            {"a selected component counts as gone: its package is chosen and found installed",
             {Pkg("Y", "1.0", kVisible), Pkg("P", "1.0", kVisible, {{"Y", "1.0"}})},
             {Pkg("Y", "1.0", kVisible)},
             "P 1.0",
             1,
             {},
             {"Y"},
             {"P 1.0"},
             {"Y 1.0"}},
            {"... and without it selected the installed one simply stays",
             {Pkg("Y", "1.0", kVisible), Pkg("P", "1.0", kVisible, {{"Y", "1.0"}})},
             {Pkg("Y", "1.0", kVisible)},
             "P 1.0",
             1,
             {},
             {},
             {"P 1.0"},
             {}},
            {"a package named in the problems is reported too",
             {Pkg("P", "1.0", kVisible, {{"K", "1.0"}}),
              Pkg("K", "1.0", kHidden, {{"Missing", "1.0"}})},
             {},
             "P 1.0",
             1,
             {},
             {},
             {"P 1.0", "K 1.0"},
             {}},
            {"an installed dependent that the new version breaks is reported",
             {Pkg("X", "2.0", kVisible)},
             {Pkg("X", "1.0", kVisible), Pkg("E", "1.0", kVisible, {{"X", "1.0", DepKind::Exact}})},
             "X 2.0",
             1,
             {},
             {},
             {"X 2.0"},
             {"E 1.0"}},
            {"a reinstall resolves Hidden needs again; the installed ones named in problems count",
             {Pkg("P", "1.0", kVisible, {{"K", "1.0"}}),
              Pkg("K", "2.0", kHidden, {{"Missing", "1.0"}})},
             {Pkg("P", "1.0", kVisible, {{"K", "1.0"}}), Pkg("K", "1.0", kHidden)},
             "P 1.0",
             1,
             {},
             {},
             {"K 2.0"},
             {"P 1.0", "K 1.0"}},
            {"... and visible only leaves the Hidden ones out",
             {Pkg("P", "1.0", kVisible, {{"K", "1.0"}}),
              Pkg("K", "2.0", kHidden, {{"Missing", "1.0"}})},
             {Pkg("P", "1.0", kVisible, {{"K", "1.0"}}), Pkg("K", "1.0", kHidden)},
             "P 1.0",
             3,
             {},
             {},
             {},
             {"P 1.0"}},
            {"the package count limits the packages, not the components",
             needs,
             installedBase,
             "N 1.0",
             1,
             {},
             {},
             {"N 1.0"},
             {},
             1,
             1},
        },
        100);
}

TEST(FindLinkedComponentsTest, InstalledComponentWhatNeedsItAndWhatItNeeds) {
    // Q1 and Q3 do worse without C; Q2 needs nothing; R (installed) depends on C.
    const std::vector<Pkg> catalogue = {
        Pkg("Q1", "1.0", kVisible, {{"C", "1.0"}}), Pkg("Q2", "1.0", kVisible),
        Pkg("Q3", "1.0", kHidden, {{"C", "1.0"}, {"Missing", "1.0"}})};
    // A chain in which S needs R, R needs C and C needs L. Starting from C there is one component
    // on the requirement side and two levels on the dependent side, so the rows can tell the
    // direct links from all of them.
    const std::vector<Pkg> installed = {
        Pkg("L", "1.0", kVisible), Pkg("C", "1.0", kVisible, {{"L", "1.0"}}),
        Pkg("R", "1.0", kVisible, {{"C", "1.0"}}), Pkg("S", "1.0", kVisible, {{"R", "1.0"}})};
    // Q3 lacks "Missing" even while C is there, so it is not failure alone that counts: without C
    // it has two unmet needs instead of one and is reported. Q1 goes from none to one, and Q2 is
    // unaffected. In the last row the walk would find R and S, but the count of 1 leaves room for
    // R.
    RunAllFind(
        {
            {"selected packages that need the component, and its dependents",
             catalogue,
             installed,
             "=C",
             0,
             {"Q1 1.0", "Q2 1.0", "Q3 1.0"},
             {},
             {"Q1 1.0", "Q3 1.0"},
             {"R 1.0"}},
            {"visible only",
             catalogue,
             installed,
             "=C",
             2,
             {"Q1 1.0", "Q2 1.0", "Q3 1.0"},
             {},
             {"Q1 1.0"},
             {"R 1.0"}},
            {"all links",
             catalogue,
             installed,
             "=C",
             4,
             {"Q2 1.0", "Q1 1.0"},
             {},
             {"Q1 1.0"},
             {"R 1.0", "S 1.0"}},
            {"requirements: no packages, what the component needs",
             catalogue,
             installed,
             "=C",
             1,
             {"Q1 1.0"},
             {},
             {},
             {"L 1.0"}},
            {"a catalogue package of the component's name takes its place: nothing needs it",
             {Pkg("Q1", "1.0", kVisible, {{"C", "1.0"}}), Pkg("C", "1.0", kHidden)},
             installed,
             "=C",
             0,
             {"Q1 1.0"},
             {},
             {},
             {"R 1.0"}},
            {"the component count limits the walk",
             catalogue,
             installed,
             "=C",
             4,
             {},
             {"R"},
             {},
             {"R 1.0"},
             4,
             1},
        },
        200);
}

// ---- hidden names --------------------------------------------------------------------------

TEST(HiddenNamesTest, RestoredOnEveryWayOut) {
    auto configuration = Installed({Pkg("h.A", "1", kVisible), Pkg("h.B", "1", kVisible)});
    model::Component* a = Component(*configuration, "h.A");
    model::Component* b = Component(*configuration, "h.B");
    {
        // The block has an end of its own so that the destructor runs before the check that
        // follows it.
        HiddenNames hidden;
        hidden.Hide(*a);
        hidden.Hide(*a);  // hidden twice: the own name is still the one restored
        hidden.Hide(*b);
        // While hidden, a component carries NullGuid as its name. It stays in the installed list
        // and pointers to it remain valid; it is the lookup by name that no longer finds it, as
        // the next line shows for h.B.
        EXPECT_EQ(a->identity.name, model::NullGuid);
        EXPECT_EQ(configuration->FindInstalled("h.B"), nullptr);
        // An explicit restore in the middle of the scope, which must give both components their
        // own names back at once and not just when the object goes.
        hidden.Restore();
        EXPECT_EQ(a->identity.name, "h.A");
        EXPECT_EQ(b->identity.name, "h.B");
        // The object can be used again after Restore. This name is left hidden on purpose, so that
        // the destructor is the one to bring it back.
        hidden.Hide(*b);
    }
    EXPECT_EQ(b->identity.name, "h.B");
    try {
        HiddenNames hidden;
        hidden.Hide(*a);
        // Leaves the scope by stack unwinding, with no call to Restore on the way, so the name
        // checked below can have come back through the destructor alone.
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(a->identity.name, "h.A");
}

}  // namespace
}  // namespace rtplan::resolve
