// SPDX-License-Identifier: Apache-2.0
// StackItem: one STACKITEM of a software stack (a package it names and the role
// the package plays in the stack).
#ifndef RTPLAN_MODEL_STACK_ITEM_H
#define RTPLAN_MODEL_STACK_ITEM_H

#include <cstdint>

#include "model/identity.h"
#include "model/version.h"

namespace rtplan::model {

// The TYPE value: "REQUIRED", "ADDON", "ADDONDEP"; any other reads as Required.
enum class StackItemKind : int32_t { Required = 0, Addon = 1, AddonDep = 2 };

struct StackItem {
    Identity identity;
    // OLDESTCOMPATIBLEVERSION; the version parsed from "0" when the attribute is absent.
    Version oldestCompatible{"0"};
    StackItemKind kind = StackItemKind::Required;
};

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_STACK_ITEM_H
