// The CDF keyword words written for stack types, stack item kinds, feature SELECT
// values and package visibility.
#include "formats/cdf_words.h"

namespace rtplan::formats {

const char* StackTypeWord(model::StackType type) {
    switch (type) {
        case model::StackType::Predefined:
            return "PREDEFINED";
        case model::StackType::UserDefined:
            return "USERDEFINED";
        case model::StackType::Gold:
            break;
    }
    return "GOLD";
}

const char* StackItemKindWord(model::StackItemKind kind) {
    switch (kind) {
        case model::StackItemKind::Addon:
            return "ADDON";
        case model::StackItemKind::AddonDep:
            return "ADDONDEP";
        case model::StackItemKind::Required:
            break;
    }
    return "REQUIRED";
}

const char* FeatureSelectWord(model::FeatureSelect select) {
    switch (select) {
        case model::FeatureSelect::Yes:
            return "YES";
        case model::FeatureSelect::No:
            return "NO";
        case model::FeatureSelect::Target:
            return "TARGET";
        case model::FeatureSelect::YesDeps:
            return "YESDEPS";
    }
    return nullptr;
}

const char* VisibilityWord(model::Visibility visibility) {
    switch (visibility) {
        case model::Visibility::Visible:
            return "VISIBLE";
        case model::Visibility::Hidden:
            return "HIDDEN";
        case model::Visibility::System:
            return "SYSTEM";
    }
    return "";
}

}  // namespace rtplan::formats
