// SPDX-License-Identifier: Apache-2.0
// Candidate selection: filter the catalogue for one dependency on one target,
// order the candidates by preference and prune those for a newer OS version.
#include "resolve/candidate_selection.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "catalogue/catalogue.h"
#include "model/compare_no_case.h"
#include "resolve/resolution_tracer.h"
#include "target/configuration.h"

namespace rtplan::resolve {

using model::Package;
using model::Version;

bool OsEntryMet(const model::Identity& entry, std::string_view osName, const Version& osVersion) {
    if (!model::EqualNoCase(entry.name, osName)) return false;
    return entry.version.components().empty() || model::NotLower(osVersion, entry.version);
}

namespace {

// How many of the package's dependencies the installed components leave
// unmet: no installed component of the name, or one the dependency rejects.
int UnmetDependencies(const target::Configuration& configuration, const Package& package) {
    int unmet = 0;
    for (const std::unique_ptr<model::BaseDependency>& dependency : package.dependencies) {
        const model::Component* installed = configuration.FindInstalled(dependency->name());
        if (installed == nullptr || !dependency->IsSatisfiedBy(*installed)) ++unmet;
    }
    return unmet;
}

}  // namespace

bool IsBetterCandidate(const target::Configuration& configuration, const Package& challenger,
                       const Package& incumbent) {
    const Version& a = challenger.identity.version;
    const Version& b = incumbent.identity.version;
    if (model::Lower(b, a)) return true;
    if (!model::Equal(a, b)) return false;

    // An OLDESTCOMPATIBLEVERSION counts as given when its text is not empty.
    const bool challengerHasOldest = !challenger.oldestCompatibleVersion.text().empty();
    const bool incumbentHasOldest = !incumbent.oldestCompatibleVersion.text().empty();
    if (challengerHasOldest) {
        if (!incumbentHasOldest) return true;
        return model::Lower(incumbent.oldestCompatibleVersion, challenger.oldestCompatibleVersion);
    }
    if (incumbentHasOldest) return false;

    int score =
        UnmetDependencies(configuration, challenger) - UnmetDependencies(configuration, incumbent);
    if (score != 0) return score < 0;

    for (const std::unique_ptr<model::BaseDependency>& x : challenger.dependencies) {
        for (const std::unique_ptr<model::BaseDependency>& y : incumbent.dependencies) {
            if (x->name() != y->name()) continue;
            score += model::Lower(x->version(), y->version()) ? 1 : -1;
        }
    }
    return score < 0;
}

namespace {

// The candidate search over packages given one by one in catalogue order.
template <typename ForEachPackage>
CandidateList SelectCandidates(ForEachPackage&& forEachPackage, const target::Configuration& target,
                               const model::BaseDependency& dependency,
                               const Version& requiredOldestCompatible) {
    const bool oldestFilterOff = requiredOldestCompatible.text() == "0";

    // Displaced bests are put at the front one after the other, so the most
    // recently displaced ends up first; a deque keeps that cheap.
    std::deque<const Package*> ordered;
    const Package* best = nullptr;
    ResolutionTracer* const tracer = Tracer();
    // Only packages of the dependency's name are ever offered here (FindCandidates visits
    // no other), so each failed test is a reason worth telling.
    auto reject = [&](const Package& package, CandidateTest failed) {
        if (tracer != nullptr && model::EqualNoCase(package.identity.name, dependency.name()))
            tracer->CandidateRejected(dependency, package, failed);
    };
    forEachPackage([&](const Package& package) {
        if (!package.MatchesOsName(target.Os().name)) return reject(package, CandidateTest::OsName);
        if (!package.MatchesHardware(target.Processor(), target.DeviceGroup()))
            return reject(package, CandidateTest::Hardware);
        if (!oldestFilterOff &&
            !model::Equal(package.oldestCompatibleVersion, requiredOldestCompatible)) {
            return reject(package, CandidateTest::OldestCompatible);
        }
        if (!dependency.IsSatisfiedBy(package)) return reject(package, CandidateTest::Dependency);

        if (best == nullptr) {
            best = &package;
        } else if (IsBetterCandidate(target, package, *best)) {
            ordered.push_front(best);
            best = &package;
        } else {
            ordered.push_back(&package);
        }
    });
    if (best != nullptr) ordered.push_front(best);

    CandidateList candidates;
    candidates.reserve(ordered.size());
    for (const Package* package : ordered) {
        bool keep = package->osEntries.empty();
        for (const model::Identity& entry : package->osEntries) {
            if (OsEntryMet(entry, target.Os().name, target.Os().version)) {
                keep = true;
                break;
            }
        }
        if (keep) {
            candidates.push_back(package);
        } else {
            reject(*package, CandidateTest::OsVersion);
        }
    }
    return candidates;
}

}  // namespace

CandidateList FindCandidates(const catalogue::Catalogue& catalogue,
                             const target::Configuration& target,
                             const model::BaseDependency& dependency,
                             const Version& requiredOldestCompatible) {
    return SelectCandidates(
        [&](auto&& visit) { catalogue.ForEachPackageNamed(dependency.name(), visit); }, target,
        dependency, requiredOldestCompatible);
}

}  // namespace rtplan::resolve
