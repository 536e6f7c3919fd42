// SPDX-License-Identifier: Apache-2.0
// Tests of version parsing and the equal / lower / not-lower comparisons.
#include "model/version.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rtplan::model {
namespace {

// One text and the component list expected from it, after trailing zeros are dropped.
struct ParseCase {
    std::string text;
    std::vector<uint32_t> components;
};

TEST(VersionTest, ParsesPartsLikeAtolAndDropsTrailingZeros) {
    const ParseCase cases[] = {
        {"1.2.0.0", {1, 2}},
        {"1..3", {1, 0, 3}},
        {"", {}},
        {"0", {}},
        {"0.0.0", {}},
        {"2.0.", {2}},
        {".5", {0, 5}},
        {"1.10", {1, 10}},
        {" 3.x4", {3}},
        {"\t\n+7", {7}},
        {"2b.rc1", {2}},
        {"1.rc1.2", {1, 0, 2}},
        {"-1", {4294967295u}},
        {"1.-1", {1, 4294967295u}},
        {"-0", {}},
        {"- 5", {}},  // white space after the sign ends the number
        {"+-5", {}},  // only one sign
        {"007.08", {7, 8}},
        {"4294967295", {4294967295u}},
        {"-2147483648", {0x80000000u}},
        {"2147483648", {2147483648u}},
        // Out of range: saturated, never wrapped to a small number.
        {"4294967296", {4294967295u}},
        {"1.99999999999999999999999", {1, 4294967295u}},
        {"-2147483649", {0x80000000u}},
        {"-99999999999999999999", {0x80000000u}},
    };
    for (const ParseCase& c : cases) {
        Version v(c.text);
        EXPECT_EQ(v.components(), c.components) << "text \"" << c.text << "\"";
        // The text is kept exactly as given, even where parsing ignores part of it.
        EXPECT_EQ(v.text(), c.text);
    }
}

TEST(VersionTest, DefaultIsEmpty) {
    Version v;
    EXPECT_TRUE(v.components().empty());
    EXPECT_TRUE(v.text().empty());
    // No components and all-zero components mean the same version.
    EXPECT_TRUE(Equal(v, Version("0.0")));
}

// The copy keeps "1.0.0" rather than a text rebuilt from its components, which would be "1".
TEST(VersionTest, CopyKeepsTheSourceText) {
    Version a("1.0.0");
    Version b = a;
    EXPECT_EQ(b.text(), "1.0.0");
    EXPECT_TRUE(Equal(b, Version("1")));
}

struct CompareCase {
    std::string a;
    std::string b;
    bool equal;
    bool lower;  // Lower(a, b)
};

// The first differing component decides, and a list that is a prefix of the other is lower: "1"
// comes before "1.0.1". Components compare as unsigned numbers, so "1.9" is below "1.10" and
// "1.-1" is above "1.5".
TEST(VersionTest, ComparesComponentListsLexicographically) {
    const CompareCase cases[] = {
        {"1.0.0", "1", true, false},       {"1", "1.0", true, false},
        {"1.0", "1", true, false},         {"", "0", true, false},
        {"0", "0.0.0", true, false},       {"", "0.1", false, true},
        {"0.1", "", false, false},         {"1.9", "1.10", false, true},
        {"1.10", "1.9", false, false},     {"1", "1.0.1", false, true},
        {"1.0.1", "1", false, false},      {"1.-1", "1.5", false, false},
        {"1.5", "1.-1", false, true},      {"-1", "5", false, false},
        {"5", "-1", false, true},          {"2", "10", false, true},
        {"2.0.1", "2.0.1.0", true, false}, {"3", "2.99", false, false},
    };
    for (const CompareCase& c : cases) {
        Version a(c.a);
        Version b(c.b);
        EXPECT_EQ(Equal(a, b), c.equal) << c.a << " vs " << c.b;
        // Equality must hold in both directions.
        EXPECT_EQ(Equal(b, a), c.equal) << c.b << " vs " << c.a;
        EXPECT_EQ(Lower(a, b), c.lower) << c.a << " < " << c.b;
        EXPECT_EQ(NotLower(a, b), !c.lower) << c.a << " >= " << c.b;
        // For equal versions, neither may be lower than the other.
        if (c.equal) {
            EXPECT_FALSE(Lower(b, a)) << c.b << " < " << c.a;
        }
    }
}

}  // namespace
}  // namespace rtplan::model
