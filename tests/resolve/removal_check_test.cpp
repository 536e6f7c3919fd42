// SPDX-License-Identifier: Apache-2.0
// Tests of the removal check: which dependents block a removal (through Hidden
// and System chains, around cycles), the conflicts reported, and the split of
// a request into removable and blocked components.
#include "resolve/removal_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/constants.h"
#include "resolve_fixture.h"

namespace rtplan::resolve {
namespace {

using namespace rtplan::resolve::testing;
using model::Visibility;

std::vector<std::string> ComponentNames(const ComponentList& components) {
    std::vector<std::string> names;
    for (const model::Component* c : components) names.push_back(c->identity.name);
    return names;
}

// The installed set used by the blocking cases:
//   VA -> A;  HB -> B (nothing on HB);  VC -> HC -> C;  SD -> D (System);
//   VE -> SE -> E;  V -> H2 <-> H1 -> L (a cycle of Hidden components);
//   S2 -> S1 -> M, nothing on S2 (System chain).
std::unique_ptr<target::Configuration> BlockingFixture() {
    return Installed({
        Pkg("A", "1.0", kVisible),
        Pkg("VA", "1.0", kVisible, {{"A", "1.0"}}),
        Pkg("B", "1.0", kVisible),
        Pkg("HB", "1.0", kHidden, {{"B", "1.0"}}),
        Pkg("C", "1.0", kVisible),
        Pkg("HC", "1.0", kHidden, {{"C", "1.0"}}),
        Pkg("VC", "1.0", kVisible, {{"HC", "1.0"}}),
        Pkg("D", "1.0", kVisible),
        Pkg("SD", "1.0", kSystem, {{"D", "1.0"}}),
        Pkg("E", "1.0", kVisible),
        Pkg("SE", "1.0", kSystem, {{"E", "1.0"}}),
        Pkg("VE", "1.0", kVisible, {{"SE", "1.0"}}),
        Pkg("L", "1.0", kVisible),
        Pkg("H1", "1.0", kHidden, {{"L", "1.0"}, {"H2", "1.0"}}),
        Pkg("H2", "1.0", kHidden, {{"H1", "1.0"}}),
        Pkg("V", "1.0", kVisible, {{"H2", "1.0"}}),
        Pkg("M", "1.0", kVisible),
        Pkg("S1", "1.0", kSystem, {{"M", "1.0"}}),
        Pkg("S2", "1.0", kSystem, {{"S1", "1.0"}}),
    });
}

TEST(FindBlockingDependentsTest, WhoBlocks) {
    struct Case {
        const char* component;
        std::vector<std::string> excluded;
        bool ok;
        std::vector<std::string> blockers;
    };
    const std::vector<Case> cases = {
        {"A", {}, false, {"A 1.0 / VA 1.0"}},
        {"A", {"VA"}, true, {}},
        {"B", {}, false, {"B 1.0 / HB 1.0"}},   // a Hidden dependent with nothing on it
        {"C", {}, false, {"HC 1.0 / VC 1.0"}},  // through the Hidden one, the Visible one
        {"C", {"VC"}, true, {}},
        {"D", {}, false, {"D 1.0 / SD 1.0"}},
        {"E", {}, false, {"SE 1.0 / VE 1.0"}},
        {"L", {}, false, {"H2 1.0 / V 1.0"}},  // the cycle ends
        {"L", {"V"}, true, {}},
        {"H1", {}, false, {"H2 1.0 / V 1.0"}},
        {"M", {}, false, {"S1 1.0 / S2 1.0"}},
        {"VA", {}, true, {}},
    };
    auto configuration = BlockingFixture();
    for (const Case& c : cases) {
        model::ConflictSet blockers;
        blockers.Insert(&model::NullPackage(), model::Identity{"stale", model::Version(), ""});
        bool ok = FindBlockingDependents(*configuration, *configuration->FindInstalled(c.component),
                                         Lookup(*configuration, c.excluded), blockers);
        EXPECT_EQ(ok, c.ok) << c.component;
        EXPECT_EQ(Pairs(blockers), c.blockers) << c.component;
    }
}

TEST(ValidateUninstallTest, ConflictsNameTheBlockingDependentAndTheRequest) {
    struct Case {
        std::vector<std::string> request;
        bool ok;
        std::vector<std::string> conflicts;
    };
    const std::vector<Case> cases = {
        {{"A"}, false, {"VA 1.0 / A 1.0"}},
        {{"A", "VA"}, true, {}},
        {{"C"}, false, {"VC 1.0 / C 1.0"}},  // the Visible one, not the Hidden one between
        {{"L"}, false, {"V 1.0 / L 1.0"}},
        {{"L", "V"}, true, {}},
        {{"A", "C", "VA"}, false, {"VC 1.0 / C 1.0"}},  // every request is examined
        {{"A", "B"}, false, {"HB 1.0 / B 1.0", "VA 1.0 / A 1.0"}},
        {{}, true, {}},
    };
    auto configuration = BlockingFixture();
    for (const Case& c : cases) {
        model::ConflictSet conflicts;
        bool ok = ValidateUninstall(*configuration, Lookup(*configuration, c.request), conflicts);
        EXPECT_EQ(ok, c.ok) << ::testing::PrintToString(c.request);
        EXPECT_EQ(Pairs(conflicts), c.conflicts) << ::testing::PrintToString(c.request);
    }
}

TEST(SplitRemovableTest, BlockedMembersAreMovedOneAtATimeAndTheWalkRestarts) {
    // B -> A, Visible C -> B (C outside the request), U unrelated; X -> W with
    // X Visible and also requested; Y -> Z where the Hidden Y is not requested.
    auto configuration = Installed({
        Pkg("A", "1.0", kVisible),
        Pkg("B", "1.0", kVisible, {{"A", "1.0"}}),
        Pkg("C", "1.0", kVisible, {{"B", "1.0"}}),
        Pkg("U", "1.0", kVisible),
        Pkg("W", "1.0", kVisible),
        Pkg("X", "1.0", kVisible, {{"W", "1.0"}}),
        Pkg("Z", "1.0", kVisible),
        Pkg("Y", "1.0", kHidden, {{"Z", "1.0"}}),
    });
    struct Case {
        std::vector<std::string> request;
        std::vector<std::string> removable;
        std::vector<std::string> blocked;
    };
    const std::vector<Case> cases = {
        {{"A", "B"}, {}, {"B", "A"}},
        {{"A", "B", "C"}, {"A", "B", "C"}, {}},
        {{"U", "A", "W", "X", "B"}, {"U", "W", "X"}, {"B", "A"}},
        {{"Z", "U"}, {"U"}, {"Z"}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        ComponentList removable{configuration->FindInstalled("U")};
        ComponentList blocked{configuration->FindInstalled("U")};
        SplitRemovable(*configuration, Lookup(*configuration, c.request), removable, blocked);
        EXPECT_EQ(ComponentNames(removable), c.removable) << ::testing::PrintToString(c.request);
        EXPECT_EQ(ComponentNames(blocked), c.blocked) << ::testing::PrintToString(c.request);
    }
}

TEST(RemovalCheckDeepChainTest, TenThousandHiddenLevels) {
    constexpr int kLength = 10000;
    auto name = [](int i) { return "rc.deep" + std::to_string(i); };
    auto configuration = Installed(ChainPkgs("rc.deep", kLength));
    model::Component* bottom = configuration->FindInstalled(name(kLength - 1));
    model::ConflictSet blockers;
    EXPECT_FALSE(FindBlockingDependents(*configuration, *bottom, {}, blockers));
    EXPECT_EQ(Pairs(blockers), std::vector<std::string>{name(1) + " 1.0 / " + name(0) + " 1.0"});
    model::ConflictSet conflicts;
    EXPECT_FALSE(ValidateUninstall(*configuration, {bottom}, conflicts));
    EXPECT_EQ(Pairs(conflicts),
              std::vector<std::string>{name(0) + " 1.0 / " + name(kLength - 1) + " 1.0"});
    EXPECT_TRUE(ValidateUninstall(*configuration, {bottom, configuration->FindInstalled(name(0))},
                                  conflicts));
}

}  // namespace
}  // namespace rtplan::resolve
