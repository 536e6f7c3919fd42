// SPDX-License-Identifier: Apache-2.0
// Request validation: the three paths of ValidateRequest, the working copy a
// change is tried on, and the translation of its conflicts to the caller's items.
#include "resolve/request_validation.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/compare_no_case.h"
#include "model/dependency.h"
#include "resolve/candidate_selection.h"
#include "resolve/install_planning.h"
#include "target/configuration.h"

namespace rtplan::resolve {

using model::Component;
using model::ConflictSet;
using model::ResultCode;
using target::Configuration;

// Copies source in two passes: first each component, then the links and dependents between them,
// which must point at the copies and not back into source. A requested component that source does
// not own gives InvalidArguments; copy is complete by then, while mapped holds only the requests
// before it.
ResultCode CopyConfiguration(const Configuration& source, Configuration& copy,
                             const ComponentList& uninstall, ComponentList& mapped) {
    copy.TakeTargetOf(source);

    std::unordered_map<const Component*, Component*> copies;
    for (const std::unique_ptr<Component>& original : source.Installed()) {
        // Only the ComponentBase part is handed over here; links and dependents follow in the
        // second pass.
        Component* made = copy.AddComponent(
            std::make_unique<Component>(static_cast<const model::ComponentBase&>(*original)));
        copies[original.get()] = made;
    }
    // Null in gives null out, since no key is null; an unresolved link therefore stays unresolved
    // in the copy.
    auto copyOf = [&copies](const Component* original) -> Component* {
        auto found = copies.find(original);
        return found == copies.end() ? nullptr : found->second;
    };
    // Needs every copy to exist already, because a link may point to a component that comes later
    // in the list.
    for (const std::unique_ptr<Component>& original : source.Installed()) {
        Component* made = copyOf(original.get());
        for (const model::DependencyLink& link : original->links) {
            made->links.push_back(
                model::DependencyLink{link.dependency->Clone(), copyOf(link.satisfiedBy)});
        }
        for (const Component* dependent : original->dependents) {
            Component* dependentCopy = copyOf(dependent);
            // Unlike a link, which is kept with a null target, a dependent without a copy is left
            // out, so walks over dependents meet no null pointer.
            if (dependentCopy != nullptr) made->dependents.push_back(dependentCopy);
        }
    }

    mapped.clear();
    for (const Component* requested : uninstall) {
        Component* made = copyOf(requested);
        if (made == nullptr) return ResultCode::InvalidArguments;
        mapped.push_back(made);
    }
    return ResultCode::Success;
}

namespace {

const model::Version& VersionZero() {
    static const model::Version zero("0");
    return zero;
}

// Plays the change through on a working copy: removes what can go, installs, then tries the
// blocked removals again, since the install may have changed what depends on them. Conflicts found
// there name components that die with the copy, so each is translated to an installed component or
// catalogue package before it is reported. Both conflict sets are added to, not cleared.
ResultCode ValidateChange(const catalogue::Catalogue& catalogue, const Configuration& configuration,
                          const ComponentList& uninstall, const PackageList& install,
                          ConflictSet& uninstallConflicts, ConflictSet& installConflicts) {
    Configuration working(configuration.Processor(), configuration.Os().name,
                          configuration.Os().version.text());
    ComponentList mapped;
    ResultCode copied = CopyConfiguration(configuration, working, uninstall, mapped);
    if (copied != ResultCode::Success) return copied;

    ComponentList removable;
    ComponentList blocked;
    // Takes mapped, not uninstall, because exclusion compares pointers. Example: A and B are to
    // go, B depends on A, and a Visible C outside the request depends on B. B is blocked first,
    // then A, as B no longer counts as leaving; removable ends empty and blocked is B, A.
    SplitRemovable(working, mapped, removable, blocked);
    // The names are taken before anything is removed: they are all that is
    // kept of the blocked components, which are looked up again after the
    // install (a pointer could outlive its component by then).
    std::vector<std::string> blockedNames;
    for (const Component* component : blocked) blockedNames.push_back(component->identity.name);
    ConflictSet scratch;
    (void)UninstallComponents(catalogue, working, removable, scratch);

    ConflictSet installFound;
    ResultCode installed = InstallPackages(catalogue, working, install, installFound);
    // A failed install ends the check here, so the blocked removals are not tried again.
    if (installed != ResultCode::Success) {
        for (const model::ConflictEntry& entry : installFound) {
            const model::Identity& subject = entry.item->identity;
            const Component* mine = configuration.FindInstalled(subject.name);
            // The caller's own component is reported only when its name is also among the
            // requested packages; otherwise a catalogue candidate built from the subject's name
            // and version is preferred.
            if (mine != nullptr && FindPackageByName(install, subject.name) != nullptr) {
                installConflicts.Insert(mine, entry.identity);
                continue;
            }
            model::StrictDependency sameVersion(
                model::Identity{subject.name, subject.version, std::string()});
            CandidateList candidates =
                FindCandidates(catalogue, configuration, sameVersion, VersionZero());
            if (!candidates.empty()) {
                installConflicts.Insert(candidates.front(), entry.identity);
            } else if (mine != nullptr) {
                // Last resort when the catalogue has no candidate; a subject that is not installed
                // either is dropped.
                installConflicts.Insert(mine, entry.identity);
            }
        }
        return installed;
    }

    ComponentList stillBlocked;
    for (const std::string& name : blockedNames) {
        Component* found = working.FindInstalled(name);
        // A blocked component whose name is gone after the install needs no further removal.
        if (found != nullptr) stillBlocked.push_back(found);
    }
    ConflictSet blockers;
    ResultCode removed = UninstallComponents(catalogue, working, stillBlocked, blockers);
    for (const model::ConflictEntry& entry : blockers) {
        const model::Package* requested = FindPackageByName(install, entry.identity.name);
        // The name to be removed is also being installed, so the conflict belongs to the requested
        // package.
        if (requested != nullptr) {
            installConflicts.Insert(requested, entry.identity);
            continue;
        }
        const Component* mine = configuration.FindInstalled(entry.identity.name);
        const model::Package* blocker = FindPackageByName(install, entry.item->identity.name);
        // A pair that fails this test is reported in neither set, yet the code returned below
        // still carries the outcome of the removal.
        if (mine != nullptr && blocker != nullptr) {
            uninstallConflicts.Insert(blocker, mine->identity);
        }
    }
    return removed;
}

}  // namespace

// Only a request that both removes and installs needs the working copy. With both lists empty the
// first path is taken and gives Success.
ResultCode ValidateRequest(const catalogue::Catalogue& catalogue,
                           const Configuration& configuration, const ComponentList& uninstall,
                           const PackageList& install, ConflictSet& uninstallConflicts,
                           ConflictSet& installConflicts) {
    if (install.empty()) {
        return ValidateUninstall(configuration, uninstall, uninstallConflicts)
                   ? ResultCode::Success
                   : ResultCode::HasDependents;
    }
    if (uninstall.empty()) {
        const bool reinstall = IsReinstall(configuration, install);
        // Resolution works on its own list, so the caller's stays as it was.
        PackageList requests = install;
        return ResolveInstallRequest(catalogue, configuration, requests, configuration, reinstall,
                                     installConflicts);
    }
    return ValidateChange(catalogue, configuration, uninstall, install, uninstallConflicts,
                          installConflicts);
}

}  // namespace rtplan::resolve
