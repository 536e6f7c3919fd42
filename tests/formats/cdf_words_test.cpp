// SPDX-License-Identifier: Apache-2.0
// Tests of the CDF keyword tables: every word leads back to its value and every value to its
// word, each table covers its enum, and what a value outside the tables gives the writers.
#include "formats/cdf_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace rtplan::formats {
namespace {

// Each word of the table reads back as its value and each value writes as its word; words
// and values are unique, a word in another case is not a keyword, and the table names
// `count` values.
template <typename Value, std::size_t N>
void ExpectRoundTrip(const CdfWord<Value> (&table)[N], std::size_t count) {
    std::set<std::string> words;
    std::set<Value> values;
    for (const CdfWord<Value>& entry : table) {
        SCOPED_TRACE(entry.word);
        EXPECT_EQ(ValueOfWord(table, entry.word), entry.value);
        EXPECT_STREQ(WordOf(table, entry.value), entry.word);
        std::string lower(entry.word);
        for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
        EXPECT_FALSE(ValueOfWord(table, lower).has_value());
        words.insert(entry.word);
        values.insert(entry.value);
    }
    EXPECT_EQ(words.size(), N);
    EXPECT_EQ(values.size(), count);
    EXPECT_FALSE(ValueOfWord(table, "").has_value());
}

TEST(CdfWordsTest, EveryTableRoundTrips) {
    ExpectRoundTrip(kStackTypeWords, 3);
    ExpectRoundTrip(kStackItemKindWords, 3);
    ExpectRoundTrip(kFeatureSelectWords, 4);
    ExpectRoundTrip(kVisibilityWords, 3);
    // Normal has no word: it is written without a TYPE and read when none is known.
    ExpectRoundTrip(kCodebaseKindWords, 2);
    EXPECT_EQ(WordOf(kCodebaseKindWords, model::CodebaseKind::Normal), nullptr);
}

// Null words are shown as "(null)" so that one table holds every case.
std::string Shown(const char* word) { return word == nullptr ? "(null)" : word; }

TEST(CdfWordsTest, ValuesOutsideTheTablesGiveTheWritersFallbacks) {
    struct Case {
        int32_t value;
        const char* stackType;
        const char* itemKind;
        const char* select;
        const char* visibility;
    };
    const Case cases[] = {
        {4, "GOLD", "REQUIRED", "(null)", ""},
        {-1, "GOLD", "REQUIRED", "(null)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Shown(StackTypeWord(static_cast<model::StackType>(c.value))), c.stackType);
        EXPECT_EQ(Shown(StackItemKindWord(static_cast<model::StackItemKind>(c.value))), c.itemKind);
        EXPECT_EQ(Shown(FeatureSelectWord(static_cast<model::FeatureSelect>(c.value))), c.select);
        EXPECT_EQ(Shown(VisibilityWord(static_cast<model::Visibility>(c.value))), c.visibility);
    }
}

}  // namespace
}  // namespace rtplan::formats
