// SPDX-License-Identifier: Apache-2.0
// Removal check: which installed components may be removed, which installed
// dependents block them, and the split of a request into removable and blocked.
#ifndef RTPLAN_RESOLVE_REMOVAL_CHECK_H
#define RTPLAN_RESOLVE_REMOVAL_CHECK_H

#include <vector>

#include "model/component.h"
#include "model/conflict_set.h"

namespace rtplan::target {
class Configuration;
}

namespace rtplan::resolve {

// Installed components of one configuration (not owned), in request order.
using model::ComponentList;

// True when nothing blocks the removal of the listed components together.
// Clears conflicts; for each component X that FindBlockingDependents (with the
// whole list excluded) finds blocked, every blocker (Y, T) whose T names an
// installed component F adds (F, X's identity). Every component is examined.
// A blocker whose name is no longer installed adds nothing but still blocks.
bool ValidateUninstall(const target::Configuration& configuration, const ComponentList& uninstall,
                       model::ConflictSet& conflicts);

// True when nothing outside `excluded` (compared by pointer) blocks removing
// component. Clears blockers and fills them with (C, E's identity) for each
// blocking dependent E of a component C: a Visible dependent blocks, and so
// does a Hidden or System one without dependents of its own; a Hidden or
// System dependent with dependents is examined the same way and blocks only
// through its own blocking dependents.
//
// The walk enters each component at most once (component itself included), so
// that cycles among Hidden or System components end: a Hidden or System
// dependent with dependents that was entered already is passed over. Entering
// it again could only add pairs the first entry added, so the result equals
// the plain recursive walk wherever that one ends. Runs without recursion, in
// the same order.
bool FindBlockingDependents(const target::Configuration& configuration,
                            const model::Component& component, const ComponentList& excluded,
                            model::ConflictSet& blockers);

// Splits uninstall into the components that can go now and those that are
// blocked: removable starts as a copy of uninstall; the first component that
// FindBlockingDependents (excluding the current removable list) finds blocked
// is moved to the end of blocked and the walk starts again from the first
// component, until a whole walk moves nothing. removable and blocked are
// replaced.
void SplitRemovable(const target::Configuration& configuration, const ComponentList& uninstall,
                    ComponentList& removable, ComponentList& blocked);

}  // namespace rtplan::resolve

#endif  // RTPLAN_RESOLVE_REMOVAL_CHECK_H
