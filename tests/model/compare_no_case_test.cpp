// SPDX-License-Identifier: Apache-2.0
// Tests of the ASCII case-insensitive name comparison and upper-casing.
#include "model/compare_no_case.h"

#include <gtest/gtest.h>

#include <string>

namespace rtplan::model {
namespace {

struct Case {
    std::string a;
    std::string b;
    int expected;
};

TEST(CompareNoCaseTest, ComparesUpperCasedSignedBytes) {
    const Case cases[] = {
        {"abc", "ABC", 0},
        {"abc", "abcd", -1},
        {"abcd", "abc", 1},
        {"b", "A", 1},
        {"A", "b", -1},
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"{ab-12}", "{AB-12}", 0},
        // Only a to z change: '_' (0x5F) lies between the upper and lower
        // letters, so it sorts after "a" (taken as "A") though below it in bytes.
        {"_", "a", 1},
        {"_", "A", 1},
        {"_", "z", 1},
        {"[", "Z", 1},
        // Bytes 0x80..0xFF are negative and sort before 0x00..0x7F.
        {"\x80", "a", -1},
        {"a", "\xff", 1},
        {"\xe9", "\xc9", 1},  // non-ASCII letters are not case-folded
        {std::string("a\0b", 3), std::string("A\0B", 3), 0},
        {std::string("a\0", 2), "a", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareNoCase(c.a, c.b), c.expected) << "\"" << c.a << "\" vs \"" << c.b << "\"";
        EXPECT_EQ(CompareNoCase(c.b, c.a), -c.expected) << "\"" << c.b << "\" vs \"" << c.a << "\"";
        EXPECT_EQ(EqualNoCase(c.a, c.b), c.expected == 0);
    }
}

TEST(CompareNoCaseTest, UpperCasesOnlyAsciiLetters) {
    EXPECT_EQ(ToUpperAscii(std::string("az{AZ}09_\xe9\x7f")), "AZ{AZ}09_\xe9\x7f");
    EXPECT_EQ(ToUpperAscii('q'), 'Q');
    EXPECT_EQ(ToUpperAscii('`'), '`');
    EXPECT_EQ(ToUpperAscii('{'), '{');
}

}  // namespace
}  // namespace rtplan::model
