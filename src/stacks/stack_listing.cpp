// SPDX-License-Identifier: Apache-2.0
// Stack listing: evaluates every catalogue stack for one target with trial
// installs on a scratch configuration and records the stacks offered for it.
#include "stacks/stack_listing.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "catalogue/catalogue.h"
#include "model/compare_no_case.h"
#include "model/component.h"
#include "model/component_base.h"
#include "model/conflict_set.h"
#include "model/constants.h"
#include "model/dependency.h"
#include "model/package.h"
#include "model/result_code.h"
#include "model/stack_item.h"
#include "resolve/candidate_selection.h"
#include "resolve/dependency_closure.h"
#include "resolve/install_planning.h"
#include "resolve/removal_check.h"
#include "resolve/resolution_tracer.h"
#include "target/configuration.h"

namespace rtplan::stacks {

namespace {

using model::PackageList;
using model::SoftwareStack;
using target::Configuration;

void ClearFindings(SoftwareStack& stack) {
    stack.required.clear();
    stack.validAddons.clear();
    stack.addonDeps.clear();
    stack.addonNeeds.clear();
    stack.missingRequired.clear();
    stack.invalidAddons.clear();
    stack.extraPackages.clear();
    stack.unneededHidden.clear();
}

bool EqualsOneOf(const std::string& value, const std::vector<std::string>& list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The configuration the trial installs of one stack change, and their target: a
// copy of the listed configuration's target description, nothing installed.
std::unique_ptr<Configuration> MakeScratch(const Configuration& listed) {
    auto scratch = std::make_unique<Configuration>(listed.Processor(), "", "");
    scratch->TakeTargetOf(listed);
    return scratch;
}

// Tries the stack's required packages and add-on dependencies together with
// the add-ons, dropping the add-ons the install refuses until it succeeds or
// drops nothing; returns the add-ons left. The refusals go to invalidAddons.
PackageList SortAddons(const catalogue::Catalogue& catalogue, SoftwareStack& stack,
                       Configuration& scratch, PackageList addons) {
    for (;;) {
        PackageList request = stack.required;
        request.insert(request.end(), stack.addonDeps.begin(), stack.addonDeps.end());
        request.insert(request.end(), addons.begin(), addons.end());
        scratch.ClearInstalled();
        model::ConflictSet refusals;
        const model::ResultCode r =
            resolve::PlanInstall(catalogue, scratch, request, scratch, refusals);
        const std::size_t before = addons.size();
        for (const model::ConflictEntry& entry : refusals) {
            // The scratch configuration holds no component while the request is
            // resolved, so every reason names a catalogue package (or
            // NullPackage); a component of the scratch configuration would not
            // outlive this evaluation and is never recorded.
            if (dynamic_cast<const model::Component*>(entry.item) != nullptr) continue;
            addons.erase(std::remove_if(addons.begin(), addons.end(),
                                        [&entry](const model::Package* addon) {
                                            return static_cast<const model::ComponentBase*>(
                                                       addon) == entry.item;
                                        }),
                         addons.end());
            stack.invalidAddons.Insert(entry);
        }
        if (r == model::ResultCode::Success || addons.size() == before) return addons;
    }
}

// Pairs each valid add-on with the installed dependents that keep it from being
// removed, on the scratch configuration as the last add-on trial left it.
void CollectAddonNeeds(SoftwareStack& stack, const Configuration& scratch) {
    const model::ComponentList nothingExcluded;
    for (const model::Package* addon : stack.validAddons) {
        const model::Component* installed = scratch.FindInstalled(addon->identity.name);
        if (installed == nullptr) continue;
        model::ConflictSet blockers;
        if (resolve::FindBlockingDependents(scratch, *installed, nothingExcluded, blockers))
            continue;
        for (const model::ConflictEntry& blocker : blockers) {
            for (const model::Package* needed : stack.validAddons) {
                if (needed->identity.name == blocker.item->identity.name) {
                    stack.addonNeeds.Insert(needed, blocker.identity);
                }
            }
        }
    }
}

// The trial installs of a stack whose Required items all have a package.
// Returns false when the stack's group package is not among its required ones.
bool EvaluateComplete(const catalogue::Catalogue& catalogue, SoftwareStack& stack,
                      const Configuration& listed, const PackageList& addons,
                      const PackageList& addonDeps) {
    stack.addonDeps = addonDeps;

    std::unique_ptr<Configuration> scratch = MakeScratch(listed);
    // The results of the closure and of the first trial are not examined: what
    // they bring along and leave behind is what the stack is judged by.
    PackageList closure = stack.required;
    model::ConflictSet ignored;
    (void)resolve::ResolveInstallRequest(catalogue, *scratch, closure, *scratch, /*reinstall=*/true,
                                         ignored);
    // The closure starts with the required packages and appends what they bring along.
    if (closure.size() > stack.required.size()) {
        stack.extraPackages.assign(
            closure.begin() + static_cast<std::ptrdiff_t>(stack.required.size()), closure.end());
    }

    ignored.clear();
    (void)resolve::PlanInstall(catalogue, *scratch, closure, *scratch, ignored);
    for (const std::unique_ptr<model::Component>& component : scratch->Installed()) {
        if (component->visibility == model::Visibility::Hidden && component->dependents.empty()) {
            stack.unneededHidden.push_back(component->identity);
        }
    }

    stack.valid = true;

    bool offered = true;
    if (!stack.group.empty()) {
        offered = std::any_of(stack.required.begin(), stack.required.end(),
                              [&stack](const model::Package* package) {
                                  return model::EqualNoCase(package->identity.name, stack.group);
                              });
    }

    stack.validAddons = SortAddons(catalogue, stack, *scratch, addons);
    CollectAddonNeeds(stack, *scratch);
    return offered;
}

// The findings of one stack for the listed configuration; true when it is offered.
bool FindOut(const catalogue::Catalogue& catalogue, SoftwareStack& stack,
             const Configuration& listed) {
    ClearFindings(stack);
    if (stack.name == model::EmptyStackGuid) return true;
    resolve::ResolutionTracer* const tracer = resolve::Tracer();
    if (stack.name == model::NullGuid || stack.title.empty() || stack.items.empty()) {
        if (tracer != nullptr) tracer->StackNotOffered(stack, resolve::StackRejection::Unusable);
        return false;
    }
    if (std::optional<resolve::StackRejection> mismatch = StackMismatch(stack, listed)) {
        if (tracer != nullptr) tracer->StackNotOffered(stack, *mismatch);
        return false;
    }

    bool complete = true;
    PackageList required;
    PackageList addons;
    PackageList addonDeps;
    for (const model::StackItem& item : stack.items) {
        const model::ExactVersionDependency dependency(item.identity);
        const resolve::CandidateList candidates =
            resolve::FindCandidates(catalogue, listed, dependency, item.oldestCompatible);
        if (!candidates.empty()) {
            switch (item.kind) {
                case model::StackItemKind::Addon:
                    addons.push_back(candidates.front());
                    break;
                case model::StackItemKind::AddonDep:
                    addonDeps.push_back(candidates.front());
                    break;
                case model::StackItemKind::Required:
                    required.push_back(candidates.front());
                    break;
            }
            continue;
        }
        if (tracer != nullptr) tracer->StackItemWithoutPackage(stack, item);
        switch (item.kind) {
            case model::StackItemKind::Required:
                stack.missingRequired.push_back(item.identity);
                complete = false;
                break;
            case model::StackItemKind::Addon:
                stack.invalidAddons.Insert(&model::NullPackage(), item.identity);
                break;
            case model::StackItemKind::AddonDep:
                break;
        }
    }

    stack.required = required;
    if (!complete) return true;  // offered; verification reports the missing items
    const bool offered = EvaluateComplete(catalogue, stack, listed, addons, addonDeps);
    if (!offered && tracer != nullptr)
        tracer->StackNotOffered(stack, resolve::StackRejection::GroupMissing);
    return offered;
}

// Evaluates one stack for the listed configuration and records which one it was for;
// true when it is offered.
bool EvaluateStack(const catalogue::Catalogue& catalogue, SoftwareStack& stack,
                   const Configuration& listed) {
    stack.evaluatedFor = nullptr;
    const bool offered = FindOut(catalogue, stack, listed);
    stack.evaluatedFor = &listed;
    return offered;
}

}  // namespace

void EnsureFindingsFor(const catalogue::Catalogue& catalogue, SoftwareStack& stack,
                       const Configuration& configuration) {
    if (stack.evaluatedFor != &configuration) (void)EvaluateStack(catalogue, stack, configuration);
}

bool OsMatches(const model::Identity& os, const std::vector<model::Identity>& entries) {
    if (os.name.empty() && os.version.components().empty()) return true;
    if (entries.empty()) return true;
    return std::any_of(entries.begin(), entries.end(), [&os](const model::Identity& entry) {
        return model::EqualNoCase(entry.name, os.name) &&
               model::NotLower(os.version, entry.version);
    });
}

bool StackMatchesTarget(const SoftwareStack& stack, const Configuration& configuration) {
    return !StackMismatch(stack, configuration).has_value();
}

std::optional<resolve::StackRejection> StackMismatch(const SoftwareStack& stack,
                                                     const Configuration& configuration) {
    if (!stack.osEntries.empty() && !OsMatches(configuration.Os(), stack.osEntries)) {
        // Told apart for the explanation only: an entry naming the OS means the version
        // was too low.
        const bool named = std::any_of(
            stack.osEntries.begin(), stack.osEntries.end(), [&](const model::Identity& entry) {
                return model::EqualNoCase(entry.name, configuration.Os().name);
            });
        return named ? resolve::StackRejection::OsVersion : resolve::StackRejection::OsName;
    }
    if (stack.processors.empty() && stack.deviceClasses.empty()) return std::nullopt;
    if (configuration.Processor().empty() && configuration.DeviceGroup().empty())
        return std::nullopt;
    const std::string processor = model::ToUpperAscii(configuration.Processor());
    if (!processor.empty() && EqualsOneOf(processor, stack.processors)) return std::nullopt;
    const std::string deviceGroup = model::ToUpperAscii(configuration.DeviceGroup());
    if (!deviceGroup.empty() && EqualsOneOf(deviceGroup, stack.deviceClasses)) return std::nullopt;
    return resolve::StackRejection::Hardware;
}

void ComputeStackListing(catalogue::Catalogue& catalogue, Configuration& configuration) {
    if (!configuration.ListedStacks().empty()) return;
    // Collected apart and stored at the end, so that a listing cut short (memory
    // exhausted) leaves the list empty and runs again at the next call.
    std::vector<SoftwareStack*> offered;
    for (SoftwareStack& stack : catalogue.stacks) {
        if (EvaluateStack(catalogue, stack, configuration)) offered.push_back(&stack);
    }
    configuration.SetListedStacks(std::move(offered));
}

}  // namespace rtplan::stacks
