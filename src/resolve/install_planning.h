// SPDX-License-Identifier: Apache-2.0
// Install and removal planning: carrying out an accepted request on a
// configuration in memory (components, links, file table, queued actions, INI
// data, sections). Nothing is written to disk here.
#ifndef RTPLAN_RESOLVE_INSTALL_PLANNING_H
#define RTPLAN_RESOLVE_INSTALL_PLANNING_H

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "model/component.h"
#include "model/conflict_set.h"
#include "model/package.h"
#include "model/result_code.h"
#include "resolve/dependency_closure.h"
#include "resolve/removal_check.h"

namespace rtplan::catalogue {
class Catalogue;
}

namespace rtplan::target {
class Configuration;
}

namespace rtplan::resolve {

// Two configurations take part in planning: `configuration`, whose installed
// components, file table, links and sections change, and `target`, which
// receives the queued actions (pendingActions), the OS identity a System
// package named like the OS brings, and the INI documents (iniFiles). The
// request routines pass the same object for both; the stack listing plans on a
// scratch configuration against a copy of the real target.
//
// Pointers into a configuration stay valid across planning except those to
// components that are removed (replaced, cascaded or requested) and to file
// records that lose their last owner; no component kept installed is left
// pointing at a destroyed one.

// The request routine for installs: refuses two requested packages whose names
// are equal ignoring case (DuplicateComponent, all pairs compared first), then
// the first package, in order, that does not match the configuration's
// processor and device group (WrongDevice) or its OS name (WrongOs), the
// hardware test first; these leave the configuration and conflicts untouched.
// Then PlanInstall(configuration, install, configuration, installConflicts).
model::ResultCode InstallPackages(const catalogue::Catalogue& catalogue,
                                  target::Configuration& configuration, const PackageList& install,
                                  model::ConflictSet& installConflicts);

// The request routine for removals: PlanUninstall(configuration, copy of
// uninstall, configuration, uninstallConflicts). Success or HasDependents.
model::ResultCode UninstallComponents(const catalogue::Catalogue& catalogue,
                                      target::Configuration& configuration,
                                      const ComponentList& uninstall,
                                      model::ConflictSet& uninstallConflicts);

// Installs requests with everything they bring along. Resolves them first
// (ResolveInstallRequest, reinstall = IsReinstall); when that fails, its
// conflicts are added to `conflicts` (which is not cleared) and its code is
// returned with nothing changed. Otherwise the working list is installed from
// its end (InstallSinglePackage), the replaced components are removed
// (RemoveComponents), the INI data of every new component is merged, in
// creation order, into a scratch list that is then merged into the target's
// INI documents, and the configuration's sections are recomputed from the
// catalogue's. Returns Success.
model::ResultCode PlanInstall(const catalogue::Catalogue& catalogue,
                              target::Configuration& configuration, const PackageList& requests,
                              target::Configuration& target, model::ConflictSet& conflicts);

// Every component one install call created, in creation order. The installed
// ones belong to the configuration; the System ones never enter `installed` and
// are held here until released. Releasing a System component first detaches
// it: links of other components that point at it become unresolved, and it is
// taken out of every dependents list, so nothing is left pointing at it.
class NewComponents {
public:
    explicit NewComponents(target::Configuration& configuration) : configuration_(configuration) {}
    NewComponents(const NewComponents&) = delete;
    NewComponents& operator=(const NewComponents&) = delete;
    ~NewComponents();  // releases the System components still held

    void AddInstalled(model::Component* component);
    void AddSystem(std::unique_ptr<model::Component> component);

    std::size_t size() const { return entries_.size(); }
    // Null once the entry's component was released or removed.
    model::Component* at(std::size_t index) const { return entries_[index].component; }
    bool IsSystem(std::size_t index) const { return entries_[index].owned != nullptr; }
    // The System components still held (they can be linked like installed ones).
    std::vector<model::Component*> HeldSystemComponents() const;

