// SPDX-License-Identifier: Apache-2.0
// Verification and application of a software stack on a configuration, built
// on the findings of the stack listing, the install planning and the change driver.
#include "stacks/stack_verification.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "change/change_driver.h"
#include "model/component.h"
#include "model/component_base.h"
#include "model/constants.h"
#include "model/handle_registry.h"
#include "model/package.h"
#include "resolve/install_planning.h"
#include "resolve/request_validation.h"
#include "stacks/stack_listing.h"
#include "target/configuration.h"

namespace rtplan::stacks {

namespace {

using model::ResultCode;
using model::SoftwareStack;
using target::Configuration;

constexpr std::string_view kExemptStackNames[] = {
    "{EBDAF6CD-6808-415A-87AA-C2A6C1765B5C}",
    "{4E1DBFF2-B9BE-47AD-9E39-87DEFAC2216C}",
    "{EEA93667-D3FA-4AB4-9EF4-9BEBCCC1B413}",
    "{26A6C6F5-5224-4FAA-A197-8036266C6C7D}",
};

bool IsListedFor(const Configuration& configuration, const SoftwareStack* stack) {
    return std::find(configuration.ListedStacks().begin(), configuration.ListedStacks().end(),
                     stack) != configuration.ListedStacks().end();
}

bool IsEmptyStack(const SoftwareStack& stack) { return stack.name == model::EmptyStackGuid; }

// Adds the pairs of from to problems, except those whose subject is no longer a
// live object or belongs to `scratch`: the caller reads the subjects of its
// problems after this call returns, when a configuration made for a trial is
// gone, and a change may have destroyed a component that an earlier planning
// step named (a replaced dependent reported by the upgrade retry, when the
// output then fails).
void AddProblems(model::ConflictSet& problems, const model::ConflictSet& from,
                 const Configuration* scratch = nullptr) {
    for (const model::ConflictEntry& entry : from) {
        const model::HandleEntry* handle = model::FindHandle(entry.item);
        if (handle == nullptr) continue;
        if (scratch != nullptr && handle->owner == static_cast<const void*>(scratch)) continue;
        problems.Insert(entry);
    }
}

bool HoldsPackageNamed(const model::PackageList& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&name](const model::Package* package) {
        return package->identity.name == name;
    });
}

}  // namespace

bool IsExemptStackName(std::string_view name) {
    return std::find(std::begin(kExemptStackNames), std::end(kExemptStackNames), name) !=
           std::end(kExemptStackNames);
}

ResultCode VerifyStack(const catalogue::Catalogue& catalogue, const Configuration& configuration,
                       const SoftwareStack* stack, model::ComponentList& removals,
                       model::PackageList& required, const model::PackageList& addons,
                       model::ConflictSet& problems) {
    if (stack == nullptr) return ResultCode::InvalidArguments;
    if (stack->name == model::NullGuid || !IsListedFor(configuration, stack)) {
        return ResultCode::InvalidStack;
    }
    // The findings of another configuration's listing are not this one's.
    EnsureFindingsFor(catalogue,
                      **std::find(configuration.ListedStacks().begin(),
                                  configuration.ListedStacks().end(), stack),
                      configuration);

    required = stack->required;

    if (!stack->missingRequired.empty()) {
        for (const model::Identity& item : stack->missingRequired) {
            problems.Insert(&model::NullPackage(), item);
        }
        return ResultCode::StackMissingPackages;
    }
    if (!stack->extraPackages.empty()) {
        for (const model::Package* package : stack->extraPackages) {
            problems.Insert(package, model::Identity{});
        }
        return ResultCode::IncompleteStack;
    }
    if (!stack->unneededHidden.empty() && !IsExemptStackName(stack->name)) {
        for (const model::Identity& component : stack->unneededHidden) {
            problems.Insert(&model::NullPackage(), component);
        }
        return ResultCode::AddonNotValid;
    }
    for (const model::Package* addon : addons) {
        if (std::find(stack->validAddons.begin(), stack->validAddons.end(), addon) ==
            stack->validAddons.end()) {
            return ResultCode::AddonNotInStack;  // deliberately without a problem entry
        }
    }
    if (!stack->valid) return ResultCode::CorruptConfiguration;

    // The whole stack on an empty target of the same kind.
    model::PackageList request = required;
    request.insert(request.end(), addons.begin(), addons.end());
    request.insert(request.end(), stack->addonDeps.begin(), stack->addonDeps.end());
    {
        Configuration trial(configuration.Processor(), "", "");
        trial.TakeTargetOf(configuration);
        model::ConflictSet conflicts;
        const ResultCode r = resolve::InstallPackages(catalogue, trial, request, conflicts);
        if (r != ResultCode::Success) {
            AddProblems(problems, conflicts, &trial);
            return r;
        }
        // What never became an installed component (System packages) is not
        // kept against the installed software.
        if (request.size() > trial.Installed().size()) {
            request.erase(std::remove_if(request.begin(), request.end(),
                                         [&trial](const model::Package* package) {
                                             return trial.FindInstalled(package->identity.name) ==
                                                    nullptr;
                                         }),
                          request.end());
        }
    }

    const bool emptyStack = IsEmptyStack(*stack);
    for (const std::unique_ptr<model::Component>& component : configuration.Installed()) {
        if (emptyStack || !HoldsPackageNamed(request, component->identity.name)) {
            removals.push_back(component.get());
        }
    }

    model::ConflictSet uninstallConflicts;
    model::ConflictSet installConflicts;
    const ResultCode r = resolve::ValidateRequest(catalogue, configuration, removals, request,
                                                  uninstallConflicts, installConflicts);
    AddProblems(problems, uninstallConflicts);
    AddProblems(problems, installConflicts);
    return r;
}

ResultCode ApplyStack(const catalogue::Catalogue& catalogue, Configuration& configuration,
                      const SoftwareStack* stack, const model::PackageList& addons,
                      model::ConflictSet& problems, std::string& scriptPath) {
    return ApplyStack(catalogue, configuration, stack, addons, problems, &scriptPath);
}

ResultCode ApplyStack(const catalogue::Catalogue& catalogue, Configuration& configuration,
                      const SoftwareStack* stack, const model::PackageList& addons,
                      model::ConflictSet& problems, std::string* scriptPath) {
    if (stack == nullptr || stack->name == model::NullGuid || !IsListedFor(configuration, stack)) {
        return ResultCode::InvalidArguments;
    }
    model::ComponentList removals;
    model::PackageList required;
    ResultCode r =
        VerifyStack(catalogue, configuration, stack, removals, required, addons, problems);
    if (r != ResultCode::Success) return r;

    // The stack applied is a catalogue stack (listed), never the configuration's
    // own current stack, so replacing that one leaves `stack` intact.
    std::unique_ptr<SoftwareStack> newStack;
    if (!IsEmptyStack(*stack)) newStack = std::make_unique<SoftwareStack>(*stack);

    // What the verification tried and validated, so that the apply gives its verdict: the
    // add-on dependencies come along, as the stack's author listed them for the add-ons.
    model::PackageList install = stack->required;
    install.insert(install.end(), addons.begin(), addons.end());
    install.insert(install.end(), stack->addonDeps.begin(), stack->addonDeps.end());

    model::ConflictSet uninstallConflicts;
    model::ConflictSet installConflicts;
    r = change::ChangeConfiguration(catalogue, configuration, removals, install, uninstallConflicts,
                                    installConflicts, scriptPath, std::move(newStack));
    AddProblems(problems, uninstallConflicts);
    AddProblems(problems, installConflicts);
    return r;
}

}  // namespace rtplan::stacks
