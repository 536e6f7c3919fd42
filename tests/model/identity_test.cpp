// SPDX-License-Identifier: Apache-2.0
// Tests of the identity order (name by byte order, then version).
#include "model/identity.h"

#include <gtest/gtest.h>

#include <string>

namespace rtplan::model {
namespace {

struct Case {
    std::string xName;
    std::string xVersion;
    std::string yName;
    std::string yVersion;
    bool lower;  // LowerIdentity(x, y)
};

TEST(IdentityTest, OrdersByByteNameThenVersion) {
    const Case cases[] = {
        {"Abc", "1", "abc", "0", true},  // 'A' (0x41) before 'a' (0x61) whatever the versions
        {"abc", "0", "Abc", "1", false},
        {"abc", "1", "abc", "2", true},
        {"abc", "2", "abc", "1", false},
        {"abc", "1", "abc", "1.0", false},  // equal
        {"ab", "9", "abc", "1", true},      // a proper prefix is lower
        {"abc", "1", "ab", "9", false},
        {"\x80", "1", "a", "1", false},  // bytes compare unsigned here
        {"a", "1", "\x80", "1", true},
        {"", "", "", "0.1", true},
    };
    for (const Case& c : cases) {
        Identity x{c.xName, Version(c.xVersion), "title x"};
        Identity y{c.yName, Version(c.yVersion), "another title"};
        EXPECT_EQ(LowerIdentity(x, y), c.lower)
            << c.xName << " " << c.xVersion << " vs " << c.yName << " " << c.yVersion;
    }
}

TEST(IdentityTest, TitlesNeverTakePart) {
    Identity x{"n", Version("1"), "a"};
    Identity y{"n", Version("1"), "b"};
    EXPECT_FALSE(LowerIdentity(x, y));
    EXPECT_FALSE(LowerIdentity(y, x));
}

}  // namespace
}  // namespace rtplan::model
