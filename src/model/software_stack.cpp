// SPDX-License-Identifier: Apache-2.0
// Software stacks: construction (only the built-in empty stack starts valid).
#include "model/software_stack.h"

#include <utility>

#include "model/constants.h"

namespace rtplan::model {

SoftwareStack::SoftwareStack(std::string stackName) : name(std::move(stackName)) {
    valid = name == EmptyStackGuid;
}

SoftwareStack::~SoftwareStack() = default;

}  // namespace rtplan::model
