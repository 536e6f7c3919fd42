// SPDX-License-Identifier: Apache-2.0
// Dependency closure: resolving requested packages over their dependencies with
// an explicit stack, the replacement check, the upgrade retry and the OS check.
#include "resolve/dependency_closure.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "model/compare_no_case.h"
#include "model/dependency.h"
#include "resolve/candidate_selection.h"
#include "resolve/dependent_paths.h"
#include "resolve/package_name_index.h"
#include "resolve/resolution_tracer.h"
#include "target/configuration.h"

namespace rtplan::resolve {

using model::Component;
using model::ConflictSet;
using model::Package;
using model::Visibility;
using target::Configuration;

namespace {

// Built once on first use and returned by reference, so the catalogue searches below share one
// object that stays valid until the process ends.
const model::Version& CandidateVersionZero() {
    static const model::Version zero("0");
    return zero;
}

void InsertAll(ConflictSet& into, const ConflictSet& from) {
    for (const model::ConflictEntry& entry : from) into.Insert(entry);
}

}  // namespace

// Scans from the front and compares names without regard to case. The version plays no part, so
// the first package of the name wins even when a later one would suit a dependency better. Null
// means that no package has the name.
const Package* FindPackageByName(const PackageList& list, std::string_view name) {
    for (const Package* package : list) {
        if (model::EqualNoCase(package->identity.name, name)) return package;
    }
    return nullptr;
}

// One match is enough: with two requests of which one equals its installed version, the whole
// request counts as a reinstall. An empty request list gives false.
bool IsReinstall(const Configuration& configuration, const PackageList& requests) {
    for (const Package* package : requests) {
        const Component* installed = configuration.FindInstalled(package->identity.name);
        if (installed != nullptr &&
            model::Equal(installed->identity.version, package->identity.version)) {
            return true;
        }
    }
    return false;
}

// Walks upwards over dependents, depth first with an explicit stack. A branch ends well at a
// component the working list replaces, or at a Hidden or System one that has no further
// dependents. It ends badly at a Visible component that is not on the working list, which goes
// into `affected`. The walk does not stop at the first bad branch, so `affected` gathers the
// Visible components of the other branches too.
bool CollectAffectedDependents(const Configuration&, const Component& dependent,
                               const PackageList& workingList, ConstComponentList& affected,
                               ConstComponentList& visited) {
    // The set mirrors the caller's list for quick lookup. Both must grow together, because the
    // list is what carries the visits back to the caller.
    std::unordered_set<const Component*> visitedSet(visited.begin(), visited.end());

    // One level of the walk: a Hidden or System component whose dependents are
    // being examined, and the conjunction of their results so far.
    struct Level {
        const Component* component;
        std::size_t nextDependent;
        bool result;
    };
    std::vector<Level> levels;

    // The part of the walk that needs no descent. Returns true when the
    // component's dependents are to be examined (a level was opened); otherwise
    // result holds the component's answer.
    auto start = [&](const Component& component, bool& result) {
        if (FindPackageByName(workingList, component.identity.name) != nullptr) {
            result = true;
            return false;
        }
        if (component.visibility == Visibility::Visible) {
            affected.push_back(&component);
            result = false;
            return false;
        }
        // The conjunction starts as true, so a Hidden or System component without dependents
        // affects nobody.
        levels.push_back(Level{&component, 0, true});
        return true;
    };

    bool result = true;
    if (!start(dependent, result)) return result;
    while (true) {
        Level& level = levels.back();
        if (level.nextDependent < level.component->dependents.size()) {
            // The position moves on before any descent, so that the walk resumes with the
            // following dependent when the level above is popped.
            const Component* next = level.component->dependents[level.nextDependent++];
            // A component reached a second time is skipped without touching the result: its answer
            // already counts towards the level that reached it first. This also ends the walk when
            // dependents form a cycle.
            if (!visitedSet.insert(next).second) continue;
            visited.push_back(next);
            bool nextResult = true;
            // A true return means that a level was pushed, which may reallocate the vector and
            // leave `level` dangling. The loop therefore takes levels.back() anew instead of using
            // the old reference.
            if (start(*next, nextResult)) continue;
            levels.back().result = levels.back().result && nextResult;
            continue;
        }
        // Copied out first, since the pop destroys the level that holds it.
        bool finished = level.result;
        levels.pop_back();
        if (levels.empty()) return finished;
        levels.back().result = levels.back().result && finished;
    }
}

// Walks downwards over the links of an installed component and asks whether it would still work
// beside the working list. Where that list has a package of a link's name, the package must
// satisfy the link; otherwise the walk goes on into the installed component below. The first link
// that is not satisfied ends it with false. If A links to B, B links to C, and the working list
// holds a C that B's link rejects, A does not stay consistent.
bool InstalledStaysConsistent(const Configuration&, const Component& installed,
                              const PackageList& workingList, ConstComponentList& visited) {
    std::unordered_set<const Component*> visitedSet(visited.begin(), visited.end());
    struct Level {
        const Component* component;
        std::size_t nextLink;
    };
    std::vector<Level> levels{Level{&installed, 0}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.nextLink >= level.component->links.size()) {
            levels.pop_back();
            continue;
        }
        const model::DependencyLink& link = level.component->links[level.nextLink++];
        const Package* requested = FindPackageByName(workingList, link.dependency->name());
        if (requested != nullptr) {
            if (!link.dependency->IsSatisfiedBy(*requested)) return false;
            // The requested package takes the place of the installed component, so the links of
            // the latter no longer matter and are not followed.
            continue;
        }
        // An unresolved link has no installed component below it to examine.
        const Component* below = link.satisfiedBy;
        // The links of a component do not depend on the way it was reached, so one examination is
        // enough, and shared or cyclic links cannot make the walk endless.
        if (below == nullptr || !visitedSet.insert(below).second) continue;
        visited.push_back(below);
        levels.push_back(Level{below, 0});
    }
    return true;
}

