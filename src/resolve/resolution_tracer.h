// SPDX-License-Identifier: Apache-2.0
// The tracing hook of the planner: an observer that candidate selection, the dependency
// closure, install and removal planning, the removal check and the stack listing tell each
// decision they take, so that explanations are built from the planner's own decisions.
#ifndef RTPLAN_RESOLVE_RESOLUTION_TRACER_H
#define RTPLAN_RESOLVE_RESOLUTION_TRACER_H

#include <vector>

#include "model/component.h"
#include "model/dependency.h"
#include "model/identity.h"
#include "model/package.h"
#include "model/software_stack.h"
#include "model/stack_item.h"

namespace rtplan::resolve {

// The candidate test a catalogue package of the dependency's name failed.
enum class CandidateTest {
    OsName,            // none of its OS entries names the target's OS
    Hardware,          // neither the target's processor nor its device group fits
    OldestCompatible,  // its OLDESTCOMPATIBLEVERSION differs from the required one
    Dependency,        // the dependency's own test rejects it (version outside the bound)
    OsVersion,         // no OS entry of it is met by the target's OS version
};

// What the closure made of the installed component of a dependency's name.
enum class InstalledVerdict {
    Absent,         // none installed
    Rejected,       // the dependency rejects it
    ResolvedAgain,  // a reinstall resolves Hidden and System needs anew
    WouldBreak,     // its own links would not hold against the request
    MayStay,        // it may stay (candidates must be newer)
};

// Why the closure passed a candidate over without trying it.
enum class PassOver {
    NotNewerThanInstalled,  // the installed component may stay and this one is not newer
    Visible,                // a Visible package is never brought along
};

// The request check of the install routine that refused a requested package.
enum class RequestCheck {
    Duplicate,  // two requested packages of one name (ignoring case)
    Hardware,   // it does not fit the target's processor and device group
    OsName,     // it does not name the target's OS
};

// Why the stack listing did not offer a stack.
enum class StackRejection {
    Unusable,      // NullGuid name, no title or no items
    OsName,        // its OS entries do not name the target's OS
    OsVersion,     // the target's OS version is lower than its OS entries need
    Hardware,      // neither the target's processor nor its device group is listed
    GroupMissing,  // its group package is not among its required packages
};

// Every hook has an empty default, so a tracer overrides only what it needs. The hooks see
// the planner's objects while it works; a tracer copies what it keeps.
class ResolutionTracer {
public:
    virtual ~ResolutionTracer() = default;

    // ---- candidate selection ---------------------------------------------------------
    // A catalogue package of the dependency's name that is no candidate, with the test
    // it failed (the tests run in the order of CandidateTest).
    virtual void CandidateRejected(const model::BaseDependency& /*dependency*/,
                                   const model::Package& /*package*/, CandidateTest /*failed*/) {}

    // ---- dependency closure ----------------------------------------------------------
    // A resolution of requests begins (a second pass after the upgrade retry too).
    virtual void RequestStarted(const std::vector<const model::Package*>& /*requests*/,
                                bool /*secondPass*/) {}
    // The planner begins resolving package: a request, or a candidate just tried.
    virtual void PackageEntered(const model::Package& /*package*/) {}
    // Replacing `replaced` by package would break the Visible `broken` through `dependent`.
    virtual void ReplacementBlocked(const model::Package& /*package*/,
                                    const model::Component& /*replaced*/,
                                    const model::Component& /*broken*/,
                                    const model::BaseDependency& /*needed*/) {}
    // The resolution of package ends; ok tells whether it can be installed.
    virtual void PackageLeft(const model::Package& /*package*/, bool /*ok*/) {}
    // A dependency of the package being resolved is looked at.
    virtual void DependencyStarted(const model::Package& /*package*/,
                                   const model::BaseDependency& /*dependency*/) {}
    // It is settled by a package of its name already requested or brought along
    // (onPath: a package being resolved above); accepted tells whether that one fits.
    virtual void DependencyPresent(const model::BaseDependency& /*dependency*/,
                                   const model::Package& /*present*/, bool /*onPath*/,
                                   bool /*accepted*/) {}
    // What the planner made of the installed component of the dependency's name.
    virtual void InstalledConsidered(const model::BaseDependency& /*dependency*/,
                                     const model::Component* /*installed*/,
                                     InstalledVerdict /*verdict*/) {}
    // The candidates found for the dependency, best first.
    virtual void CandidatesFound(const model::BaseDependency& /*dependency*/,
                                 const std::vector<const model::Package*>& /*candidates*/) {}
    virtual void CandidatePassedOver(const model::Package& /*candidate*/, PassOver /*why*/) {}
    // A candidate is tried: PackageEntered and PackageLeft of it follow.
    virtual void CandidateTried(const model::Package& /*candidate*/) {}
    // The dependency is settled: met (by the candidate taken, or by the installed component
    // when taken is null) or not.
    virtual void DependencySettled(const model::BaseDependency& /*dependency*/, bool /*met*/,
                                   const model::Package* /*taken*/) {}
    // The upgrade retry adds proposal to the request for the chain element.
    virtual void UpgradeProposed(const model::Component& /*element*/,
                                 const model::Package& /*proposal*/) {}
    // The OS check: package raises the OS version the request needs to entry's.
    virtual void OsRequirementRaised(const model::Package& /*package*/,
                                     const model::Identity& /*entry*/) {}

    // ---- install and removal planning, removal check -----------------------------------
    // The install routine refused package (other: the duplicate it clashes with).
    virtual void RequestCheckFailed(const model::Package& /*package*/,
                                    const model::Package* /*other*/, RequestCheck /*check*/) {}
    // A Hidden component goes because `from`, which was removed, was the last that needed it.
    virtual void RemovalCascaded(const model::Component& /*component*/,
                                 const model::Component& /*from*/) {}
    // The removal of requested is blocked by its installed dependent blocker.
    virtual void RemovalBlocked(const model::Component& /*requested*/,
                                const model::Component& /*blocker*/) {}

    // ---- stack listing ---------------------------------------------------------------
    virtual void StackNotOffered(const model::SoftwareStack& /*stack*/, StackRejection /*why*/) {}
    // No package of the catalogue fits the stack item.
    virtual void StackItemWithoutPackage(const model::SoftwareStack& /*stack*/,
                                         const model::StackItem& /*item*/) {}
};

namespace detail {
extern ResolutionTracer* attachedTracer;
}

// The tracer attached, or null (the usual case: then a hook costs one branch).
inline ResolutionTracer* Tracer() { return detail::attachedTracer; }

// Attaches a tracer for the lifetime of this object and restores the previous one after.
// Like the rest of the library, not for use from two threads at once.
class ScopedTracer {
public:
    explicit ScopedTracer(ResolutionTracer* tracer) : previous_(detail::attachedTracer) {
        detail::attachedTracer = tracer;
    }
    ~ScopedTracer() { detail::attachedTracer = previous_; }
    ScopedTracer(const ScopedTracer&) = delete;
    ScopedTracer& operator=(const ScopedTracer&) = delete;

private:
    ResolutionTracer* previous_;
};

}  // namespace rtplan::resolve

#endif  // RTPLAN_RESOLVE_RESOLUTION_TRACER_H
