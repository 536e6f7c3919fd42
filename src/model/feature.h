// SPDX-License-Identifier: Apache-2.0
// Feature: a named reference with a selection state, carried by packages,
// components and sections (FEATURE elements).
#ifndef RTPLAN_MODEL_FEATURE_H
#define RTPLAN_MODEL_FEATURE_H

#include <cstdint>

#include "model/identity.h"

namespace rtplan::model {

// The SELECT value; the CDF words are "YES", "NO", "TARGET", "YESDEPS".
enum class FeatureSelect : int32_t { Yes = 0, No = 1, Target = 2, YesDeps = 3 };

struct Feature {
    Identity identity;  // the name is that of a package or of a section
    FeatureSelect select = FeatureSelect::Yes;
};

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_FEATURE_H