namespace {

// One level of ResolvePackage: the package being resolved and, while one of its
// dependencies is being resolved from the catalogue, that dependency's state.
struct ResolutionLevel {
    const Package* package = nullptr;
    // Points either to the caller's set or to `ownConflicts` of this same level. In the second
    // case a moved or copied level would point into the old object, so levels must stay where they
    // were created.
    ConflictSet* conflicts = nullptr;  // where this level reports
    ConflictSet ownConflicts;          // the fresh set of a candidate's level
    // Once false it stays false until the level ends, but the remaining dependencies are still
    // resolved, so that their conflicts are reported as well.
    bool ok = true;
    std::size_t nextDependency = 0;

    // The dependency being resolved from the catalogue.
    bool choosingCandidate = false;
    // The installed component is a valid fallback. Candidates must then be strictly newer to be
    // tried, and running out of them still leaves the dependency met.
    bool installedMayStay = false;
    const Component* installed = nullptr;
    CandidateList candidates;
    std::size_t nextCandidate = 0;
    // Separates "candidates failed", which reports the remembered conflicts, from "none was
    // eligible", which reports the dependency itself.
    bool candidateTried = false;
    bool failureRemembered = false;
    ConflictSet rememberedConflicts;      // of the first candidate that failed
    std::size_t workingLengthBefore = 0;  // the working list before the candidate
};

// Runs a depth-first search as a loop over `levels_`, one level for each package on the current
// path. A level alternates between two states: it takes its next dependency, or it tries
// candidates for the current one. A candidate opens a level of its own, and CandidateFinished
// hands its outcome back to the level below it in the stack.
class PackageResolver {
public:
    PackageResolver(const catalogue::Catalogue& catalogue, const Configuration& configuration,
                    PackageNameIndex& working, PackageList& pathList, const Configuration& target,
                    bool reinstall, bool autoSelectVisible)
        : catalogue_(catalogue),
          configuration_(configuration),
          workingList_(working.List()),
          working_(working),
          pathList_(pathList),
          target_(target),
          reinstall_(reinstall),
          autoSelectVisible_(autoSelectVisible) {
        // The path may already hold packages when the resolver is built, so the name lookup must
        // start out in step with it.
        for (const Package* package : pathList_) {
            pathByName_[model::ToUpperAscii(package->identity.name)].push_back(package);
        }
    }

