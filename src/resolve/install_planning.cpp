// SPDX-License-Identifier: Apache-2.0
// Install and removal planning: new components and their links, replaced and
// cascaded removals, file owner counts, queued actions, INI data and sections.
#include "resolve/install_planning.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "catalogue/catalogue.h"
#include "formats/ini_entry.h"
#include "model/compare_no_case.h"
#include "model/path_rules.h"
#include "platform/host_paths.h"
#include "resolve/resolution_tracer.h"
#include "resolve/section_recompute.h"
#include "target/configuration.h"

namespace rtplan::resolve {

using model::Component;
using model::ConflictSet;
using model::Package;
using model::ResultCode;
using model::Visibility;
using target::Configuration;

namespace {

using ComponentSet = std::unordered_set<const Component*>;

// Takes every pointer to a component of `gone` out of one live component:
// dependents entries are dropped, links pointing there become unresolved.
void DropPointersTo(Component& live, const ComponentSet& gone) {
    live.dependents.erase(
        std::remove_if(live.dependents.begin(), live.dependents.end(),
                       [&gone](const Component* c) { return gone.count(c) != 0; }),
        live.dependents.end());
    for (model::DependencyLink& link : live.links) {
        if (link.satisfiedBy != nullptr && gone.count(link.satisfiedBy) != 0) {
            link.satisfiedBy = nullptr;
        }
    }
}

// The same for every installed component of the configuration and for the
// further live components given.
void DropPointersEverywhere(Configuration& configuration, const ComponentSet& gone,
                            const std::vector<Component*>& alsoLive) {
    for (const std::unique_ptr<Component>& installed : configuration.Installed()) {
        if (gone.count(installed.get()) == 0) DropPointersTo(*installed, gone);
    }
    for (Component* live : alsoLive) {
        if (gone.count(live) == 0) DropPointersTo(*live, gone);
    }
}

// RemoveComponents with the hooks an install call needs: components that stay
// alive outside `installed` (the System components it still holds) are cleaned
// of pointers too, and beforeDestroy sees each removed component first.
//
// Nothing reads the installed components or the file table while the removal runs, so
// removed components and freed records are taken out in one pass each at the
// end, which keeps the order of what stays and makes the removal of many
// components linear.
void RemoveComponentsWithin(Configuration& configuration, ComponentList components,
                            Configuration& target, const std::vector<Component*>& alsoLive,
                            const std::function<void(const Component*)>& beforeDestroy) {
    std::deque<Component*> pending(components.begin(), components.end());
    std::unordered_map<const Component*, int> pendingCount;
    for (const Component* component : pending) ++pendingCount[component];
    std::unordered_map<const Component*, std::size_t> installedAt;
    for (std::size_t i = 0; i < configuration.Installed().size(); ++i) {
        installedAt[configuration.Installed()[i].get()] = i;
    }
    std::vector<const Component*> removedOrder;
    ComponentSet removedSet;
    std::unordered_set<const model::FileRecord*> freedRecords;

    while (!pending.empty()) {
        Component* component = pending.front();
        pending.pop_front();
        --pendingCount[component];
        // A component listed twice is removed once; one that is not installed
        // here is not this configuration's to remove.
        auto at = installedAt.find(component);
        if (at == installedAt.end()) continue;
        removedSet.insert(component);

        for (Component* dependent : component->dependents) {
            auto link = std::find_if(
                dependent->links.begin(), dependent->links.end(),
                [component](const model::DependencyLink& l) { return l.satisfiedBy == component; });
            if (link != dependent->links.end()) dependent->links.erase(link);
        }

        for (const model::DependencyLink& link : component->links) {
            Component* below = link.satisfiedBy;
            if (below == nullptr) continue;
            auto entry = std::find(below->dependents.begin(), below->dependents.end(), component);
            if (entry != below->dependents.end()) below->dependents.erase(entry);
            if (below->dependents.empty() && below->visibility == Visibility::Hidden &&
                pendingCount[below] == 0 && installedAt.count(below) != 0) {
                pending.push_back(below);
                ++pendingCount[below];
                if (ResolutionTracer* tracer = Tracer())
                    tracer->RemovalCascaded(*below, *component);
            }
        }

        for (model::FileRecord* record : component->fileRecords) {
            if (--record->owners != 0) continue;
            target.AddDelete(record->targetPath);
            freedRecords.insert(record);
        }
        component->fileRecords.clear();

        removedOrder.push_back(component);
        installedAt.erase(at);

        target.RemoveIni(component->mergedIni);
    }

    Configuration::ComponentTable removed = configuration.ReleaseComponents(removedOrder);
    configuration.DropFileRecords(freedRecords);

    DropPointersEverywhere(configuration, removedSet, alsoLive);
    for (std::unique_ptr<Component>& component : removed) {
        if (beforeDestroy) beforeDestroy(component.get());
        component.reset();
    }
}

void RecomputeConfigurationSections(const catalogue::Catalogue& catalogue,
                                    Configuration& configuration) {
    configuration.SetSections(resolve::RecomputeSections(configuration, catalogue.sections));
}

}  // namespace

// ---- NewComponents ----------------------------------------------------------------

NewComponents::~NewComponents() {
    for (std::size_t i = 0; i < entries_.size(); ++i) Release(i);
}

void NewComponents::AddInstalled(Component* component) {
    entries_.push_back(Entry{component, nullptr});
}

void NewComponents::AddSystem(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    entries_.push_back(Entry{raw, std::move(component)});
}

std::vector<Component*> NewComponents::HeldSystemComponents() const {
    std::vector<Component*> held;
    for (const Entry& entry : entries_) {
        if (entry.owned != nullptr) held.push_back(entry.component);
    }
    return held;
}

void NewComponents::Release(std::size_t index) {
    Entry& entry = entries_[index];
    if (entry.owned == nullptr) return;
    ComponentSet gone{entry.component};
    DropPointersEverywhere(configuration_, gone, HeldSystemComponents());
    entry.owned.reset();
    entry.component = nullptr;
}

void NewComponents::Forget(const Component* component) {
    for (Entry& entry : entries_) {
        if (entry.component == component && entry.owned == nullptr) entry.component = nullptr;
    }
}

// ---- linking and installing ---------------------------------------------------------

bool LinkDependency(Component& component, std::string_view name, Component& satisfier) {
    bool named = false;
    for (model::DependencyLink& link : component.links) {
        if (link.dependency->name() != name) continue;
        named = true;
        // A package may name the same dependency twice; each call links one more of those
        // links, so that satisfier lists component once per link that points at it (as a
        // loaded configuration does) and a removal takes every entry out again.
        if (link.satisfiedBy == &satisfier) continue;
        link.satisfiedBy = &satisfier;
        satisfier.dependents.push_back(&component);
        return true;
    }
    return named;
}

namespace {

// The packages still waiting to be installed, in order, with the two takes the
// install loop makes: the last one, and the first one of a name (ignoring
// case). Per name the positions are kept in order, so both are cheap.
class RemainingPackages {
public:
    explicit RemainingPackages(const PackageList& packages)
        : items_(packages), taken_(packages.size(), 0), end_(packages.size()) {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            byName_[model::ToUpperAscii(items_[i]->identity.name)].push_back(i);
        }
    }

