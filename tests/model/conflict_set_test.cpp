// SPDX-License-Identifier: Apache-2.0
// Tests of the order and duplicate rule of problem-pair sets.
#include "model/conflict_set.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "model/constants.h"
#include "model/package.h"

namespace rtplan::model {
namespace {

// Packages that pairs point to; a deque keeps their addresses.
class ConflictSetTest : public ::testing::Test {
protected:
    const Package* Item(const std::string& name, const std::string& version) {
        items_.emplace_back(name, version, Visibility::Visible, "", 0);
        return &items_.back();
    }
    static Identity Id(const std::string& name, const std::string& version) {
        return Identity{name, Version(version), ""};
    }
    static std::vector<std::string> Lines(const ConflictSet& set) {
        std::vector<std::string> lines;
        for (const ConflictEntry& entry : set) {
            lines.push_back(entry.item->identity.name + " " + entry.item->identity.version.text() +
                            " / " + entry.identity.name + " " + entry.identity.version.text());
        }
        return lines;
    }

    std::deque<Package> items_;
};

TEST_F(ConflictSetTest, OrdersByItemThenByIdentity) {
    ConflictSet set;
    const Package* c2 = Item("c", "2");
    const Package* b1 = Item("B", "1");
    const Package* a = Item("A", "1");
    const Package* lowerB = Item("b", "1");  // same item as B 1 ignoring case
    EXPECT_TRUE(set.Insert(c2, Id("x", "1")));
    EXPECT_TRUE(set.Insert(b1, Id("z", "1")));
    EXPECT_TRUE(set.Insert(b1, Id("y", "2")));
    EXPECT_TRUE(set.Insert(b1, Id("y", "1.5")));
    EXPECT_TRUE(set.Insert(a, Id("q", "1")));
    EXPECT_TRUE(set.Insert(lowerB, Id("yy", "1")));
    EXPECT_TRUE(set.Insert(&NullPackage(), Id("m", "1")));
    const std::vector<std::string> expected = {
        "  / m 1",  // the empty name is lowest
        "A 1 / q 1",  "B 1 / y 1.5", "B 1 / y 2",
        "b 1 / yy 1",  // with B 1 ignoring case: placed by its identity
        "B 1 / z 1",  "c 2 / x 1",
    };
    EXPECT_EQ(Lines(set), expected);
    EXPECT_EQ(set.size(), expected.size());

    // Items of one name are ordered by version, whatever the identities.
    ConflictSet versions;
    versions.Insert(Item("{V}", "10"), Id("a", "1"));
    versions.Insert(Item("{V}", "1.5"), Id("b", "1"));
    versions.Insert(Item("{V}", "1"), Id("c", "1"));
    versions.Insert(Item("{V}", "2"), Id("d", "1"));
    const std::vector<std::string> byVersion = {"{V} 1 / c 1", "{V} 1.5 / b 1", "{V} 2 / d 1",
                                                "{V} 10 / a 1"};
    EXPECT_EQ(Lines(versions), byVersion);
}

TEST_F(ConflictSetTest, EqualPairsAreOneElement) {
    struct Case {
        const char* label;
        std::string itemName, itemVersion, idName, idVersion;
        bool added;
    };
    ConflictSet set;
    ASSERT_TRUE(set.Insert(Item("{P}", "1.0"), Id("{D}", "2")));
    const Case cases[] = {
        {"same pair, another object", "{P}", "1.0", "{D}", "2", false},
        {"item version written differently", "{P}", "1", "{D}", "2.0.0", false},
        {"item name in another case", "{p}", "1", "{D}", "2", false},
        {"identity name in another case", "{P}", "1", "{d}", "2", true},
        {"other identity version", "{P}", "1", "{D}", "2.1", true},
        {"other item version", "{P}", "1.1", "{D}", "2", true},
        {"other item", "{Q}", "1", "{D}", "2", true},
    };
    std::size_t expectedSize = 1;
    for (const Case& c : cases) {
        bool added = set.Insert(Item(c.itemName, c.itemVersion), Id(c.idName, c.idVersion));
        EXPECT_EQ(added, c.added) << c.label;
        expectedSize += added ? 1 : 0;
        EXPECT_EQ(set.size(), expectedSize) << c.label;
    }
    // The first pair inserted stays (its item and texts are reported).
    EXPECT_EQ(set.begin()->item->identity.version.text(), "1.0");
}

TEST_F(ConflictSetTest, TitlesAndItemPointersDoNotMakePairsDifferent) {
    ConflictSet set;
    EXPECT_TRUE(set.Insert(Item("{P}", "1"), Identity{"{D}", Version("1"), "first title"}));
    EXPECT_FALSE(set.Insert(Item("{P}", "1"), Identity{"{D}", Version("1"), "second title"}));
    EXPECT_EQ(set.begin()->identity.title, "first title");
}

TEST_F(ConflictSetTest, NamesDifferingOnlyInCaseStayDuplicateFreeAndStable) {
    // X names equal ignoring case are ordered by identity, others by byte
    // order of the names, which together are not transitive. The set must
    // still hold each distinct pair once, in a fixed order.
    const Package* upper = Item("A", "1");
    const Package* lower = Item("a", "1");
    const Package* between = Item("B", "1");
    ConflictSet set;
    for (int round = 0; round < 3; ++round) {
        set.Insert(lower, Id("1", "1"));
        set.Insert(between, Id("5", "1"));
        set.Insert(upper, Id("9", "1"));
        set.Insert(upper, Id("0", "1"));
        set.Insert(lower, Id("7", "1"));
    }
    EXPECT_EQ(set.size(), 5u);
    ConflictSet again;
    again.Insert(lower, Id("1", "1"));
    again.Insert(between, Id("5", "1"));
    again.Insert(upper, Id("9", "1"));
    again.Insert(upper, Id("0", "1"));
    again.Insert(lower, Id("7", "1"));
    EXPECT_EQ(Lines(set), Lines(again));
}

TEST_F(ConflictSetTest, ClearEmptiesAndAllowsTheSamePairsAgain) {
    ConflictSet set;
    const Package* p = Item("{P}", "1");
    set.Insert(p, Id("{D}", "1"));
    EXPECT_FALSE(set.empty());
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.size(), 0u);
    EXPECT_TRUE(set.Insert(ConflictEntry{p, Id("{D}", "1")}));
    ConflictSet copy = set;  // sets are values
    EXPECT_FALSE(copy.Insert(p, Id("{D}", "1")));
    EXPECT_EQ(copy.size(), 1u);
}

}  // namespace
}  // namespace rtplan::model