    // The package itself is not put on the working list here; only the candidates chosen for
    // dependencies are. The path list is as it was found when this returns. When the first package
    // fails, candidates already accepted for its other dependencies stay on the working list, so a
    // caller that retries needs a fresh list.
    bool Resolve(const Package& package, ConflictSet& conflicts) {
        levels_.emplace_back();
        if (!Enter(levels_.back(), package, &conflicts)) {
            levels_.pop_back();
            return false;
        }
        while (true) {
            ResolutionLevel& level = levels_.back();
            bool finished =
                level.choosingCandidate ? TryNextCandidate(level) : ResolveNextDependency(level);
            if (!finished) continue;
            // This level is done: leave the path and report to the level above.
            LeavePath();
            bool result = levels_.back().ok;
            // `level` still refers to the last level here, because nothing is popped until the
            // tracer has been told.
            if (ResolutionTracer* tracer = Tracer()) tracer->PackageLeft(*level.package, result);
            if (levels_.size() == 1) {
                levels_.pop_back();
                return result;
            }
            // The conflicts live inside the level, so they are moved out before the pop destroys
            // it.
            ConflictSet childConflicts = std::move(levels_.back().ownConflicts);
            levels_.pop_back();
            CandidateFinished(levels_.back(), result, std::move(childConflicts));
        }
    }

private:
    // Clears the level's conflicts and runs the replacement check; on success
    // the package goes on the path. False when the package fails at once.
    bool Enter(ResolutionLevel& level, const Package& package, ConflictSet* conflicts) {
        level.package = &package;
        level.conflicts = conflicts != nullptr ? conflicts : &level.ownConflicts;
        // Whatever the caller's set held is lost. To gather the conflicts of several packages,
        // pass a separate set for each and merge afterwards, as ResolveInstallRequest does.
        level.conflicts->clear();
        level.ok = true;
        ResolutionTracer* const tracer = Tracer();
        if (tracer != nullptr) tracer->PackageEntered(package);

        const Component* replaced = configuration_.FindInstalled(package.identity.name);
        if (replaced != nullptr) {
            // Checks whether putting this package in place of the installed one would break a
            // dependent. A dependent matters only if the walk above it finds an affected Visible
            // component.
            for (const Component* dependent : replaced->dependents) {
                ConstComponentList affected;
                ConstComponentList visited;
                if (CollectAffectedDependents(configuration_, *dependent, workingList_, affected,
                                              visited)) {
                    continue;
                }
                const model::BaseDependency* needed = nullptr;
                for (const model::DependencyLink& link : dependent->links) {
                    if (link.dependency->name() == package.identity.name) {
                        needed = link.dependency.get();
                        break;
                    }
                }
                // If the dependent's own need accepts the new package, nothing above it breaks,
                // whatever the walk collected.
                if (needed == nullptr || needed->IsSatisfiedBy(package)) continue;
                level.ok = false;
                for (const Component* broken : affected) {
                    // The broken component is the item and the replaced one the identity. The
                    // upgrade search in ResolveInstallRequest relies on this pairing to find both
                    // ends of the chain.
                    level.conflicts->Insert(broken, replaced->identity);
                    if (tracer != nullptr)
                        tracer->ReplacementBlocked(package, *replaced, *broken, *needed);
                }
            }
            // Tested after the loop, so that the blocks of each dependent are reported. The
            // package is not on the path yet, hence a caller that gets false must pop the level
            // without calling LeavePath.
            if (!level.ok) {
                if (tracer != nullptr) tracer->PackageLeft(package, false);
                return false;
            }
        }
        pathList_.push_back(&package);
        pathByName_[model::ToUpperAscii(package.identity.name)].push_back(&package);
        return true;
    }

