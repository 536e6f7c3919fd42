// SPDX-License-Identifier: Apache-2.0
// SoftwareStack: a named set of packages making up a complete target setup
// (STACK element), with the findings of the stack listing for one target.
#ifndef RTPLAN_MODEL_SOFTWARE_STACK_H
#define RTPLAN_MODEL_SOFTWARE_STACK_H

#include <cstdint>
#include <string>
#include <vector>

#include "model/conflict_set.h"
#include "model/handle_registry.h"
#include "model/identity.h"
#include "model/stack_item.h"

namespace rtplan::model {

struct Package;

// The TYPE attribute: "GOLD", "PREDEFINED", "USERDEFINED".
enum class StackType : int32_t { Gold = 0, Predefined = 1, UserDefined = 2 };

// Copying copies every field, the derived ones too (package pointers as
// pointers); the copy is a live stack handle with the source's owner. Destroyed
// through its virtual destructor when owned by pointer (a configuration's
// currentStack).
class SoftwareStack {
public:
    // name as given, all other strings and lists empty, type Gold, valid
    // exactly when name equals EmptyStackGuid.
    explicit SoftwareStack(std::string stackName);
    SoftwareStack(const SoftwareStack&) = default;
    SoftwareStack(SoftwareStack&&) = default;
    SoftwareStack& operator=(const SoftwareStack&) = default;
    SoftwareStack& operator=(SoftwareStack&&) = default;
    virtual ~SoftwareStack();

    std::string name;  // NAME; NullGuid when the element gives none
    std::string title;
    std::string abstract;
    std::vector<StackItem> items;  // document order
    StackType type = StackType::Gold;
    std::string group;  // a package that must be among the required ones; empty = no condition

    // Filled by the stack listing for one target; never read from or written to CDF.
    std::vector<const Package*> required;     // the package chosen for each Required item
    std::vector<const Package*> validAddons;  // add-ons installable with the stack
    std::vector<const Package*> addonDeps;    // the package chosen for each AddonDep item
    ConflictSet addonNeeds;                 // (add-on package, identity of a component needing it)
    std::vector<Identity> missingRequired;  // Required items without a package
    ConflictSet invalidAddons;              // why add-ons were refused
    std::vector<const Package*> extraPackages;  // what the required packages need beyond the stack
    std::vector<Identity> unneededHidden;  // Hidden components nothing depends on after a trial
    bool valid = false;                    // complete for the target
    // The configuration the findings above were made for; null while none is (before
    // the first evaluation, or after one cut short).
    const void* evaluatedFor = nullptr;

    std::vector<Identity> osEntries;         // name = OS VALUE, version = OSVERSION
    std::vector<std::string> processors;     // PROCESSOR values upper-cased, compared whole
    std::vector<std::string> deviceClasses;  // DEVICECLASS values upper-cased

    HandleTag handleTag{HandleKind::Stack, this};
};

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_SOFTWARE_STACK_H
