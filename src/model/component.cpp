// SPDX-License-Identifier: Apache-2.0
// Installed components: built from a package (its dependency links), from a bare
// identity, or from a base.
#include "model/component.h"

#include "model/package.h"

namespace rtplan::model {

Component::Component(const Package& package) : ComponentBase(package) {
    links.reserve(package.dependencies.size());
    for (const std::unique_ptr<BaseDependency>& dependency : package.dependencies) {
        if (dependency) {
            links.push_back(DependencyLink{dependency->Clone(), nullptr});
        }
    }
}

Component::Component(const Identity& identity)
    : ComponentBase(identity.name, identity.version.text(), Visibility::Visible, 0) {}

Component::Component(const ComponentBase& base) : ComponentBase(base) {}

Component::~Component() = default;

std::uint64_t Component::NextSerial() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace rtplan::model