    void LeavePath() {
        // The package that leaves is the last of the path and therefore also the last under its
        // name. An emptied entry has to be erased, because FindOnPath calls front() on whatever
        // entry it finds.
        auto named = pathByName_.find(model::ToUpperAscii(pathList_.back()->identity.name));
        named->second.pop_back();
        if (named->second.empty()) pathByName_.erase(named);
        pathList_.pop_back();
    }

    // The first package of the path list with the name, ignoring case. The path
    // changes only at its end, so per name the packages are kept in path order.
    const Package* FindOnPath(std::string_view name) const {
        auto named = pathByName_.find(model::ToUpperAscii(name));
        return named == pathByName_.end() ? nullptr : named->second.front();
    }

    // Handles the next dependency, either at once or by starting the candidate
    // search. True when the level has no dependency left.
    bool ResolveNextDependency(ResolutionLevel& level) {
        const Package& package = *level.package;
        if (level.nextDependency >= package.dependencies.size()) return true;
        const model::BaseDependency& dependency = *package.dependencies[level.nextDependency];
        ResolutionTracer* const tracer = Tracer();
        if (tracer != nullptr) tracer->DependencyStarted(package, dependency);

        // The working list is asked before the path. A package found in either settles the
        // dependency for good: no other version is searched, even if this one is rejected.
        // Accepting a package on the path is what closes cycles: if A needs B and B needs A, then
        // A is found on the path while B is being resolved.
        const Package* present = working_.Find(dependency.name());
        const bool requested = present != nullptr;
        if (present == nullptr) present = FindOnPath(dependency.name());
        if (present != nullptr) {
            const bool accepted = dependency.IsSatisfiedBy(*present);
            if (tracer != nullptr)
                tracer->DependencyPresent(dependency, *present, !requested, accepted);
            if (!accepted) {
                level.ok = false;
                level.conflicts->Insert(&package, dependency.identity);
            }
            // A rejected package does not end the level; the next dependency is still examined.
            ++level.nextDependency;
            return false;
        }

        // The installed component of the name may stay when the dependency accepts it, a
        // reinstall does not resolve it anew, and its own links hold against the request.
        const Component* installed = configuration_.FindInstalled(dependency.name());
        InstalledVerdict verdict = InstalledVerdict::Absent;
        if (installed != nullptr) {
            if (!dependency.IsSatisfiedBy(*installed)) {
                verdict = InstalledVerdict::Rejected;
            } else if (reinstall_ &&
                       !(installed->visibility == Visibility::Visible && !autoSelectVisible_)) {
                verdict = InstalledVerdict::ResolvedAgain;
            } else {
                ConstComponentList visited;
                verdict =
                    InstalledStaysConsistent(configuration_, *installed, workingList_, visited)
                        ? InstalledVerdict::MayStay
                        : InstalledVerdict::WouldBreak;
            }
        }
        const bool mayStay = verdict == InstalledVerdict::MayStay;
        if (tracer != nullptr) tracer->InstalledConsidered(dependency, installed, verdict);
        // From here on Resolve calls TryNextCandidate for this level. `nextDependency` is not
        // advanced until the dependency is settled, since the search uses it to look the
        // dependency up again.
        level.choosingCandidate = true;
        level.installed = installed;
        level.installedMayStay = mayStay;
        // The search is made for `target_`, whereas installed components are looked up in
        // `configuration_`. Candidates are tried in the order returned here.
        level.candidates = FindCandidates(catalogue_, target_, dependency, CandidateVersionZero());
        if (tracer != nullptr) tracer->CandidatesFound(dependency, level.candidates);
        level.nextCandidate = 0;
        level.candidateTried = false;
        level.failureRemembered = false;
        level.rememberedConflicts.clear();
        return false;
    }

