// SPDX-License-Identifier: Apache-2.0
// Dependency closure: whether requested catalogue packages can be installed on a
// configuration, which further packages they bring along, and why not.
#ifndef RTPLAN_RESOLVE_DEPENDENCY_CLOSURE_H
#define RTPLAN_RESOLVE_DEPENDENCY_CLOSURE_H

#include <string_view>
#include <vector>

#include "model/component.h"
#include "model/conflict_set.h"
#include "model/package.h"
#include "model/result_code.h"
#include "resolve/package_name_index.h"

namespace rtplan::catalogue {
class Catalogue;
}

namespace rtplan::target {
class Configuration;
}

namespace rtplan::resolve {

// Catalogue packages (not owned), in request order. Packages in such a list are
// identified by name: a lookup finds the first one whose name equals the name
// ignoring case.
using model::PackageList;
// Installed components (not owned).
using ConstComponentList = std::vector<const model::Component*>;

// Two configurations take part in a resolution: `configuration`, whose
// installed components are consulted, and `target`, whose OS identity,
// processor and device group choose candidates (and whose OS version is
// checked at the end). Every caller except the stack listing passes the same
// object for both. The candidates come from `catalogue`, which every resolution
// and planning call takes first (the exports pass the process-wide one). Nothing
// here changes either configuration or the catalogue.

// True when some requested package is installed already: an installed
// component of its name (ignoring case) has an equal VERSION.
bool IsReinstall(const target::Configuration& configuration, const PackageList& requests);

// Closes requests over their dependencies. Clears conflicts, then:
// 1. Resolves every request in order (ResolvePackage, fresh path list, against
//    one working list that starts as a copy of requests and keeps what each
//    resolution brought along). A failure adds that request's conflicts and
//    makes the result MissingRequired; the other requests are still resolved.
// 2. Upgrade retry, after a failure: for each conflict (E, X), in set order,
//    where E is an installed component and a component of X's name is
//    installed, walk the chains of dependents from E down to that component
//    (DependentPathWalk, same result as FindDependentPaths): at E look for the
//    best package of E's name that a StrictDependency on E's identity accepts,
//    further down for the best package the previous element's dependency of the
//    element's name accepts; the first such candidate whose name the request
//    list does not hold yet is appended to requests and ends the chain. Then
//    all of requests is resolved again from scratch; the first failure gives
//    MissingRequired. The first pass's conflicts stay, also on success.
// 3. Only when the resolution succeeded: the OS check. Going through the
//    working list, a package whose first OS entry naming the target's OS is not
//    met by the version required so far raises the required version to that
//    entry's OSVERSION and becomes the culprit; if the required version ends
//    above the target's OS version, (culprit, (target OS name, required
//    version, empty title)) is added and the result is OsUpdateRequired.
// 4. requests is replaced by the working list: the requests followed by the
//    packages brought along, each after its own dependencies.
// Returns Success, MissingRequired or OsUpdateRequired.
model::ResultCode ResolveInstallRequest(const catalogue::Catalogue& catalogue,
                                        const target::Configuration& configuration,
                                        PackageList& requests, const target::Configuration& target,
                                        bool reinstall, model::ConflictSet& conflicts);

// Resolves one package against the working list (extended in place by what it
// brings along) and the path list (the packages being resolved above it; left
// as it was on return). Clears conflicts first. Returns false with the reasons
// in conflicts when the package cannot be installed.
//
// First the replacement check: when a component of the package's name is
// installed, each of its dependents D that is not itself being replaced
// (CollectAffectedDependents) and whose dependency of the package's name
// (first one, name compared with case significant) rejects the package makes
// the package fail, with (E, installed component's identity) for every
// affected Visible dependent E; the package's own dependencies are then not
// looked at. Otherwise each dependency d, in order, is met by, in this order
// of preference:
// - a package of d's name in the working list (a requested package is never
//   replaced: when d rejects it, (package, d's identity) is the conflict);
// - a package of d's name on the path list (same rule; this ends cycles);
// - an upgrade: the catalogue candidates (FindCandidates on target, best
//   first) are tried in order, each resolved recursively; one that resolves is
//   appended to the working list and meets d. An installed component of d's
//   name "may stay" when d accepts it, it keeps its own links consistent with
//   the working list (InstalledStaysConsistent), and reinstall is off or the
//   component is Visible and autoSelectVisible is off; then only candidates
//   with a higher VERSION are tried, and no Visible one. Visible candidates are
//   tried only when autoSelectVisible is set. A failed candidate leaves the
//   working list exactly as it was before it was tried;
// - the installed component itself, when it may stay;
// - otherwise d fails: the conflicts of the first candidate that failed, or
//   (package, d's identity) when no candidate was tried.
// autoSelectVisible is false for every call of this subsystem; the linked
// component queries may pass true.
//
// Runs without recursion: an explicit stack of resolution levels, visited in
// exactly the order of the recursive description, so a chain of any depth is
// safe. A failed candidate is undone by cutting the working list back to its
// length before the attempt (resolution only ever appends to it).
bool ResolvePackage(const catalogue::Catalogue& catalogue,
                    const target::Configuration& configuration, const model::Package& package,
                    PackageList& workingList, PackageList& pathList,
                    const target::Configuration& target, bool reinstall, bool autoSelectVisible,
                    model::ConflictSet& conflicts);
// The same on a working list behind its name index (the index makes every change to it),
// which a caller resolving several packages over one list keeps between the calls.
bool ResolvePackage(const catalogue::Catalogue& catalogue,
                    const target::Configuration& configuration, const model::Package& package,
                    PackageNameIndex& working, PackageList& pathList,
                    const target::Configuration& target, bool reinstall, bool autoSelectVisible,
                    model::ConflictSet& conflicts);

// Whether the installed component keeps its links valid against the working
// list: for each link (d, r), in order, a package of d's name in the working
// list must be accepted by d; otherwise, unless r is in visited, r is appended
// to visited and must itself stay consistent. A link left unresolved (r null,
// possible after a letter-case difference between a dependency and the name of
// what satisfied it) has nothing below it to check: only the working-list test
// applies to it. Runs without recursion, same order.
bool InstalledStaysConsistent(const target::Configuration& configuration,
                              const model::Component& installed, const PackageList& workingList,
                              ConstComponentList& visited);

// Whether an installed dependent needs nothing from a replacement: true when
// the working list holds a package of its name (it is being replaced itself);
// false, with the dependent appended to affected, when it is Visible; for a
// Hidden or System dependent, the conjunction over its own dependents not yet
// in visited (each appended to visited and examined, every one of them even
// after a false). A Hidden or System dependent without dependents gives true.
// Runs without recursion, same order.
bool CollectAffectedDependents(const target::Configuration& configuration,
                               const model::Component& dependent, const PackageList& workingList,
                               ConstComponentList& affected, ConstComponentList& visited);

// The first package of the list whose name equals name ignoring case, or null.
const model::Package* FindPackageByName(const PackageList& list, std::string_view name);

}  // namespace rtplan::resolve

#endif  // RTPLAN_RESOLVE_DEPENDENCY_CLOSURE_H
