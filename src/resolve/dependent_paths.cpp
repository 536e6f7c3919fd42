// SPDX-License-Identifier: Apache-2.0
// Chains of installed dependents: the full listing and the upgrade walk over
// them, both with explicit stacks so that long dependency chains are safe.
#include "resolve/dependent_paths.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>

namespace rtplan::resolve {

using model::Component;

std::vector<ComponentChain> FindDependentPaths(const target::Configuration&, const Component& top,
                                               const Component& bottom, ComponentChain chain) {
    std::vector<ComponentChain> chains;
    // The chain grows at its front; held reversed, it grows at the back.
    std::vector<const Component*> reversed(chain.rbegin(), chain.rend());
    std::unordered_map<const Component*, int> inChain;
    for (const Component* member : reversed) ++inChain[member];

    struct Frame {
        const Component* component;
        std::size_t nextDependent;
    };
    std::vector<Frame> frames;

    // Puts component in front of the chain; true when it continues upwards,
    // false when it is top (the chain is complete and recorded).
    auto enter = [&](const Component* component) {
        reversed.push_back(component);
        ++inChain[component];
        if (component == &top) {
            chains.emplace_back(reversed.rbegin(), reversed.rend());
            return false;
        }
        frames.push_back(Frame{component, 0});
        return true;
    };
    auto leave = [&] {
        --inChain[reversed.back()];
        reversed.pop_back();
    };

    if (!enter(&bottom)) leave();
    while (!frames.empty()) {
        const Component* current = frames.back().component;
        std::size_t index = frames.back().nextDependent;
        if (index < current->dependents.size()) {
            ++frames.back().nextDependent;
            const Component* dependent = current->dependents[index];
            if (inChain[dependent] > 0) continue;
            if (!enter(dependent)) leave();
        } else {
            frames.pop_back();
            leave();
        }
    }
    return chains;
}

void DependentPathWalk::Walk(const Component& top, const Component& bottom) {
    // The components reachable from bottom through dependents, and of those the
    // ones from which top is reachable: a dependent outside that set lies on no
    // chain, and the plain listing would find nothing through it.
    std::unordered_set<const Component*> region{&bottom};
    std::vector<const Component*> queue{&bottom};
    for (std::size_t i = 0; i < queue.size(); ++i) {
        for (const Component* dependent : queue[i]->dependents) {
            if (region.insert(dependent).second) queue.push_back(dependent);
        }
    }
    if (region.count(&top) == 0) return;
    std::unordered_map<const Component*, std::vector<const Component*>> below;
    for (const Component* component : queue) {
        for (const Component* dependent : component->dependents) {
            below[dependent].push_back(component);
        }
    }
    std::unordered_set<const Component*> reachesTop{&top};
    std::vector<const Component*> upQueue{&top};
    for (std::size_t i = 0; i < upQueue.size(); ++i) {
        for (const Component* component : below[upQueue[i]]) {
            if (reachesTop.insert(component).second) upQueue.push_back(component);
        }
    }

    // Whether every step of every chain from top down to start was visited
    // (steps between components that reach top, above start, never past top).
    // The answer can only turn from false to true, so true is remembered.
    std::unordered_set<const Component*> knownVisitedAbove;
    auto allVisitedAbove = [&](const Component* start) {
        if (knownVisitedAbove.count(start) != 0) return true;
        std::unordered_set<const Component*> seen{start};
        std::vector<const Component*> pending{start};
        while (!pending.empty()) {
            const Component* element = pending.back();
            pending.pop_back();
            if (element == &top) continue;
            for (const Component* dependent : element->dependents) {
                if (reachesTop.count(dependent) == 0) continue;
                if (!Visited(dependent, element)) return false;
                if (seen.insert(dependent).second) pending.push_back(dependent);
            }
        }
        knownVisitedAbove.insert(start);
        return true;
    };

    // The current chain, bottom first. stepOpen[j] tells whether the step
    // (nodes[j + 1], nodes[j]) is still unvisited; openSteps counts them.
    std::vector<const Component*> nodes;
    std::vector<char> stepOpen;
    std::size_t openSteps = 0;
    std::unordered_set<const Component*> inChain;
    std::vector<std::size_t> nextDependent;

    auto visit = [&](const Component* previous, const Component* element) {
        visited_.insert(StepKey{previous, element});
        return step_(previous, *element);
    };
    // The walk of one complete chain, top first; unvisited steps only.
    auto walkChain = [&] {
        if (!Visited(nullptr, &top) && visit(nullptr, &top)) return;
        for (std::size_t j = nodes.size() - 1; j-- > 0;) {
            if (!stepOpen[j]) continue;
            stepOpen[j] = 0;
            --openSteps;
            if (visit(nodes[j + 1], nodes[j])) return;
        }
    };
    auto push = [&](const Component* component) {
        if (!nodes.empty()) {
            bool open = !Visited(component, nodes.back());
            stepOpen.push_back(open ? 1 : 0);
            if (open) ++openSteps;
        }
        nodes.push_back(component);
        inChain.insert(component);
        nextDependent.push_back(0);
    };
    auto pop = [&] {
        inChain.erase(nodes.back());
        nodes.pop_back();
        nextDependent.pop_back();
        if (!stepOpen.empty()) {
            if (stepOpen.back()) --openSteps;
            stepOpen.pop_back();
        }
    };

    push(&bottom);
    if (&bottom == &top) {
        walkChain();
        return;
    }
    while (!nodes.empty()) {
        const Component* current = nodes.back();
        std::size_t index = nextDependent.back();
        if (index >= current->dependents.size()) {
            pop();
            continue;
        }
        ++nextDependent.back();
        const Component* dependent = current->dependents[index];
        if (reachesTop.count(dependent) == 0 || inChain.count(dependent) != 0) continue;
        // Every chain through this dependent would only meet visited steps.
        if (openSteps == 0 && Visited(nullptr, &top) && Visited(dependent, current) &&
            allVisitedAbove(dependent)) {
            continue;
        }
        push(dependent);
        if (dependent == &top) {
            walkChain();
            pop();
        }
    }
}

}  // namespace rtplan::resolve