    // Starts the next candidate that is not passed over, or settles the
    // dependency when none is left. Never finishes the level itself.
    bool TryNextCandidate(ResolutionLevel& level) {
        while (level.nextCandidate < level.candidates.size()) {
            const Package& candidate = *level.candidates[level.nextCandidate];
            std::optional<PassOver> passedOver;
            // An equal version does not justify a replacement. With 2.1 installed and allowed to
            // stay, candidate 2.1 is passed over and 2.2 is tried.
            if (level.installedMayStay &&
                !model::Lower(level.installed->identity.version, candidate.identity.version)) {
                passedOver = PassOver::NotNewerThanInstalled;
            } else if (candidate.visibility == Visibility::Visible &&
                       (!autoSelectVisible_ || level.installedMayStay)) {
                passedOver = PassOver::Visible;
            }
            if (!passedOver) break;
            if (ResolutionTracer* tracer = Tracer())
                tracer->CandidatePassedOver(candidate, *passedOver);
            ++level.nextCandidate;
        }
        if (level.nextCandidate >= level.candidates.size()) {
            if (ResolutionTracer* tracer = Tracer()) {
                tracer->DependencySettled(*level.package->dependencies[level.nextDependency],
                                          level.installedMayStay, nullptr);
            }
            // Without a fallback the level fails, yet it goes on to its next dependency after the
            // state is reset below.
            if (!level.installedMayStay) {
                level.ok = false;
                if (level.candidateTried) {
                    InsertAll(*level.conflicts, level.rememberedConflicts);
                } else {
                    const model::BaseDependency& dependency =
                        *level.package->dependencies[level.nextDependency];
                    level.conflicts->Insert(level.package, dependency.identity);
                }
            }
            level.choosingCandidate = false;
            level.candidates.clear();
            ++level.nextDependency;
            return false;
        }

        const Package& candidate = *level.candidates[level.nextCandidate];
        level.candidateTried = true;
        // Everything the candidate's own dependencies add lies beyond this length, so cutting back
        // to it undoes the whole attempt.
        level.workingLengthBefore = workingList_.size();
        if (ResolutionTracer* tracer = Tracer()) tracer->CandidateTried(candidate);
        levels_.emplace_back();
        // Without a caller's set the new level reports into its own, which keeps a failed
        // candidate's conflicts apart from this level's until it is known that no other candidate
        // works.
        if (!Enter(levels_.back(), candidate, nullptr)) {
            ConflictSet childConflicts = std::move(levels_.back().ownConflicts);
            levels_.pop_back();
            // After the pop, levels_.back() is the level that tried the candidate again.
            CandidateFinished(levels_.back(), false, std::move(childConflicts));
        }
        return false;
    }

    // The candidate's resolution is over: take it, or undo it and go on.
    void CandidateFinished(ResolutionLevel& level, bool resolved, ConflictSet conflicts) {
        if (resolved) {
            // The candidate is added after its dependencies, so those newly chosen come before it.
            // If requested A needs B and B needs C, a working list that starts as A becomes A, C,
            // B.
            working_.Push(level.candidates[level.nextCandidate]);
            if (ResolutionTracer* tracer = Tracer()) {
                tracer->DependencySettled(*level.package->dependencies[level.nextDependency], true,
                                          level.candidates[level.nextCandidate]);
            }
            level.choosingCandidate = false;
            level.candidates.clear();
            ++level.nextDependency;
            return;
        }
        // Only the first failure is kept, so that a dependency on which each candidate fails
        // reports the conflicts of the candidate tried first.
        if (!level.failureRemembered) {
            level.rememberedConflicts = std::move(conflicts);
            level.failureRemembered = true;
        }
        // Must happen before the next candidate starts, or packages chosen for the failed one
        // would be found on the working list and settle its dependencies.
        working_.TruncateTo(level.workingLengthBefore);
        ++level.nextCandidate;
    }

