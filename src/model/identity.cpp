// SPDX-License-Identifier: Apache-2.0
// The order of identities: name by plain byte order, then version.
#include "model/identity.h"

#include <string_view>

namespace rtplan::model {

bool LowerIdentity(const Identity& x, const Identity& y) {
    // std::string_view compares as unsigned bytes, a proper prefix first.
    int byName = std::string_view(x.name).compare(y.name);
    if (byName != 0) {
        return byName < 0;
    }
    return Lower(x.version, y.version);
}

}  // namespace rtplan::model