    bool empty() {
        while (end_ > 0 && taken_[end_ - 1]) --end_;
        return end_ == 0;
    }
    const Package* TakeLast() {
        if (empty()) return nullptr;
        taken_[end_ - 1] = 1;
        return items_[--end_];
    }
    const Package* TakeFirstNamed(std::string_view name) {
        auto named = byName_.find(model::ToUpperAscii(name));
        if (named == byName_.end()) return nullptr;
        std::deque<std::size_t>& positions = named->second;
        while (!positions.empty() && taken_[positions.front()]) positions.pop_front();
        if (positions.empty()) return nullptr;
        std::size_t position = positions.front();
        positions.pop_front();
        taken_[position] = 1;
        return items_[position];
    }
    PackageList Rest() const {
        PackageList rest;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!taken_[i]) rest.push_back(items_[i]);
        }
        return rest;
    }

private:
    PackageList items_;
    std::vector<char> taken_;
    std::size_t end_;
    std::unordered_map<std::string, std::deque<std::size_t>> byName_;
};

// FindInstalled for the length of an install loop, during which components are
// only added: per name, the installed components in installed order, the last
// one being the one FindInstalled finds.
class InstalledByName {
public:
    explicit InstalledByName(const Configuration& configuration) {
        for (const std::unique_ptr<Component>& component : configuration.Installed()) {
            Added(component.get());
        }
    }
    void Added(Component* component) {
        byName_[model::ToUpperAscii(component->identity.name)].push_back(component);
    }
    Component* Find(std::string_view name) const {
        auto named = byName_.find(model::ToUpperAscii(name));
        return named == byName_.end() ? nullptr : named->second.back();
    }

private:
    std::unordered_map<std::string, std::vector<Component*>> byName_;
};