    const catalogue::Catalogue& catalogue_;
    const Configuration& configuration_;
    const PackageList& workingList_;  // changed only through working_
    PackageNameIndex& working_;
    PackageList& pathList_;
    const Configuration& target_;
    bool reinstall_;
    bool autoSelectVisible_;
    // Keyed by upper-cased name and changed together with `pathList_` in Enter and LeavePath. A
    // name maps to a list because several packages of one name can be on the path.
    std::unordered_map<std::string, std::vector<const Package*>> pathByName_;
    // Levels are only added and removed at the back, so a deque keeps the
    // references of the levels below stable.
    std::deque<ResolutionLevel> levels_;
};

}  // namespace

// Takes a ready index, so that a caller resolving several packages against one working list builds
// it once.
bool ResolvePackage(const catalogue::Catalogue& catalogue, const Configuration& configuration,
                    const Package& package, PackageNameIndex& working, PackageList& pathList,
                    const Configuration& target, bool reinstall, bool autoSelectVisible,
                    ConflictSet& conflicts) {
    PackageResolver resolver(catalogue, configuration, working, pathList, target, reinstall,
                             autoSelectVisible);
    return resolver.Resolve(package, conflicts);
}

// For a single resolution over a plain list. The index is built for this call and dropped
// afterwards.
bool ResolvePackage(const catalogue::Catalogue& catalogue, const Configuration& configuration,
                    const Package& package, PackageList& workingList, PackageList& pathList,
                    const Configuration& target, bool reinstall, bool autoSelectVisible,
                    ConflictSet& conflicts) {
    PackageNameIndex working(workingList);
    return ResolvePackage(catalogue, configuration, package, working, pathList, target, reinstall,
                          autoSelectVisible, conflicts);
}

namespace {

// The upgrade that one step of a chain of dependents proposes: appended to the
// request list when it has a first candidate whose name the list lacks.
bool ProposeUpgrade(const catalogue::Catalogue& catalogue, const Configuration& target,
                    PackageList& requests, const Component* previous, const Component& element) {
    CandidateList candidates;
    // The first element of a chain has no previous one, so the need is made up from its own name
    // and installed version.
    if (previous == nullptr) {
        model::StrictDependency sameVersion(
            model::Identity{element.identity.name, element.identity.version, std::string()});
        candidates = FindCandidates(catalogue, target, sameVersion, CandidateVersionZero());
    } else {
        // Further along, the previous element depends on this one, so its link says which versions
        // are acceptable.
        const model::BaseDependency* needed = nullptr;
        for (const model::DependencyLink& link : previous->links) {
            if (model::EqualNoCase(link.dependency->name(), element.identity.name)) {
                needed = link.dependency.get();
                break;
            }
        }
        // Without such a dependency the element is passed over.
        if (needed == nullptr) return false;
        candidates = FindCandidates(catalogue, target, *needed, CandidateVersionZero());
    }
    if (candidates.empty()) return false;
    // Only the first candidate is considered. If its name is already requested, nothing is
    // proposed, and a second candidate is not looked at.
    if (FindPackageByName(requests, candidates.front()->identity.name) != nullptr) return false;
    requests.push_back(candidates.front());
    if (ResolutionTracer* tracer = Tracer()) tracer->UpgradeProposed(element, *candidates.front());
    return true;
}

}  // namespace

