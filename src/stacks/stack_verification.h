// SPDX-License-Identifier: Apache-2.0
// Verification and application of a software stack: whether a listed stack,
// with the add-ons a caller chose, can become a target's whole software, and
// carrying that out.
#ifndef RTPLAN_STACKS_STACK_VERIFICATION_H
#define RTPLAN_STACKS_STACK_VERIFICATION_H

#include <string>
#include <string_view>

#include "model/conflict_set.h"
#include "model/result_code.h"
#include "model/software_stack.h"
#include "resolve/dependency_closure.h"
#include "resolve/removal_check.h"

namespace rtplan::catalogue {
class Catalogue;
}

namespace rtplan::target {
class Configuration;
}

namespace rtplan::stacks {

// The stacks for which Hidden components that nothing depends on are accepted
// (names compared exactly, case-sensitive).
bool IsExemptStackName(std::string_view name);

// Whether stack (with the requested add-ons, catalogue packages in the caller's
// order) can be applied to configuration; nothing is changed, neither the
// configuration nor its components. Uses the stack's findings for this
// configuration: when its latest evaluation was for another one, the stack is
// evaluated again for this one first (EnsureFindingsFor), which the catalogue
// stack then keeps. removals and required are expected empty; problems keeps what it
// holds and gains entries. Checks in this order:
//  1. stack null: InvalidArguments.
//  2. stack named NullGuid, or not offered for configuration (not in its
//     `listedStacks`; a configuration never listed has none): InvalidStack.
//  3. required receives the stack's required packages (whatever follows).
//  4. Required items without a package: (NullPackage, item) each,
//     StackMissingPackages.
//  5. Packages the required ones bring along beyond the stack: (package, empty
//     identity) each, IncompleteStack.
//  6. Hidden components nothing needs after the trial install, unless the
//     stack's name is exempt: (NullPackage, component) each, AddonNotValid.
//  7. A requested add-on that is not one of the stack's valid add-ons
//     (pointer comparison): AddonNotInStack, with no problem entry.
//  8. The stack was never found complete: CorruptConfiguration.
//  9. The required packages, the add-ons and the add-on dependencies are
//     installed on an empty configuration with the target's processor, OS and
//     device group (InstallPackages); a refusal returns its code with its
//     conflicts.
// 10. Packages that did not become installed components there (System ones)
//     are dropped from that list when some did not.
// 11. removals: the installed components, in order, whose name (case-
//     sensitive) is the name of no package in the list; for the built-in empty
//     stack every installed component.
// 12. The change (removals, the list) is validated (ValidateRequest); its
//     uninstall conflicts, then its install conflicts, go to problems and its
//     code is returned.
model::ResultCode VerifyStack(const catalogue::Catalogue& catalogue,
                              const target::Configuration& configuration,
                              const model::SoftwareStack* stack, model::ComponentList& removals,
                              model::PackageList& required, const model::PackageList& addons,
                              model::ConflictSet& problems);

// Makes configuration's software the stack's packages plus the requested
// add-ons and writes the target output; scriptPath receives the action
// script's host path on success. A null stack, one named NullGuid or one not
// offered for configuration gives InvalidArguments. A refused verification
// returns its code and changes nothing. Otherwise the configuration records a
// copy of the stack (none for the built-in empty stack) as its current stack,
// also when the change then fails, and the change driver removes the
// verification's removals and installs what the verification tried: the
// required packages, the add-ons and the stack's add-on dependencies. The
// change's uninstall conflicts, then its install conflicts, go to problems;
// its code is returned.
model::ResultCode ApplyStack(const catalogue::Catalogue& catalogue,
                             target::Configuration& configuration,
                             const model::SoftwareStack* stack, const model::PackageList& addons,
                             model::ConflictSet& problems, std::string& scriptPath);
// The same without output when scriptPath is null: the configuration changes and the
// actions stay queued (as the change driver does without a script path).
model::ResultCode ApplyStack(const catalogue::Catalogue& catalogue,
                             target::Configuration& configuration,
                             const model::SoftwareStack* stack, const model::PackageList& addons,
                             model::ConflictSet& problems, std::string* scriptPath);

}  // namespace rtplan::stacks

#endif  // RTPLAN_STACKS_STACK_VERIFICATION_H
