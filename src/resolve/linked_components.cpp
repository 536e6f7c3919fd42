// SPDX-License-Identifier: Apache-2.0
// Linked components: direct links of a package or component, the links within a caller's
// selection found by resolving with and without an item, and the walk over installed links.
#include "resolve/linked_components.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_set>

#include "catalogue/catalogue.h"
#include "model/compare_no_case.h"
#include "model/conflict_set.h"
#include "model/constants.h"
#include "model/dependency.h"
#include "model/result_code.h"
#include "model/version.h"
#include "resolve/candidate_selection.h"
#include "resolve/dependency_closure.h"
#include "target/configuration.h"

namespace rtplan::resolve {

namespace {

using model::ResultCode;
using model::Visibility;

constexpr std::size_t kProcessorLength = 4;

bool IsVisible(const model::ComponentBase& item) { return item.visibility == Visibility::Visible; }

template <typename List, typename Item>
bool Contains(const List& list, const Item* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// ---- GetLinkedComponents -----------------------------------------------------------------

ResultCode LinkedOfComponent(const model::Component& component, int32_t direction,
                             std::vector<const model::ComponentBase*>& results, int32_t count) {
    const auto limit = static_cast<std::size_t>(count);
    std::size_t total = 0;
    if (direction <= 0) {
        total = component.links.size();
        for (const model::DependencyLink& link : component.links) {
            if (results.size() >= limit) break;
            if (link.satisfiedBy != nullptr) results.push_back(link.satisfiedBy);
        }
    } else {
        total = component.dependents.size();
        for (const model::Component* dependent : component.dependents) {
            if (results.size() >= limit) break;
            if (dependent != nullptr) results.push_back(dependent);
        }
    }
    // The count is measured against every link or dependent, also the unresolved ones.
    if (limit < total) return ResultCode::BufferOverflow;
    return ResultCode::Success;
}

ResultCode CandidatesOfDependencies(const catalogue::Catalogue& catalogue,
                                    const model::Package& package, const std::string& processor,
                                    std::vector<const model::ComponentBase*>& results,
                                    int32_t count) {
    if (!processor.empty() && processor.size() != kProcessorLength) {
        return ResultCode::InvalidArguments;
    }
    // A stand-in target: the processor asked about, the default operating system without
    // a version (so OS entries that require a version drop out), nothing installed.
    const target::Configuration target(processor, "Nimbus", "");
    const model::Version anyOldest("0");
    const auto limit = static_cast<std::size_t>(count);
    for (const std::unique_ptr<model::BaseDependency>& dependency : package.dependencies) {
        const resolve::CandidateList candidates =
            resolve::FindCandidates(catalogue, target, *dependency, anyOldest);
        if (results.size() + candidates.size() > limit) {
            return ResultCode::BufferOverflow;
        }
        results.insert(results.end(), candidates.begin(), candidates.end());
    }
    return ResultCode::Success;
}

ResultCode DependentsInCatalogue(const catalogue::Catalogue& catalogue,
                                 const model::Package& package, const std::string& processor,
                                 std::vector<const model::ComponentBase*>& results, int32_t count) {
    const auto limit = static_cast<std::size_t>(count);
    for (const model::Package& other : catalogue.packages) {
        if (!ProcessorListsOverlap(processor, other.processors) ||
            !OsListsOverlap(package.osEntries, other.osEntries)) {
            continue;
        }
        // Only the first dependency of the package's name decides.
        const auto named =
            std::find_if(other.dependencies.begin(), other.dependencies.end(),
                         [&](const std::unique_ptr<model::BaseDependency>& dependency) {
                             return model::EqualNoCase(dependency->name(), package.identity.name);
                         });
        if (named == other.dependencies.end() || !(*named)->IsSatisfiedBy(package)) continue;
        if (results.size() >= limit) return ResultCode::BufferOverflow;
        results.push_back(&other);
    }
    return ResultCode::Success;
}

ResultCode LinkedOfPackage(const catalogue::Catalogue& catalogue, const model::Package& package,
                           int32_t direction, std::string_view processorGiven,
                           std::vector<const model::ComponentBase*>& results, int32_t count) {
    std::string processor(processorGiven);
    if (processor.empty()) {
        processor = package.processors;
    } else if (processor.size() != kProcessorLength || !package.MatchesHardware(processor, "")) {
        return ResultCode::InvalidArguments;
    }
    if (direction <= 0)
        return CandidatesOfDependencies(catalogue, package, processor, results, count);
    return DependentsInCatalogue(catalogue, package, processor, results, count);
}

// ---- FindLinkedComponents ----------------------------------------------------------------

// The results being collected, each list limited to the caller's count.
class Findings {
public:
    Findings(std::size_t packageCount, std::size_t componentCount)
        : packageCount_(packageCount), componentCount_(componentCount) {}

    bool PackagesFull() const { return found_.packages.size() >= packageCount_; }
    bool ComponentsFull() const { return found_.components.size() >= componentCount_; }
    bool HasPackage(const model::Package* package) const {
        return Contains(found_.packages, package);
    }
    void AddPackage(const model::Package* package) {
        if (!PackagesFull()) found_.packages.push_back(package);
    }
    void AddComponent(const model::Component* component) {
        if (!ComponentsFull()) found_.components.push_back(component);
    }
    void AddComponents(const std::vector<const model::Component*>& components) {
        for (const model::Component* component : components) {
            if (ComponentsFull()) break;
            AddComponent(component);
        }
    }
    LinkedFindings Take() { return std::move(found_); }

private:
    std::size_t packageCount_;
    std::size_t componentCount_;
    LinkedFindings found_;
};

// The working data every question starts from.
struct Question {
    const catalogue::Catalogue& catalogue;
    target::Configuration& configuration;
    bool requirements;
    bool visibleOnly;
    bool all;
    std::string processor;
    std::string deviceGroup;
    std::vector<model::Component*> removed;       // A: components treated as gone
    std::vector<const model::Package*> selected;  // B: packages about to be installed
};

bool Resolve(const Question& question, const model::Package& package,
             model::PackageList& workingList, bool reinstall, bool autoSelectVisible,
             model::ConflictSet& conflicts) {
    model::PackageList path;
    return resolve::ResolvePackage(question.catalogue, question.configuration, package, workingList,
                                   path, question.configuration, reinstall, autoSelectVisible,
                                   conflicts);
}

// Which selected packages need the installed component, and what it is linked with.
void LinkedOfSelectedComponent(Question& question, model::Component& component, Findings& found) {
    if (!question.requirements) {
        for (const model::Package* package : question.selected) {
            if (found.PackagesFull()) break;
            model::ConflictSet conflicts;
            {
                HiddenNames hidden;
                hidden.Hide(component);
                model::PackageList working = question.selected;
                if (Resolve(question, *package, working, false, false, conflicts)) continue;
            }
            // It fails without the component; it needs the component when it does better
            // with it.
            const std::size_t without = conflicts.size();
            conflicts.clear();
            model::PackageList working = question.selected;
            Resolve(question, *package, working, false, false, conflicts);
            if (conflicts.size() < without && (!question.visibleOnly || IsVisible(*package))) {
                found.AddPackage(package);
            }
        }
    }
    found.AddComponents(
        LinkedWalk(component, question.requirements, question.all, question.visibleOnly));
}

// What must come with the package: its resolution with the selected components gone.
void RequirementsOfPackage(Question& question, const model::Package& package, Findings& found) {
    target::Configuration& configuration = question.configuration;
    const bool reinstall = configuration.FindInstalled(package.identity.name) != nullptr;
    std::vector<const model::Package*>& selected = question.selected;
    model::ConflictSet conflicts;
    {
        HiddenNames hidden;
        for (model::Component* component : question.removed) hidden.Hide(*component);
        if (!Contains(selected, &package)) selected.push_back(&package);
        // The selection grows by what the resolution chooses; its verdict is not needed.
        Resolve(question, package, selected, reinstall, true, conflicts);
        for (const model::ConflictEntry& entry : conflicts) {
            if (const auto* named = dynamic_cast<const model::Package*>(entry.item)) {
                selected.push_back(named);
            }
        }
    }

    // Packages of equal version that are installed already are reported as components.
    std::vector<const model::Component*> installedAlready;
    for (const model::Package* candidate : selected) {
        if (found.PackagesFull()) break;
        if (candidate == nullptr) continue;
        if (question.visibleOnly && !IsVisible(*candidate)) continue;
        const model::Component* installed = configuration.FindInstalled(candidate->identity.name);
        if (installed != nullptr &&
            model::EqualNoCase(installed->identity.name, candidate->identity.name) &&
            model::Equal(installed->identity.version, candidate->identity.version)) {
            installedAlready.push_back(installed);
        } else {
            found.AddPackage(candidate);
        }
    }
    found.AddComponents(installedAlready);
    for (const model::ConflictEntry& entry : conflicts) {
        if (found.ComponentsFull()) break;
        const model::Component* installed = configuration.FindInstalled(entry.item->identity.name);
        if (installed != nullptr && (IsVisible(*installed) || !question.visibleOnly)) {
            found.AddComponent(installed);
        }
    }
}

// Identities ordered by LowerIdentity.
using IdentitySet =
    std::set<model::Identity, bool (*)(const model::Identity&, const model::Identity&)>;

// Whether identity names a member of reach: name equal ignoring case, version equal.
bool MatchesAny(const IdentitySet& reach, const model::Identity& identity) {
    return std::any_of(reach.begin(), reach.end(), [&](const model::Identity& reached) {
        return model::EqualNoCase(reached.name, identity.name) &&
               model::Equal(reached.version, identity.version);
    });
}

// What fails without the package: the selected packages that cannot be resolved once it
// (and its installed component) is gone, also through one another.
void DependentsOfPackage(Question& question, const model::Package& package, Findings& found) {
    target::Configuration& configuration = question.configuration;
    model::Component* installed = configuration.FindInstalled(package.identity.name);
    HiddenNames hidden;
    if (installed != nullptr) hidden.Hide(*installed);

    std::vector<const model::Package*>& selected = question.selected;
    std::vector<const model::Package*> failed{&package};
    model::ConflictSet attempt;
    model::ConflictSet failures;
    // One pass over the selection per failed package, also for those found failing on
    // the way: a package that fails is taken out, so later passes see it gone.
    for (std::size_t f = 0; f < failed.size(); ++f) {
        for (std::size_t i = 0; i < selected.size();) {
            const model::Package* candidate = selected[i];
            if (question.visibleOnly && !IsVisible(*candidate)) {
                ++i;
                continue;
            }
            model::PackageList working = selected;
            if (Resolve(question, *candidate, working, false, false, attempt)) {
                ++i;
                continue;
            }
            for (const model::ConflictEntry& entry : attempt) {
                failures.Insert(candidate, entry.identity);
            }
            failed.push_back(candidate);
            selected.erase(selected.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // The identities that fail because of the package, directly or through one another.
    IdentitySet reach(&model::LowerIdentity);
    reach.insert(package.identity);
    for (bool grew = true; grew;) {
        grew = false;
        for (const model::ConflictEntry& entry : failures) {
            if (MatchesAny(reach, entry.identity) && reach.insert(entry.item->identity).second) {
                grew = true;
            }
        }
    }
    for (const model::ConflictEntry& entry : failures) {
        if (found.PackagesFull()) break;
        if (!MatchesAny(reach, entry.identity)) continue;
        const auto* failing = dynamic_cast<const model::Package*>(entry.item);
        if (failing != nullptr && !found.HasPackage(failing)) found.AddPackage(failing);
    }

    if (installed != nullptr) {
        hidden.Restore();
        found.AddComponents(LinkedWalk(*installed, false, question.all, question.visibleOnly));
    }
}

void LinkedOfSelectedPackage(Question& question, const model::Package& package, Findings& found) {
    if (!package.MatchesHardware(question.processor, question.deviceGroup)) return;
    if (question.requirements) {
        RequirementsOfPackage(question, package, found);
    } else {
        DependentsOfPackage(question, package, found);
    }
}

// The configuration's own (non-const) record of an installed component, or null.
model::Component* OwnComponent(target::Configuration& configuration,
                               const model::ComponentBase& item) {
    for (const std::unique_ptr<model::Component>& component : configuration.Installed()) {
        if (component.get() == &item) return component.get();
    }
    return nullptr;
}

}  // namespace

// ---- exported operations of this file ------------------------------------------------------

ResultCode GetLinkedComponents(const catalogue::Catalogue& catalogue,
                               const model::ComponentBase& item, int32_t direction,
                               std::string_view processor,
                               std::vector<const model::ComponentBase*>& results, int32_t count) {
    results.clear();
    if (count < 0) count = 0;
    if (const auto* component = dynamic_cast<const model::Component*>(&item)) {
        return LinkedOfComponent(*component, direction, results, count);
    }
    if (const auto* package = dynamic_cast<const model::Package*>(&item)) {
        return LinkedOfPackage(catalogue, *package, direction, processor, results, count);
    }
    return ResultCode::Success;
}

LinkedFindings FindLinkedComponents(const catalogue::Catalogue& catalogue,
                                    const model::ComponentBase& item,
                                    target::Configuration& configuration, unsigned int flags,
                                    const LinkedSelection& selection, std::size_t packageCount,
                                    std::size_t componentCount) {
    Question question{catalogue,
                      configuration,
                      (flags & kLinkRequirements) != 0,
                      (flags & kLinkVisibleOnly) != 0,
                      (flags & kLinkAll) != 0,
                      configuration.Processor(),
                      configuration.DeviceGroup(),
                      selection.components,
                      {}};
    for (const model::Package* package : selection.packages) {
        if (!package->MatchesHardware(question.processor, question.deviceGroup) ||
            !package->MatchesOsName(configuration.Os().name)) {
            continue;
        }
        question.selected.push_back(package);
        // Installing a package replaces its installed component.
        if (model::Component* installed = configuration.FindInstalled(package->identity.name)) {
            question.removed.push_back(installed);
        }
    }

    Findings found(packageCount, componentCount);
    if (model::Component* component = OwnComponent(configuration, item)) {
        LinkedOfSelectedComponent(question, *component, found);
    } else if (const auto* package = dynamic_cast<const model::Package*>(&item)) {
        LinkedOfSelectedPackage(question, *package, found);
    }
    return found.Take();
}

std::vector<const model::Component*> LinkedWalk(const model::Component& start, bool requirements,
                                                bool all, bool visibleOnly) {
    std::vector<const model::Component*> out{&start};
    std::unordered_set<const model::Component*> reached{&start};
    // With all clear only start's own neighbours are looked at (see the header).
    const std::size_t visitLimit = all ? SIZE_MAX : 1;
    for (std::size_t i = 0; i < out.size() && i < visitLimit; ++i) {
        const model::Component* current = out[i];
        auto reach = [&out, &reached](const model::Component* neighbour) {
            // Unresolved links lead nowhere.
            if (neighbour != nullptr && reached.insert(neighbour).second) out.push_back(neighbour);
        };
        if (requirements) {
            for (const model::DependencyLink& link : current->links) reach(link.satisfiedBy);
        } else {
            for (const model::Component* dependent : current->dependents) reach(dependent);
        }
    }
    out.erase(out.begin());
    if (visibleOnly) {
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [](const model::Component* c) { return !IsVisible(*c); }),
                  out.end());
    }
    return out;
}

bool ProcessorListsOverlap(std::string_view list, std::string_view text) {
    if (list.empty() || text.empty()) return true;
    std::size_t begin = 0;
    while (true) {
        const std::size_t comma = list.find(',', begin);
        const std::string_view part = list.substr(
            begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin);
        if (text.find(part) != std::string_view::npos) return true;
        if (comma == std::string_view::npos) return false;
        begin = comma + 1;
    }
}

bool OsListsOverlap(const std::vector<model::Identity>& a, const std::vector<model::Identity>& b) {
    if (a.empty() || b.empty()) return true;
    for (const model::Identity& x : a) {
        for (const model::Identity& y : b) {
            if (model::EqualNoCase(x.name, y.name)) return true;
        }
    }
    return false;
}

void HiddenNames::Hide(model::Component& component) {
    for (const auto& entry : saved_) {
        if (entry.first == &component) return;
    }
    // The original name is saved before it is replaced, so that a failure while the
    // replacement is made still leaves it to be restored.
    saved_.emplace_back(&component, std::string());
    saved_.back().second.swap(component.identity.name);
    component.identity.name = model::NullGuid;
}

void HiddenNames::Restore() noexcept {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        it->first->identity.name.swap(it->second);
    }
    saved_.clear();
}

}  // namespace rtplan::resolve
