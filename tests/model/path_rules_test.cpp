// SPDX-License-Identifier: Apache-2.0
// Tests of the absolute-path test and the separator conversion.
#include "model/path_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace rtplan::model {
namespace {

struct Case {
    std::string path;
    bool absolute;
};

// A leading slash of either sort counts, and so does a colon in second place: "C:x.ini" passes
// without a slash after the drive, while "ab:c" fails because its colon comes third.
TEST(PathRulesTest, AbsoluteWhenRootedOrWithDrive) {
    const Case cases[] = {
        {"\\x.ini", true}, {"/x.ini", true}, {"c:\\x.ini", true}, {"C:x.ini", true}, {"x:", true},
        {"x.ini", false},  {"", false},      {"a", false},        {"ab:c", false},   {"./x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
    }
}

// Slashes already in place stay, and an empty path stays empty.
TEST(PathRulesTest, BackslashesBecomeSlashes) {
    EXPECT_EQ(ToHostPath("sub\\dir\\a.ini"), "sub/dir/a.ini");
    EXPECT_EQ(ToHostPath("/already/fine"), "/already/fine");
    EXPECT_EQ(ToHostPath(""), "");
}

}  // namespace
}  // namespace rtplan::model
