// SPDX-License-Identifier: Apache-2.0
// The CDF keyword words as the writers use them, with their fallbacks for values outside
// the tables.
#include "formats/cdf_words.h"

namespace rtplan::formats {

namespace {

// The word of value, or fallback when the table has none.
template <typename Value, std::size_t N>
const char* WordOr(const CdfWord<Value> (&table)[N], Value value, const char* fallback) {
    const char* word = WordOf(table, value);
    return word != nullptr ? word : fallback;
}

}  // namespace

const char* StackTypeWord(model::StackType type) { return WordOr(kStackTypeWords, type, "GOLD"); }

const char* StackItemKindWord(model::StackItemKind kind) {
    return WordOr(kStackItemKindWords, kind, "REQUIRED");
}

const char* FeatureSelectWord(model::FeatureSelect select) {
    return WordOf(kFeatureSelectWords, select);
}

const char* VisibilityWord(model::Visibility visibility) {
    return WordOr(kVisibilityWords, visibility, "");
}

}  // namespace rtplan::formats