// Resolves the requests once. If any fails, it proposes upgrades for the broken chains and
// resolves the grown list a second time; if the last pass succeeds, it checks the OS entries of
// the result. On return `requests` holds the working list, while `conflicts` holds the findings of
// the first pass and, where one arises, the OS requirement.
model::ResultCode ResolveInstallRequest(const catalogue::Catalogue& catalogue,
                                        const Configuration& configuration, PackageList& requests,
                                        const Configuration& target, bool reinstall,
                                        ConflictSet& conflicts) {
    conflicts.clear();
    model::ResultCode result = model::ResultCode::Success;
    // Starting from the full request list lets each request see the others whatever their order:
    // if A needs B and both are requested, the requested B is used rather than a search in the
    // catalogue.
    PackageList working = requests;
    ResolutionTracer* const tracer = Tracer();
    if (tracer != nullptr) tracer->RequestStarted(requests, false);

    {
        // One index of the working list serves every request's resolution.
        PackageNameIndex indexed(working);
        for (const Package* package : requests) {
            PackageList path;
            // A set of its own, because ResolvePackage clears the one it is given. The loop goes
            // on after a failure, since the upgrade search needs the conflicts of all requests.
            ConflictSet packageConflicts;
            if (!ResolvePackage(catalogue, configuration, *package, indexed, path, target,
                                reinstall, false, packageConflicts)) {
                InsertAll(conflicts, packageConflicts);
                result = model::ResultCode::MissingRequired;
            }
        }
    }

    if (result != model::ResultCode::Success) {
        // Replacements that break installed dependents: offer an upgrade of a
        // dependent, or of a component between it and the replaced one.
        DependentPathWalk walk([&](const Component* previous, const Component& element) {
            return ProposeUpgrade(catalogue, target, requests, previous, element);
        });
        for (const model::ConflictEntry& entry : conflicts) {
            const Component* installed = configuration.FindInstalled(entry.identity.name);
            const Component* dependent = dynamic_cast<const Component*>(entry.item);
            // Leaves the conflicts that describe a blocked replacement. Those about an unmet
            // dependency name a package as their item or something that is not installed, and
            // offer no chain to walk.
            if (installed == nullptr || dependent == nullptr) continue;
            walk.Walk(*dependent, *installed);
        }

        // Starts over from the requests plus the proposed upgrades, which drops the candidates
        // chosen in the first pass. The index must be built after this assignment to match the
        // list. The pass runs even if no upgrade was proposed.
        working = requests;
        PackageNameIndex indexed(working);
        result = model::ResultCode::Success;
        if (tracer != nullptr) tracer->RequestStarted(requests, true);
        for (std::size_t i = 0; i < requests.size(); ++i) {
            PackageList path;
            ConflictSet discarded;
            if (!ResolvePackage(catalogue, configuration, *requests[i], indexed, path, target,
                                reinstall, false, discarded)) {
                result = model::ResultCode::MissingRequired;
                // The conflicts of this pass are discarded, so nothing is gained by resolving the
                // rest after a failure.
                break;
            }
        }
    }

    if (result == model::ResultCode::Success) {
        // Rises as entries are refused, and later entries are tested against the raised version.
        // With a target at 10.1, if entries for 10.2 and then 10.4 are refused, `required` ends at
        // 10.4 and the second package is the culprit.
        model::Version required = target.Os().version;
        const Package* culprit = nullptr;
        for (const Package* package : working) {
            for (const model::Identity& entry : package->osEntries) {
                if (!model::EqualNoCase(entry.name, target.Os().name)) continue;
                if (OsEntryMet(entry, target.Os().name, required)) continue;
                required = entry.version;
                culprit = package;
                if (tracer != nullptr) tracer->OsRequirementRaised(*package, entry);
                result = model::ResultCode::OsUpdateRequired;
                // A package raises the requirement at most once; its remaining entries are not
                // read.
                break;
            }
        }
        if (!model::Equal(required, target.Os().version) && culprit != nullptr) {
            conflicts.Insert(culprit, model::Identity{target.Os().name, required, std::string()});
        }
    }

    // Done on failure as well, so a caller that still needs its original list must keep a copy.
    requests = std::move(working);
    return result;
}

}  // namespace rtplan::resolve
