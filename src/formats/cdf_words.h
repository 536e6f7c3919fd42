// SPDX-License-Identifier: Apache-2.0
// The CDF keyword words of stack types, stack item kinds, feature SELECT values, package
// visibility and codebase kinds: one word <-> value table per keyword set, which the reader,
// the file writer and the info texts share.
#ifndef RTPLAN_FORMATS_CDF_WORDS_H
#define RTPLAN_FORMATS_CDF_WORDS_H

#include <cstddef>
#include <optional>
#include <string_view>

#include "model/component_base.h"
#include "model/feature.h"
#include "model/package.h"
#include "model/software_stack.h"
#include "model/stack_item.h"

namespace rtplan::formats {

// One keyword of a CDF attribute and the value it stands for.
template <typename Value>
struct CdfWord {
    Value value;
    const char* word;
};

// STACK TYPE.
inline constexpr CdfWord<model::StackType> kStackTypeWords[] = {
    {model::StackType::Gold, "GOLD"},
    {model::StackType::Predefined, "PREDEFINED"},
    {model::StackType::UserDefined, "USERDEFINED"},
};

// STACKITEM TYPE.
inline constexpr CdfWord<model::StackItemKind> kStackItemKindWords[] = {
    {model::StackItemKind::Required, "REQUIRED"},
    {model::StackItemKind::Addon, "ADDON"},
    {model::StackItemKind::AddonDep, "ADDONDEP"},
};

// FEATURE SELECT.
inline constexpr CdfWord<model::FeatureSelect> kFeatureSelectWords[] = {
    {model::FeatureSelect::Yes, "YES"},
    {model::FeatureSelect::No, "NO"},
    {model::FeatureSelect::Target, "TARGET"},
    {model::FeatureSelect::YesDeps, "YESDEPS"},
};

// SOFTPKG TYPE.
inline constexpr CdfWord<model::Visibility> kVisibilityWords[] = {
    {model::Visibility::Visible, "VISIBLE"},
    {model::Visibility::Hidden, "HIDDEN"},
    {model::Visibility::System, "SYSTEM"},
};

// CODEBASE TYPE. A Normal codebase has no word: the attribute is left out.
inline constexpr CdfWord<model::CodebaseKind> kCodebaseKindWords[] = {
    {model::CodebaseKind::Optional, "OPTIONAL"},
    {model::CodebaseKind::System, "SYSTEM"},
};

// The word of value in table; null when the table has none for it.
template <typename Value, std::size_t N>
const char* WordOf(const CdfWord<Value> (&table)[N], Value value) {
    for (const CdfWord<Value>& entry : table) {
        if (entry.value == value) return entry.word;
    }
    return nullptr;
}

// The value whose word equals word exactly (keywords are case-sensitive); none when no
// word of the table does.
template <typename Value, std::size_t N>
std::optional<Value> ValueOfWord(const CdfWord<Value> (&table)[N], std::string_view word) {
    for (const CdfWord<Value>& entry : table) {
        if (word == entry.word) return entry.value;
    }
    return std::nullopt;
}

// The words as written, with the fallback each writer uses for a value outside its table.

// "GOLD", "PREDEFINED" or "USERDEFINED"; "GOLD" for any value outside the three.
const char* StackTypeWord(model::StackType type);

// "REQUIRED", "ADDON" or "ADDONDEP"; "REQUIRED" for any value outside the three.
const char* StackItemKindWord(model::StackItemKind kind);

// "YES", "NO", "TARGET" or "YESDEPS"; null for any value outside the four (each
// caller decides what such a value gives).
const char* FeatureSelectWord(model::FeatureSelect select);

// "VISIBLE", "HIDDEN" or "SYSTEM"; the empty text for any value outside the three.
const char* VisibilityWord(model::Visibility visibility);

}  // namespace rtplan::formats

#endif  // RTPLAN_FORMATS_CDF_WORDS_H
