// SPDX-License-Identifier: Apache-2.0
// Stack listing: which catalogue stacks fit one target, with the packages each
// one resolves to and the add-ons that can go with it, found by trial installs.
#ifndef RTPLAN_STACKS_STACK_LISTING_H
#define RTPLAN_STACKS_STACK_LISTING_H

#include <optional>
#include <vector>

#include "model/identity.h"
#include "model/software_stack.h"
#include "resolve/resolution_tracer.h"

namespace rtplan::catalogue {
class Catalogue;
}

namespace rtplan::target {
class Configuration;
}

namespace rtplan::stacks {

// True when os (a target's OS name and version) meets a stack's OS entries:
// always when os has an empty name and a version without components, or when
// there are no entries; otherwise when some entry names os (ignoring case) and
// os's version is not lower than the entry's.
bool OsMatches(const model::Identity& os, const std::vector<model::Identity>& entries);

// True when stack may be offered to configuration's target as far as OS and
// hardware go: its OS entries must match (OsMatches, when it has any); then it
// fits when it names neither processors nor device classes, when the target's
// processor and device group are both empty, when the upper-cased processor
// equals one of its processors (whole strings, unlike a package's processor
// text), or when the upper-cased device group equals one of its device classes.
bool StackMatchesTarget(const model::SoftwareStack& stack,
                        const target::Configuration& configuration);

// The same test, telling why it fails: null when the stack fits, otherwise the first test it
// fails (OS name, OS version too low, hardware).
std::optional<resolve::StackRejection> StackMismatch(const model::SoftwareStack& stack,
                                                     const target::Configuration& configuration);

// Evaluates every catalogue stack for configuration and records the stacks
// offered for it in its `listedStacks`, in catalogue order. Runs only while
// `listedStacks` is empty (the built-in empty stack is always offered, so once
// per configuration); stacks added to the catalogue later are not evaluated
// for a configuration already listed.
//
// The findings go into the derived fields of the catalogue's stack objects
// (required, validAddons, addonDeps, addonNeeds, missingRequired,
// invalidAddons, extraPackages, unneededHidden, valid), so they describe the
// latest evaluation, whichever configuration it was for. Each stack is
// emptied first (`valid` excepted, which stays once set) and then:
// - the built-in empty stack is offered as it is;
// - a stack named NullGuid, without a title, without items or not matching the
//   target (StackMatchesTarget) is not offered and keeps empty findings;
// - otherwise each item is looked up (FindCandidates with an exact-version
//   dependency and the item's oldest compatible version, best first); a
//   Required item without a package goes to missingRequired, an Addon item
//   without one gives (NullPackage, item) in invalidAddons. The stack is
//   offered. When every Required item has a package it is evaluated further:
//   the packages the required ones bring along become extraPackages, the
//   Hidden components nothing depends on after a trial install become
//   unneededHidden, the stack becomes valid, a GROUP not among the required
//   package names (ignoring case) withdraws the offer, add-ons that a trial
//   install together with the stack refuses move to invalidAddons with the
//   reasons (repeated until a trial succeeds or removes nothing), the rest are
//   validAddons, and addonNeeds pairs each valid add-on with the installed
//   dependents that keep it from being removed.
//
// The packages chosen for the Required items are recorded in `required` also
// when some Required item has none, so that a verification of an incomplete
// stack still reports the required packages that were found.
//
// The trial installs run on a scratch configuration of their own, made for
// each stack, which also serves as their target: it carries a copy of the
// listed configuration's OS identity, processor and device group and starts
// with no components, files, stack, sections or INI documents. So nothing a
// trial queues, merges or raises (an OS version brought by a System package)
// reaches the listed configuration, and one stack's trials do not influence
// the next stack's. The listed configuration changes only in `listedStacks`.
void ComputeStackListing(catalogue::Catalogue& catalogue, target::Configuration& configuration);

// Makes the findings of stack those of configuration: when its latest evaluation was
// made for another configuration (or was cut short), stack is evaluated again for
// configuration as its listing evaluates it, and that is then its latest evaluation.
// Which stacks configuration is offered stays as its listing found.
void EnsureFindingsFor(const catalogue::Catalogue& catalogue, model::SoftwareStack& stack,
                       const target::Configuration& configuration);

}  // namespace rtplan::stacks

#endif  // RTPLAN_STACKS_STACK_LISTING_H