    // Detaches and destroys the System component of the entry (nothing for an
    // installed one).
    void Release(std::size_t index);
    // The component is about to be destroyed by a removal: drop it from the list.
    void Forget(const model::Component* component);

private:
    struct Entry {
        model::Component* component;
        std::unique_ptr<model::Component> owned;  // System components only
    };
    target::Configuration& configuration_;
    std::vector<Entry> entries_;
};

// Installs one package: a new Component from it joins `installed` (a System
// one does not; when a System package's name equals the target's OS name,
// ignoring case, the target's os becomes the package's identity), the
// dependents of the installed component of the same name ("old") are linked to
// the new one, each dependency is linked to the package of that name still
// waiting in `remaining` (taken out and installed first, so its comment and
// sends come first) or else to the installed component of that name; then the
// comment "Installing\t" + title (when the title is not empty) and, for each
// CODEBASE entry, the file is recorded (RecordFile) and, when it is to be sent,
// a send from the package's host path (folder + "/" + FILENAME with "\" taken
// as "/", unless FILENAME is absolute) to the TARGET path is queued on target.
// old goes to `replaced`. Returns the new component, or null for a System
// package. Runs without recursion, in the same order.
model::Component* InstallSinglePackage(target::Configuration& configuration,
                                       const model::Package& package, PackageList& remaining,
                                       target::Configuration& target, NewComponents& newComponents,
                                       ComponentList& replaced);

// Links the first of component's links whose dependency name equals name (with
// case significant) to satisfier and enters component in satisfier's
// dependents. False, changing nothing, when there is no such link: a
// dependency written in another letter case than the name of what satisfies
// it stays unresolved. Decision beyond the plain rule: a link that already
// points at satisfier is passed over, so that for a package naming the same
// dependency twice each call links one more link (true without change once all
// of them point there); otherwise satisfier would list component twice for one
// link, the removal would take out only one entry, and a Hidden satisfier would
// stay behind when its last dependent goes.
//
// How the rest of the subsystem treats such an unresolved link: walks along
// links (InstalledStaysConsistent, CopyConfiguration, the removal) have no
// component to follow and pass it over; walks along dependents lists (the
// removal check, the replacement check, the chains of dependents) never meet
// it, since the component that would satisfy it does not list the dependent;
// lookups of a dependency by name (the replacement check, the upgrade retry)
// still see the dependency itself. So the dependent neither blocks the removal
// of that component nor is protected by it, as the plain rules imply.
bool LinkDependency(model::Component& component, std::string_view name,
                    model::Component& satisfier);

// Removes the listed components (the list is consumed, taken from its front)
// and the Hidden components that thereby lose their last dependent: each
// dependent's link to a removed component is dropped, the component leaves the
// dependents of what it linked to, its files lose an owner (a file without
// owners is queued for deletion on target and leaves the file table), it
// leaves `installed`, and its INI data is withdrawn from target's documents.
// The removed components are destroyed at the end, in removal order.
//
// Decisions beyond the plain rules: a component met a second time, or one that
// is not in `installed` (not this configuration's to destroy), is passed over;
// and before anything is destroyed, every installed component drops whatever
// pointers to it it still holds (a link that a letter-case difference or a
// repeated dependency name kept from being re-pointed becomes unresolved), so
// that no pointer is left dangling.
void RemoveComponents(target::Configuration& configuration, ComponentList components,
                      target::Configuration& target);

// Removes components when nothing blocks them: ValidateUninstall first (false:
// HasDependents, nothing changed, conflicts filled); then RemoveComponents; then
// the target's INI documents are rebuilt (each installed component's data, in
// installed order, taken out and merged into a scratch list, then what remains
// of the target's documents merged after it); then the sections are
// recomputed. Returns Success or HasDependents.
model::ResultCode PlanUninstall(const catalogue::Catalogue& catalogue,
                                target::Configuration& configuration,
                                const ComponentList& components, target::Configuration& target,
                                model::ConflictSet& conflicts);

}  // namespace rtplan::resolve

#endif  // RTPLAN_RESOLVE_INSTALL_PLANNING_H
