// SPDX-License-Identifier: Apache-2.0
// The shared empty package used where a problem belongs to no component.
#include "model/constants.h"

#include "model/package.h"

namespace rtplan::model {

const Package& NullPackage() {
    // Built on first use, destroyed when the process ends; its handle tag
    // unregisters from the registry, which outlives it.
    static const Package nullPackage("", "", Visibility::Visible, "", 0);
    return nullPackage;
}

}  // namespace rtplan::model
