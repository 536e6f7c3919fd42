// SPDX-License-Identifier: Apache-2.0
// The text mapping of the documents: valid UTF-8 passes unchanged, every other byte becomes
// the code point of its value with the original bytes in hex beside it.
#include "stacks/explain_json.h"

#include <gtest/gtest.h>

#include <string>

namespace rtplan::stacks {
namespace {

struct Case {
    const char* name;
    std::string text;
    std::string mapped;
    const char* hex;  // null: no Bytes member
};

class TextMappingTest : public ::testing::TestWithParam<Case> {};

TEST_P(TextMappingTest, MapsInvalidBytesAndKeepsThemInHex) {
    const Case& c = GetParam();
    const Json document = Json::parse(DumpDocument(Json{{"title", c.text}, {"list", {c.text}}}));
    EXPECT_EQ(document["title"], c.mapped);
    EXPECT_EQ(document["list"][0], c.mapped);
    if (c.hex == nullptr) {
        EXPECT_FALSE(document.contains("titleBytes"));
    } else {
        EXPECT_EQ(document["titleBytes"], c.hex);
    }
}

const Case kCases[] = {
    {"Ascii", "Core Runtime", "Core Runtime", nullptr},
    {"ValidUtf8", "Caf\xC3\xA9", "Caf\xC3\xA9", nullptr},
    {"Latin1Byte", "Caf\xE9", "Caf\xC3\xA9", "436166e9"},
    {"TruncatedSequence", "a\xE2\x82", "a\xC3\xA2\xC2\x82", "61e282"},
    {"OverlongForm", "\xC0\xAF", "\xC3\x80\xC2\xAF", "c0af"},
    {"Surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80", "eda080"},
};

INSTANTIATE_TEST_SUITE_P(Texts, TextMappingTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace rtplan::stacks