// One package being installed while the packages its dependencies wait for
// are installed first.
struct InstallLevel {
    const Package* package;
    Component* created;
    Component* old;
    std::size_t nextLink;
};

Component* InstallFromRemaining(Configuration& configuration, const Package& package,
                                RemainingPackages& remaining, Configuration& target,
                                NewComponents& newComponents, ComponentList& replaced,
                                InstalledByName& installed) {
    // Steps up to the links: the new component, its place, the dependents of
    // the component it replaces.
    auto begin = [&](const Package& next) {
        Component* old = installed.Find(next.identity.name);
        std::unique_ptr<Component> built = formats::ComponentWithIniFiles(next);
        Component* created = built.get();
        if (next.visibility != Visibility::System) {
            configuration.AddComponent(std::move(built));
            installed.Added(created);
            newComponents.AddInstalled(created);
        } else {
            if (model::EqualNoCase(next.identity.name, target.Os().name)) {
                target.SetOs(next.identity);
            }
            newComponents.AddSystem(std::move(built));
        }
        if (old != nullptr) {
            for (Component* dependent : old->dependents) {
                LinkDependency(*dependent, next.identity.name, *created);
            }
            old->dependents.clear();
        }
        return InstallLevel{&next, created, old, 0};
    };
    // Steps after the links: comment, files and sends, the replaced component.
    auto finish = [&](const InstallLevel& level) -> Component* {
        const Package& done = *level.package;
        if (!done.identity.title.empty()) {
            target.AddComment("Installing\t" + done.identity.title);
        }
        for (const model::Codebase& codebase : done.codebases) {
            target::RecordedFile recorded = configuration.RecordFile(codebase);
            if (codebase.kind != model::CodebaseKind::System) {
                level.created->fileRecords.push_back(recorded.record);
            }
            if (!recorded.send) continue;
            std::string source = model::ToHostPath(codebase.fileName);
            if (!model::IsAbsolutePath(source)) {
                source = done.folder + platform::kPathSeparator + source;
            }
            target.AddSend(source, codebase.target);
        }
        if (level.old != nullptr) replaced.push_back(level.old);
        return done.visibility == Visibility::System ? nullptr : level.created;
    };

    std::vector<InstallLevel> levels{begin(package)};
    while (true) {
        InstallLevel& level = levels.back();
        if (level.nextLink < level.created->links.size()) {
            const std::string& name = level.created->links[level.nextLink].dependency->name();
            if (const Package* waiting = remaining.TakeFirstNamed(name)) {
                levels.push_back(begin(*waiting));
                continue;
            }
            ++level.nextLink;
            Component* found = installed.Find(name);
            if (found != nullptr) LinkDependency(*level.created, found->identity.name, *found);
            continue;
        }
        Component* result = finish(level);
        levels.pop_back();
        if (levels.empty()) return result;
        InstallLevel& waiting = levels.back();
        ++waiting.nextLink;
        if (result != nullptr) LinkDependency(*waiting.created, result->identity.name, *result);
    }
}

}  // namespace

Component* InstallSinglePackage(Configuration& configuration, const Package& package,
                                PackageList& remaining, Configuration& target,
                                NewComponents& newComponents, ComponentList& replaced) {
    RemainingPackages waiting(remaining);
    InstalledByName installed(configuration);
    Component* created = InstallFromRemaining(configuration, package, waiting, target,
                                              newComponents, replaced, installed);
    remaining = waiting.Rest();
    return created;
}

void RemoveComponents(Configuration& configuration, ComponentList components,
                      Configuration& target) {
    RemoveComponentsWithin(configuration, std::move(components), target, {}, nullptr);
}

