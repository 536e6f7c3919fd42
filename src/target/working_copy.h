// SPDX-License-Identifier: Apache-2.0
// A change planned aside: a complete copy of a configuration that planning and output work on,
// and the commit that then makes the copy's state the configuration's own in steps that cannot
// fail, so that a change cut short (memory exhausted) leaves the configuration as it was.
#ifndef RTPLAN_TARGET_WORKING_COPY_H
#define RTPLAN_TARGET_WORKING_COPY_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "model/component.h"
#include "model/conflict_set.h"
#include "model/section.h"
#include "model/software_stack.h"
#include "target/configuration.h"

namespace rtplan::target {

// The copy holds new components equal to the configuration's (their links, dependents and
// file records mapped onto its own components and file table), a copy of the current stack,
// the sections, the INI documents, the queued actions and the target. After Commit the
// configuration's components that the copy still holds are the same objects as before (their
// handles stay valid) with the copy's links; the components the copy made are moved over; the
// configuration's components the copy no longer holds die with the working copy.
class WorkingCopy {
public:
    // May throw std::bad_alloc; the configuration is not changed.
    explicit WorkingCopy(Configuration& original);
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;
    ~WorkingCopy();

    Configuration& Copy() { return *copy_; }

    // The copy's components for components of the configuration, in order; one the
    // configuration does not hold is passed on as it is.
    model::ComponentList CopiesOf(const model::ComponentList& originals) const;

    // Replaces in conflicts each component of the copy that came from the configuration
    // by the configuration's own, and drops pairs whose subject is gone.
    void NameOriginals(model::ConflictSet& conflicts) const;

    // Reserves what Commit needs. May throw; changes nothing. The copy's installed
    // components must not change between this and Commit.
    void PrepareCommit();
    // Makes the copy's state the configuration's own. Cannot fail; PrepareCommit first.
    void Commit() noexcept;

private:
    // A component of the copy made from one of the configuration's, known by its
    // serial so that another component at its address later is not taken for it.
    struct Origin {
        std::uint64_t serial;
        model::Component* original;
    };

    model::Component* OriginalOf(model::Component* component) const;

    Configuration& original_;
    std::unique_ptr<Configuration> copy_;
    std::unordered_map<const model::Component*, Origin> origins_;            // copy -> original
    std::unordered_map<const model::Component*, model::Component*> copies_;  // original -> copy
    const model::Section* copiedSections_ = nullptr;     // the copy's sections before planning
    const model::SoftwareStack* copiedStack_ = nullptr;  // and its current stack
    std::unordered_map<const model::Component*, std::size_t> originalAt_;
    Configuration::ComponentTable committed_;  // reserved by PrepareCommit
    Configuration::ComponentTable dropped_;    // the configuration's components that go
};

}  // namespace rtplan::target

#endif  // RTPLAN_TARGET_WORKING_COPY_H
