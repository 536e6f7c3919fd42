// SPDX-License-Identifier: Apache-2.0
// Dependencies: one object per DEPENDENCY element, deciding whether a component
// or package is acceptable (IsSatisfiedBy) and copying itself (Clone).
#ifndef RTPLAN_MODEL_DEPENDENCY_H
#define RTPLAN_MODEL_DEPENDENCY_H

#include <memory>
#include <string>

#include "model/identity.h"
#include "model/version.h"

namespace rtplan::model {

struct ComponentBase;

// Abstract base. Owned by the Package or DependencyLink that holds it and
// deleted through a BaseDependency pointer. Names are compared ignoring case;
// a component's oldest compatible version counts as absent when its text is empty.
struct BaseDependency {
    explicit BaseDependency(Identity required);
    virtual ~BaseDependency();

    // Whether component (a Package or a Component) is acceptable for this dependency.
    virtual bool IsSatisfiedBy(const ComponentBase& component) const = 0;
    // A new object of the same dynamic class with a copy of identity; the caller owns it.
    virtual std::unique_ptr<BaseDependency> Clone() const = 0;

    const std::string& name() const { return identity.name; }
    const Version& version() const { return identity.version; }
    const std::string& title() const { return identity.title; }

    // What the dependency names: NAME, VERSION and TITLE of the nested SOFTPKG.
    Identity identity;

protected:
    // Copying is for Clone only (a copy through the base would slice).
    BaseDependency(const BaseDependency&) = default;
    BaseDependency& operator=(const BaseDependency&) = default;
};

// No TYPE (or an unknown one): the version or the compatibility must reach the
// required version, and the required version must not be older than the
// component's oldest compatible version.
struct LooseDependency : BaseDependency {
    explicit LooseDependency(Identity required);
    bool IsSatisfiedBy(const ComponentBase& component) const override;
    std::unique_ptr<BaseDependency> Clone() const override;
};

// TYPE "STRICT": exactly the required version, or a component whose
// compatibility equals it and whose oldest compatible version does not exceed it.
struct StrictDependency : BaseDependency {
    explicit StrictDependency(Identity required);
    bool IsSatisfiedBy(const ComponentBase& component) const override;
    std::unique_ptr<BaseDependency> Clone() const override;
};

// TYPE "EXACT": the name and exactly the required version. Derives from
// StrictDependency, so a writer must test for this class first.
struct ExactVersionDependency : StrictDependency {
    explicit ExactVersionDependency(Identity required);
    bool IsSatisfiedBy(const ComponentBase& component) const override;
    std::unique_ptr<BaseDependency> Clone() const override;
};

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_DEPENDENCY_H
