// SPDX-License-Identifier: Apache-2.0
// Component: a package as installed on a target, owned by a configuration,
// with its resolved dependency links, its dependents and its file records.
#ifndef RTPLAN_MODEL_COMPONENT_H
#define RTPLAN_MODEL_COMPONENT_H

#include <cstdint>
#include <memory>
#include <vector>

#include "model/component_base.h"
#include "model/dependency.h"
#include "model/handle_registry.h"
#include "model/identity.h"

namespace rtplan::model {

struct FileRecord;
struct Component;
struct Package;

// One dependency of an installed component and the component that satisfies it.
struct DependencyLink {
    std::unique_ptr<BaseDependency> dependency;  // owned copy
    Component* satisfiedBy = nullptr;            // not owned; null until resolved
};

// An installed component. Not copyable: to copy the description of a component
// use Component(static_cast<const ComponentBase&>(c)) and rebuild the links.
// The C handle of a component is its ComponentBase address (single,
// non-virtual inheritance: the same address as the Component).
struct Component : ComponentBase {
    // Copies the ComponentBase fields (the inline merged INI data included) and
    // clones each dependency into a link. The INI files that the package's
    // file-naming MERGEINI entries name are not read here:
    // formats::ComponentWithIniFiles builds the component with them.
    explicit Component(const Package& package);
    // A bare component: name, a version from identity's version text, empty
    // title, Visible, hideVersion 0, all lists empty.
    explicit Component(const Identity& identity);
    // Copies every ComponentBase field of base; links, dependents and
    // fileRecords start empty.
    explicit Component(const ComponentBase& base);
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    ~Component() override;

    std::vector<DependencyLink> links;   // one per package dependency, same order
    std::vector<Component*> dependents;  // not owned: installed components whose links resolve here
    std::vector<model::FileRecord*> fileRecords;  // not owned: the configuration's file table

    HandleTag handleTag{HandleKind::Component, static_cast<const ComponentBase*>(this)};
    // Different for every component the process makes, so that one found at the
    // address of a component that is gone is not taken for it.
    const std::uint64_t serial = NextSerial();

private:
    static std::uint64_t NextSerial();
};

// Installed components of one configuration, borrowed.
using ComponentList = std::vector<Component*>;

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_COMPONENT_H
