// SPDX-License-Identifier: Apache-2.0
// Shared constants of the package model: the null GUID, the name of the
// built-in empty stack, and the empty package used in problem reports.
#ifndef RTPLAN_MODEL_CONSTANTS_H
#define RTPLAN_MODEL_CONSTANTS_H

namespace rtplan::model {

struct Package;

// The name of a software stack whose STACK element gives none.
inline constexpr char NullGuid[] = "{00000000-0000-0000-0000-000000000000}";

// The name of the built-in empty stack that stands for a target without software.
inline constexpr char EmptyStackGuid[] = "{61403517-7AD4-4E07-91B4-C33E77014A57}";

// Package("", "", Visible, "", 0): every field empty. Stands in a ConflictEntry
// when a problem belongs to no particular component. Lives until the process
// ends; never owned by a configuration.
const Package& NullPackage();

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_CONSTANTS_H