// ---- the planning calls -------------------------------------------------------------

ResultCode PlanInstall(const catalogue::Catalogue& catalogue, Configuration& configuration,
                       const PackageList& requests, Configuration& target, ConflictSet& conflicts) {
    const bool reinstall = IsReinstall(configuration, requests);
    PackageList working = requests;
    ConflictSet found;
    ResultCode result =
        ResolveInstallRequest(catalogue, configuration, working, target, reinstall, found);
    if (result != ResultCode::Success) {
        for (const model::ConflictEntry& entry : found) conflicts.Insert(entry);
        return result;
    }

    NewComponents created(configuration);
    ComponentList replaced;
    RemainingPackages remaining(working);
    InstalledByName installed(configuration);
    while (const Package* next = remaining.TakeLast()) {
        InstallFromRemaining(configuration, *next, remaining, target, created, replaced, installed);
    }

    // A component this call created can itself be replaced by a later package
    // of the same name; it is then gone and brings no INI data.
    RemoveComponentsWithin(configuration, std::move(replaced), target,
                           created.HeldSystemComponents(),
                           [&created](const Component* component) { created.Forget(component); });

    model::IniEntryList merged;
    for (std::size_t i = 0; i < created.size(); ++i) {
        const Component* component = created.at(i);
        if (component == nullptr) continue;
        formats::MergeIniLists(merged, component->mergedIni);
        created.Release(i);
    }
    target.MergeIni(merged);

    RecomputeConfigurationSections(catalogue, configuration);
    return ResultCode::Success;
}

ResultCode PlanUninstall(const catalogue::Catalogue& catalogue, Configuration& configuration,
                         const ComponentList& components, Configuration& target,
                         ConflictSet& conflicts) {
    if (!ValidateUninstall(configuration, components, conflicts)) {
        return ResultCode::HasDependents;
    }
    RemoveComponents(configuration, components, target);

    // The documents as the removal left them: the rebuild changes a document's
    // order at most, and must not make it look changed or rename it.
    const model::IniEntryList removed = target.IniFiles();
    model::IniEntryList rebuilt;
    for (const std::unique_ptr<Component>& component : configuration.Installed()) {
        target.RemoveIni(component->mergedIni);
        formats::MergeIniLists(rebuilt, component->mergedIni);
    }
    formats::MergeIniLists(rebuilt, target.IniFiles());
    formats::KeepUnalteredDocuments(removed, rebuilt);
    target.ReplaceIniFiles(std::move(rebuilt));

    RecomputeConfigurationSections(catalogue, configuration);
    return ResultCode::Success;
}

ResultCode InstallPackages(const catalogue::Catalogue& catalogue, Configuration& configuration,
                           const PackageList& install, ConflictSet& installConflicts) {
    for (std::size_t i = 0; i < install.size(); ++i) {
        for (std::size_t j = i + 1; j < install.size(); ++j) {
            if (model::EqualNoCase(install[i]->identity.name, install[j]->identity.name)) {
                if (ResolutionTracer* tracer = Tracer())
                    tracer->RequestCheckFailed(*install[i], install[j], RequestCheck::Duplicate);
                return ResultCode::DuplicateComponent;
            }
        }
    }
    for (const Package* package : install) {
        if (!package->MatchesHardware(configuration.Processor(), configuration.DeviceGroup())) {
            if (ResolutionTracer* tracer = Tracer())
                tracer->RequestCheckFailed(*package, nullptr, RequestCheck::Hardware);
            return ResultCode::WrongDevice;
        }
        if (!package->MatchesOsName(configuration.Os().name)) {
            if (ResolutionTracer* tracer = Tracer())
                tracer->RequestCheckFailed(*package, nullptr, RequestCheck::OsName);
            return ResultCode::WrongOs;
        }
    }
    return PlanInstall(catalogue, configuration, install, configuration, installConflicts);
}

ResultCode UninstallComponents(const catalogue::Catalogue& catalogue, Configuration& configuration,
                               const ComponentList& uninstall, ConflictSet& uninstallConflicts) {
    return PlanUninstall(catalogue, configuration, uninstall, configuration, uninstallConflicts);
}

}  // namespace rtplan::resolve
