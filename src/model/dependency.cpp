// SPDX-License-Identifier: Apache-2.0
// The three dependency tests (loose, strict, exact version) and their clones.
#include "model/dependency.h"

#include <utility>

#include "model/compare_no_case.h"
#include "model/component_base.h"

namespace rtplan::model {

namespace {

// The required version is not older than the oldest version c is still
// compatible with; a component without an oldest compatible version (empty
// text) accepts any.
bool WithinOldestCompatible(const Version& required, const ComponentBase& c) {
    return c.oldestCompatibleVersion.text().empty() ||
           NotLower(required, c.oldestCompatibleVersion);
}

}  // namespace

BaseDependency::BaseDependency(Identity required) : identity(std::move(required)) {}

BaseDependency::~BaseDependency() = default;

LooseDependency::LooseDependency(Identity required) : BaseDependency(std::move(required)) {}

bool LooseDependency::IsSatisfiedBy(const ComponentBase& c) const {
    if (!EqualNoCase(identity.name, c.identity.name)) {
        return false;
    }
    // At least one of the version and the compatibility must reach the required version.
    if (Lower(c.identity.version, identity.version) && Lower(c.compatibility, identity.version)) {
        return false;
    }
    return WithinOldestCompatible(identity.version, c);
}

std::unique_ptr<BaseDependency> LooseDependency::Clone() const {
    return std::make_unique<LooseDependency>(*this);
}

StrictDependency::StrictDependency(Identity required) : BaseDependency(std::move(required)) {}

bool StrictDependency::IsSatisfiedBy(const ComponentBase& c) const {
    if (!EqualNoCase(identity.name, c.identity.name)) {
        return false;
    }
    // The exact version is accepted before the oldest compatible version is looked at.
    if (Equal(identity.version, c.identity.version)) {
        return true;
    }
    return Equal(identity.version, c.compatibility) && WithinOldestCompatible(identity.version, c);
}

std::unique_ptr<BaseDependency> StrictDependency::Clone() const {
    return std::make_unique<StrictDependency>(*this);
}

ExactVersionDependency::ExactVersionDependency(Identity required)
    : StrictDependency(std::move(required)) {}

bool ExactVersionDependency::IsSatisfiedBy(const ComponentBase& c) const {
    return EqualNoCase(identity.name, c.identity.name) &&
           Equal(identity.version, c.identity.version);
}

std::unique_ptr<BaseDependency> ExactVersionDependency::Clone() const {
    return std::make_unique<ExactVersionDependency>(*this);
}

}  // namespace rtplan::model
