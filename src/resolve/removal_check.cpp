// SPDX-License-Identifier: Apache-2.0
// Removal check: blocking dependents found with an explicit stack, the check of
// a whole removal request and its split into removable and blocked components.
#include "resolve/removal_check.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>

#include "resolve/resolution_tracer.h"
#include "target/configuration.h"

namespace rtplan::resolve {

using model::Component;
using model::ConflictSet;

namespace {

using ExcludedSet = std::unordered_set<const Component*>;

// The walk of FindBlockingDependents. Every pair added anywhere in the walk
// reaches the top-level set (a failing level hands all of its pairs up), and a
// level that adds nothing succeeds; so one set collects them in walk order and
// the walk is blocked exactly when it is not empty.
bool CollectBlockers(const Component& component, const ExcludedSet& excluded,
                     ConflictSet& blockers) {
    blockers.clear();
    std::unordered_set<const Component*> entered{&component};
    struct Level {
        const Component* component;
        std::size_t nextDependent;
    };
    std::vector<Level> levels{Level{&component, 0}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.nextDependent >= level.component->dependents.size()) {
            levels.pop_back();
            continue;
        }
        const Component* owner = level.component;
        const Component* dependent = owner->dependents[level.nextDependent++];
        if (excluded.count(dependent) != 0) continue;
        bool hiddenOrSystem = dependent->visibility == model::Visibility::Hidden ||
                              dependent->visibility == model::Visibility::System;
        if (hiddenOrSystem && !dependent->dependents.empty()) {
            if (entered.insert(dependent).second) levels.push_back(Level{dependent, 0});
            continue;
        }
        blockers.Insert(owner, dependent->identity);
        if (ResolutionTracer* tracer = Tracer()) tracer->RemovalBlocked(component, *dependent);
    }
    return blockers.empty();
}

}  // namespace

bool FindBlockingDependents(const target::Configuration&, const Component& component,
                            const ComponentList& excluded, ConflictSet& blockers) {
    ExcludedSet excludedSet(excluded.begin(), excluded.end());
    return CollectBlockers(component, excludedSet, blockers);
}

bool ValidateUninstall(const target::Configuration& configuration, const ComponentList& uninstall,
                       ConflictSet& conflicts) {
    conflicts.clear();
    bool ok = true;
    ExcludedSet excluded(uninstall.begin(), uninstall.end());
    for (const Component* component : uninstall) {
        ConflictSet blockers;
        if (CollectBlockers(*component, excluded, blockers)) continue;
        for (const model::ConflictEntry& blocker : blockers) {
            const Component* found = configuration.FindInstalled(blocker.identity.name);
            if (found != nullptr) conflicts.Insert(found, component->identity);
        }
        ok = false;
    }
    return ok;
}

void SplitRemovable(const target::Configuration&, const ComponentList& uninstall,
                    ComponentList& removable, ComponentList& blocked) {
    removable = uninstall;
    blocked.clear();
    bool moved = true;
    while (moved) {
        moved = false;
        ExcludedSet excluded(removable.begin(), removable.end());
        for (std::size_t i = 0; i < removable.size(); ++i) {
            ConflictSet blockers;
            if (CollectBlockers(*removable[i], excluded, blockers)) continue;
            blocked.push_back(removable[i]);
            removable.erase(removable.begin() + static_cast<std::ptrdiff_t>(i));
            moved = true;
            break;
        }
    }
}

}  // namespace rtplan::resolve
