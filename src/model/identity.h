// SPDX-License-Identifier: Apache-2.0
// Identity: the (name, version, title) triple that names components, packages,
// dependencies, operating systems, features and stack items.
#ifndef RTPLAN_MODEL_IDENTITY_H
#define RTPLAN_MODEL_IDENTITY_H

#include <string>

#include "model/version.h"

namespace rtplan::model {

struct Identity {
    std::string name;
    Version version;
    std::string title;  // empty where none is known
};

// x before y: name by plain byte order (unsigned bytes, a proper prefix is
// lower, case-sensitive), then Lower on the versions. Titles never take part.
bool LowerIdentity(const Identity& x, const Identity& y);

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_IDENTITY_H
