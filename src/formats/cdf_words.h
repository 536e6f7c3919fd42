// The CDF keyword words written for stack types, stack item kinds, feature SELECT
// values and package visibility: the one table shared by the file writer and the info texts.
#ifndef RTPLAN_FORMATS_CDF_WORDS_H
#define RTPLAN_FORMATS_CDF_WORDS_H

#include "model/component_base.h"
#include "model/feature.h"
#include "model/software_stack.h"
#include "model/stack_item.h"

namespace rtplan::formats {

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
