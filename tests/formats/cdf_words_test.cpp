// Tests of the CDF keyword words: each value's word and what a value outside the
// known ones gives (the writer and the info texts rely on these fallbacks).
#include "formats/cdf_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace rtplan::formats {
namespace {

// Null words are shown as "(null)" so that one table holds every case.
std::string Shown(const char* word) { return word == nullptr ? "(null)" : word; }

struct Case {
    int32_t value;
    const char* stackType;
    const char* itemKind;
    const char* select;
    const char* visibility;
};

const Case kCases[] = {
    {0, "GOLD", "REQUIRED", "YES", "VISIBLE"},
    {1, "PREDEFINED", "ADDON", "NO", "HIDDEN"},
    {2, "USERDEFINED", "ADDONDEP", "TARGET", "SYSTEM"},
    {3, "GOLD", "REQUIRED", "YESDEPS", ""},
    {4, "GOLD", "REQUIRED", "(null)", ""},
    {-1, "GOLD", "REQUIRED", "(null)", ""},
};

TEST(CdfWordsTest, EachValueAndOutOfRangeValues) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Shown(StackTypeWord(static_cast<model::StackType>(c.value))), c.stackType);
        EXPECT_EQ(Shown(StackItemKindWord(static_cast<model::StackItemKind>(c.value))), c.itemKind);
        EXPECT_EQ(Shown(FeatureSelectWord(static_cast<model::FeatureSelect>(c.value))), c.select);
        EXPECT_EQ(Shown(VisibilityWord(static_cast<model::Visibility>(c.value))), c.visibility);
    }
}

}  // namespace
}  // namespace rtplan::formats
