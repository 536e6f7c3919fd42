// SPDX-License-Identifier: Apache-2.0
// Candidate selection: the catalogue packages that can satisfy one dependency on
// one target, best candidate first, and the tests the choice rests on.
#ifndef RTPLAN_RESOLVE_CANDIDATE_SELECTION_H
#define RTPLAN_RESOLVE_CANDIDATE_SELECTION_H

#include <deque>
#include <string_view>
#include <vector>

#include "model/dependency.h"
#include "model/identity.h"
#include "model/package.h"
#include "model/version.h"

namespace rtplan::catalogue {
class Catalogue;
}

namespace rtplan::target {
class Configuration;
}

namespace rtplan::resolve {

// Packages of the catalogue (not owned), best first. The callers need front
// access, iteration in order and removal while iterating; a vector serves all
// three (the lists are short: the packages of one name).
using CandidateList = std::vector<const model::Package*>;

// True when entry names osName (ignoring case) and either the entry gives no
// OS version (absent, empty or all zeros) or osVersion is not lower than it.
bool OsEntryMet(const model::Identity& entry, std::string_view osName,
                const model::Version& osVersion);

// True when challenger is to be preferred to incumbent: the higher VERSION; on
// equal VERSIONs the one with the higher OLDESTCOMPATIBLEVERSION (having one
// beats having none); when neither has one, the one with fewer dependencies
// that the configuration's installed components leave unmet; and when that is
// even, the score over same-named (case-sensitive) dependency pairs, where a
// challenger dependency lower than the incumbent's counts +1 and any other
// pair -1, negative meaning better. With no shared name the incumbent stays.
bool IsBetterCandidate(const target::Configuration& configuration, const model::Package& challenger,
                       const model::Package& incumbent);

// The catalogue packages that satisfy dependency on target, best first.
//
// A package is a candidate when, tested in this order: it accepts the target's
// OS name (MatchesOsName), it matches the target's processor and device group
// (MatchesHardware), the text of requiredOldestCompatible is exactly "0" (which
// switches this test off) or the package's OLDESTCOMPATIBLEVERSION equals it,
// and the dependency accepts it.
//
// Order: the candidates are visited in catalogue order with a running best;
// a challenger that IsBetterCandidate prefers displaces the best, which goes to
// the front of the list, otherwise the challenger goes to the end. The final
// best is put in front. So the list is: the final best, the earlier bests most
// recently displaced first, then the never-best in catalogue order. This is not
// a full sort: a late entry can be better than a displaced best before it.
//
// Then every candidate with OS entries of which none satisfies OsEntryMet for
// the target's OS name and version is removed; the order of the rest stays.
// An empty target OS name therefore removes every candidate with OS entries.
//
// The candidates come from catalogue: the one the exports use, or one a test
// builds. Only packages whose name equals the dependency's ignoring case can
// satisfy it, so the catalogue is read through its index by name; the result is
// the same as a scan of every package.
CandidateList FindCandidates(const catalogue::Catalogue& catalogue,
                             const target::Configuration& target,
                             const model::BaseDependency& dependency,
                             const model::Version& requiredOldestCompatible);

}  // namespace rtplan::resolve

#endif  // RTPLAN_RESOLVE_CANDIDATE_SELECTION_H
