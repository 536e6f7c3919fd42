// SPDX-License-Identifier: Apache-2.0
// Chains of installed dependents between two components: the full listing, and
// the walk over those chains that the upgrade retry of an install request makes.
#ifndef RTPLAN_RESOLVE_DEPENDENT_PATHS_H
#define RTPLAN_RESOLVE_DEPENDENT_PATHS_H

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "model/component.h"

namespace rtplan::target {
class Configuration;
}

namespace rtplan::resolve {

// A chain of installed components, each a dependent of the next one.
using ComponentChain = std::vector<const model::Component*>;

// Every chain from top down to bottom: chain starts holding the components
// already below (normally empty); bottom is put in front of it; when bottom is
// top that is the one chain, otherwise each dependent of bottom not already in
// the chain continues it, in dependents order. Each chain returned starts with
// top and ends with the component the listing started from.
//
// Worst case: the number of chains is the number of simple paths, which grows
// exponentially on a lattice of shared dependents (k layers of two components
// that each depend on both components of the layer below give 2^k chains), and
// the listing builds them all. It runs without recursion (an explicit stack),
// so depth does not matter; only its output size does. The install request's
// upgrade retry does not call it; it uses DependentPathWalk, which gives the
// same result without listing the chains.
std::vector<ComponentChain> FindDependentPaths(const target::Configuration& configuration,
                                               const model::Component& top,
                                               const model::Component& bottom,
                                               ComponentChain chain = {});

// The upgrade retry's walk over the chains of FindDependentPaths(top, bottom):
// for each chain, in listing order, the steps are visited from top towards
// bottom, the first step being (no previous element, top) and each further one
// (previous element, element); at each step `step` is called, and a true
// result (it appended an upgrade to the request) ends that chain.
//
// A step is decided entirely by its two components and by the request list,
// which only grows; so once a step has been visited, visiting it again gives
// false and changes nothing (its first candidate is absent, or a package of its
// name is in the request now). The walk therefore visits each step at most once
// per object, over any number of Walk calls, and does not enumerate chains all
// of whose steps were visited already: before entering a dependent it checks
// whether every step of every chain through it was visited, and passes it over
// if so. The calls of `step` that return true, and their order, are exactly
// those of the plain walk over every chain of FindDependentPaths.
//
// Cost: `step` is called at most once per (dependent, component) pair plus once
// per top; the chains followed are at most that many, each walked once, and the
// check of a dependent reads the dependents of the components above it.
class DependentPathWalk {
public:
    // previous is null for the first step of a chain. Returns true when the step
    // appended an upgrade (which ends the chain).
    using Step =
        std::function<bool(const model::Component* previous, const model::Component& element)>;

    explicit DependentPathWalk(Step step) : step_(std::move(step)) {}

    void Walk(const model::Component& top, const model::Component& bottom);

private:
    using StepKey = std::pair<const model::Component*, const model::Component*>;

    bool Visited(const model::Component* previous, const model::Component* element) const {
        return visited_.count(StepKey{previous, element}) != 0;
    }

    Step step_;
    std::set<StepKey> visited_;
};

}  // namespace rtplan::resolve

#endif  // RTPLAN_RESOLVE_DEPENDENT_PATHS_H
