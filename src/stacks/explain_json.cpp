// SPDX-License-Identifier: Apache-2.0
// Identities, dependencies, candidate reasons and explanation trees as JSON and words.
#include "stacks/explain_json.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "model/compare_no_case.h"
#include "model/package.h"
#include "target/configuration.h"

namespace rtplan::stacks {

using resolve::CandidateTest;
using resolve::TracedCandidate;
using resolve::TracedDependency;
using resolve::TracedNeed;

// Each inner pair becomes one member of a JSON object, so a caller can add its own members to the
// returned head.
Json DocumentHead(const char* kind) {
    return Json{{"document", kind}, {"schemaVersion", kSchemaVersion}};
}

// The names are output words of their own and need not match the enumerator: Success is written as
// "Ok".
const char* CodeName(model::ResultCode code) {
    switch (code) {
        case model::ResultCode::Success:
            return "Ok";
        case model::ResultCode::InvalidArguments:
            return "InvalidArguments";
        case model::ResultCode::HasDependents:
            return "HasDependents";
        case model::ResultCode::DuplicateComponent:
            return "DuplicateComponent";
        case model::ResultCode::MissingRequired:
            return "MissingRequired";
        case model::ResultCode::WrongDevice:
            return "WrongDevice";
        case model::ResultCode::WrongOs:
            return "WrongOs";
        case model::ResultCode::OsUpdateRequired:
            return "OsUpdateRequired";
        case model::ResultCode::FileIoError:
            return "FileIoError";
        case model::ResultCode::CorruptConfiguration:
            return "CorruptConfiguration";
        case model::ResultCode::BufferOverflow:
            return "BufferOverflow";
        case model::ResultCode::UnsupportedFormatVersion:
            return "UnsupportedFormatVersion";
        case model::ResultCode::InvalidStack:
            return "InvalidStack";
        case model::ResultCode::IncompleteStack:
            return "IncompleteStack";
        case model::ResultCode::StackMissingPackages:
            return "StackMissingPackages";
        case model::ResultCode::AddonNotValid:
            return "AddonNotValid";
        case model::ResultCode::AddonNotInStack:
            return "AddonNotInStack";
        case model::ResultCode::InternalError:
            return "InternalError";
    }
    // Reached only by a value that is none of the cases above. With no default label in the
    // switch, a compiler can still warn when a new enumerator lacks a name.
    return "InternalError";
}

const char* VisibilityName(model::Visibility visibility) {
    switch (visibility) {
        case model::Visibility::Visible:
            return "Visible";
        case model::Visibility::Hidden:
            return "Hidden";
        case model::Visibility::System:
            return "System";
    }
    return "Visible";
}

Json IdentityJson(const model::Identity& identity) {
    return Json{
        {"name", identity.name}, {"version", identity.version.text()}, {"title", identity.title}};
}

// A missing identity becomes an explicit JSON null, so the member that holds it stays in the
// document.
Json NullableIdentity(const model::Identity* identity) {
    return identity == nullptr ? Json(nullptr) : IdentityJson(*identity);
}

std::string Title(const model::Identity& identity) {
    return identity.title.empty() ? identity.name : identity.title;
}

// Title plus version for use inside sentences. With version 12.1 the title "Nimbus RTOS 12.1" (16
// characters) has a space at index 16 - 4 - 1 = 11 and is left alone, while "Kit12.1" has a 't'
// there and becomes "Kit12.1 12.1". The strict size comparison must come first, because it keeps
// that index from wrapping below zero.
std::string Label(const model::Identity& identity) {
    std::string label = Title(identity);
    const std::string& version = identity.version.text();
    // A title that ends with its own version ("Nimbus RTOS 12.1") is not given it twice.
    const bool titled =
        label.size() > version.size() &&
        label.compare(label.size() - version.size(), version.size(), version) == 0 &&
        label[label.size() - version.size() - 1] == ' ';
    // The test for an empty version matters on its own: without it a title with no version would
    // gain a trailing space.
    if (!version.empty() && !titled) label += " " + version;
    return label;
}

// For version 2.0 the three kinds read ">= 2.0", "2.0 or compatible with 2.0" and "= 2.0". The
// wording has to fit after "is outside" and "is within" as well as after a title, since the
// sentences below use it in all three places.
std::string BoundText(const TracedDependency& dependency) {
    const std::string& version = dependency.identity.version.text();
    switch (dependency.kind) {
        case TracedDependency::Kind::Loose:
            return ">= " + version;
        case TracedDependency::Kind::Strict:
            return version + " or compatible with " + version;
        case TracedDependency::Kind::Exact:
            return "= " + version;
    }
    return version;
}

Json DependencyJson(const TracedDependency& dependency) {
    const char* kind = dependency.kind == TracedDependency::Kind::Loose    ? "loose"
                       : dependency.kind == TracedDependency::Kind::Strict ? "strict"
                                                                           : "exact";
    return Json{{"name", dependency.identity.name},
                {"title", dependency.identity.title},
                {"version", dependency.identity.version.text()},
                {"kind", kind},
                {"bound", BoundText(dependency)}};
}

// Uses Title and not Label because the bound already carries the version; Label would put it in
// the sentence twice.
std::string NeedText(const TracedDependency& dependency) {
    return Title(dependency.identity) + " " + BoundText(dependency);
}

Json LinkJson(const model::Identity& component, model::Visibility visibility,
              const TracedDependency* dependency) {
    return Json{
        {"component", IdentityJson(component)},
        {"visibility", VisibilityName(visibility)},
        {"dependency", dependency == nullptr ? Json(nullptr) : DependencyJson(*dependency)}};
}

// Both halves are written even when the target leaves one empty, so a refusal for the hardware
// shows that a value was not given instead of leaving a gap in the sentence.
std::string TargetHardwareText(const target::Configuration& target) {
    std::string text = "processor " + (target.Processor().empty() ? std::string("(none given)")
                                                                  : target.Processor());
    text += " and device group " +
            (target.DeviceGroup().empty() ? std::string("(none given)") : target.DeviceGroup());
    return text;
}

// The name is tested first: a version without an OS name still reads "no OS given".
std::string TargetOsText(const target::Configuration& target) {
    if (target.Os().name.empty()) return "no OS given";
    if (target.Os().version.text().empty()) return target.Os().name + " (no version given)";
    return target.Os().name + " " + target.Os().version.text();
}

namespace {

// The separator depends on the text so far and not on the position, so empty parts at the front
// leave no trace: {"", "a"} gives "a". An empty part further on does count: {"a", "", "b"} with ",
// " gives "a, , b".
std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

// An entry whose version has no components is written by name alone, which avoids a trailing space
// after it.
std::string OsEntriesText(const model::Package& package) {
    std::vector<std::string> parts;
    for (const model::Identity& entry : package.osEntries) {
        parts.push_back(entry.version.components().empty()
                            ? entry.name
                            : entry.name + " " + entry.version.text());
    }
    return Joined(parts, ", ");
}

// The OSVERSION the package needs for the target's OS (its first entry naming that OS).
std::string NeededOsVersion(const model::Package& package, const target::Configuration& target) {
    // The first entry that matches the OS name, ignoring case, decides, even if its version is
    // empty. An empty result therefore means either no matching entry or a matching entry without
    // a version; NeededOsText treats both alike.
    for (const model::Identity& entry : package.osEntries) {
        if (model::EqualNoCase(entry.name, target.Os().name)) return entry.version.text();
    }
    return std::string();
}

// The OS release the package needs: its entry for the target's OS, or all of its entries
// when the target names no OS of its own.
std::string NeededOsText(const model::Package& package, const target::Configuration& target) {
    const std::string version = NeededOsVersion(package, target);
    if (version.empty()) return OsEntriesText(package);
    return target.Os().name + " " + version;
}

// Raw values for programs, beside the sentence from RejectionText: an empty processor or device
// group stays an empty string here instead of "(none given)", and the classes are joined by a bare
// comma.
Json HardwareDetail(const model::Package& package, const target::Configuration& target) {
    return Json{{"processors", package.processors},
                {"deviceClasses", Joined(package.deviceClasses, ",")},
                {"processor", target.Processor()},
                {"deviceGroup", target.DeviceGroup()}};
}

// Works in two steps: the outcome settles the kind for all but rejected candidates, and only those
// go on to the second switch. That switch dereferences rejectedBy, so a candidate with outcome
// Rejected must have it set.
const char* ReasonKind(const TracedCandidate& candidate) {
    switch (candidate.outcome) {
        case TracedCandidate::Outcome::Chosen:
            return "chosen";
        case TracedCandidate::Outcome::Failed:
            // A failed candidate with no blocked replacements failed on its own needs.
            // RejectionText makes the same split, so kind and text have to be changed together.
            return candidate.blocked.empty() ? "needsUnmet" : "breaksDependent";
        case TracedCandidate::Outcome::PassedOver:
            return candidate.passedOver == resolve::PassOver::Visible ? "visibleNotBroughtAlong"
                                                                      : "notNewerThanInstalled";
        case TracedCandidate::Outcome::Rejected:
            break;
    }
    switch (*candidate.rejectedBy) {
        case CandidateTest::OsName:
            return "osName";
        case CandidateTest::Hardware:
            // Only a package that lists device classes and no processors is reported as
            // "deviceGroup"; one that lists both, or neither, counts as "processor".
            return candidate.package->processors.empty() &&
                           !candidate.package->deviceClasses.empty()
                       ? "deviceGroup"
                       : "processor";
        case CandidateTest::OldestCompatible:
            return "oldestCompatible";
        case CandidateTest::Dependency:
            return "versionOutsideBound";
        case CandidateTest::OsVersion:
            return "osVersionTooOld";
    }
    return "versionOutsideBound";
}

std::string BlockText(const resolve::TracedBlock& block) {
    return "replacing " + Label(block.replaced) + " would break " + Label(block.broken) +
           ", which needs " + NeedText(block.needed);
}

Json BlocksJson(const std::vector<resolve::TracedBlock>& blocks) {
    Json list = Json::array();
    for (const resolve::TracedBlock& block : blocks) {
        list.push_back(Json{{"dependent", IdentityJson(block.broken)},
                            {"replaced", IdentityJson(block.replaced)},
                            {"text", BlockText(block)}});
    }
    return list;
}

// Dereferences need.installed, so callers check it first, as UnmetText and NeedJson do. The Absent
// verdict gives an empty text.
std::string InstalledText(const TracedNeed& need) {
    const std::string label = Label(*need.installed);
    switch (need.installedVerdict) {
        case resolve::InstalledVerdict::MayStay:
            return "installed " + label + " fits";
        case resolve::InstalledVerdict::Rejected:
            return "installed " + label + " is outside " + BoundText(need.dependency);
        case resolve::InstalledVerdict::ResolvedAgain:
            return "a reinstall resolves " + label + " anew from the catalogue";
        case resolve::InstalledVerdict::WouldBreak:
            return "keeping " + label + " would break its own needs against the request";
        case resolve::InstalledVerdict::Absent:
            break;
    }
    return std::string();
}

// One candidate a version: a package built for several processors is one catalogue package
// per implementation, so of the implementations of one version the one that got furthest
// (not refused for the hardware) speaks for it.
std::vector<const TracedCandidate*> ByVersion(const TracedNeed& need) {
    // Holds pointers into need.candidates, so the list is valid only while need lives and its
    // candidates are not changed.
    std::vector<const TracedCandidate*> picked;
    for (const TracedCandidate& candidate : need.candidates) {
        // Searching the picked list keeps versions in the order they were first seen, which later
        // decides which package UnmetText names and how it orders its reasons.
        auto same = std::find_if(picked.begin(), picked.end(), [&](const TracedCandidate* kept) {
            return model::Equal(kept->package->identity.version,
                                candidate.package->identity.version);
        });
        if (same == picked.end()) {
            // Of three candidates of version 2.0 refused for hardware, OS version and hardware,
            // the first is kept here, the second replaces it in its slot below, and the third
            // changes nothing.
            picked.push_back(&candidate);
        } else if ((*same)->rejectedBy == CandidateTest::Hardware &&
                   candidate.rejectedBy != CandidateTest::Hardware) {
            *same = &candidate;
        }
    }
    return picked;
}

bool AllRejectedBy(const std::vector<const TracedCandidate*>& candidates, CandidateTest test) {
    // An empty list is not "all rejected". Without this line the loop would fall through to true,
    // and a caller that then takes front() would read from an empty vector.
    if (candidates.empty()) return false;
    for (const TracedCandidate* candidate : candidates) {
        if (candidate->outcome != TracedCandidate::Outcome::Rejected ||
            candidate->rejectedBy != test) {
            return false;
        }
    }
    return true;
}

// Why an unmet need is unmet, in one sentence: the real cause, not the bare need.
std::string UnmetText(const TracedNeed& need, const target::Configuration& target) {
    const std::string title = Title(need.dependency.identity);
    // An unmet need can still carry metBy: it is then the requested package of that name, which
    // lies outside the bound. This comes first because no catalogue candidate explains the refusal
    // better than the request itself.
    if (need.metBy != nullptr && need.how == TracedNeed::How::Unmet) {
        return "the requested " + Label(need.metBy->identity) + " is outside " +
               BoundText(need.dependency);
    }
    // With no candidates the cause is either an installed component that does not serve, whose own
    // verdict is quoted, or a catalogue without such a package.
    if (need.candidates.empty()) {
        if (need.installed)
            return InstalledText(need) + ", and no other package of " + title +
                   " is in the catalogue";
        return "no package of " + title + " is in the catalogue";
    }
    // From here on the tests look at one candidate per version. Otherwise a single implementation
    // for another processor would keep a shared cause, such as a too new OS, from being recognised
    // as the cause for all.
    const std::vector<const TracedCandidate*> versions = ByVersion(need);
    if (AllRejectedBy(versions, CandidateTest::Hardware))
        return "no package of " + title + " fits " + TargetHardwareText(target);
    if (AllRejectedBy(versions, CandidateTest::OsName))
        return "no package of " + title + " is made for " + target.Os().name;
    if (AllRejectedBy(versions, CandidateTest::OsVersion)) {
        // front() is valid because AllRejectedBy is false for an empty list. The first version
        // serves as the example in the sentence; the others may need different OS releases.
        const model::Package& first = *versions.front()->package;
        return "every package of " + title + " needs a newer OS than the target's (" +
               TargetOsText(target) + "): " + Label(first.identity) + " needs " +
               NeededOsText(first, target) + " or later";
    }
    if (AllRejectedBy(versions, CandidateTest::Dependency))
        return "no package of " + title + " is within " + BoundText(need.dependency);
    // Looked for before failed candidates, since it tells the user what to do: requesting this
    // package as well may meet the need.
    for (const TracedCandidate* candidate : versions) {
        if (candidate->outcome == TracedCandidate::Outcome::PassedOver &&
            candidate->passedOver == resolve::PassOver::Visible) {
            return Label(candidate->package->identity) +
                   " is Visible and never brought along: it must be requested too";
        }
    }
    // The first failed version speaks for all. A blocked replacement is named exactly, while unmet
    // needs get only a general sentence, because DeepestUnmet has already gone below such needs
    // where it could.
    for (const TracedCandidate* candidate : versions) {
        if (candidate->outcome == TracedCandidate::Outcome::Failed) {
            if (!candidate->blocked.empty()) return BlockText(candidate->blocked.front());
            return "every package of " + title + " that fits has needs that cannot be met";
        }
    }
    // Reached when the versions were turned down for different reasons, so each is listed, in the
    // form "1.0: reason; 2.0: reason".
    std::vector<std::string> reasons;
    for (const TracedCandidate* candidate : versions)
        reasons.push_back(candidate->package->identity.version.text() + ": " +
                          RejectionText(*candidate, need.dependency, target));
    return "no package of " + title + " can be taken (" + Joined(reasons, "; ") + ")";
}

// Needed because the tree is written by mutual recursion: NeedsJson calls NeedJson, which calls
// CandidateJson, which calls NeedsJson for the candidate's own needs. It ends at candidates
// without needs.
Json NeedJson(const TracedNeed& need, const target::Configuration& target);

Json NeedsJson(const std::vector<TracedNeed>& needs, const target::Configuration& target) {
    Json list = Json::array();
    for (const TracedNeed& need : needs) list.push_back(NeedJson(need, target));
    return list;
}

Json NeedJson(const TracedNeed& need, const target::Configuration& target) {
    // Stands for the Unmet case, which sets only the text.
    const char* how = "unmet";
    std::string text;
    // The cases rely on what goes with each value of how: Requested, OnPath and Candidate
    // dereference metBy, and Installed dereferences installed.
    switch (need.how) {
        case TracedNeed::How::Requested:
            how = "requested";
            text = "met by the requested " + Label(need.metBy->identity);
            break;
        case TracedNeed::How::OnPath:
            how = "onPath";
            text = "met by " + Label(need.metBy->identity) + ", which is being resolved";
            break;
        case TracedNeed::How::Installed:
            how = "installed";
            text = "met by the installed " + Label(*need.installed);
            break;
        case TracedNeed::How::Candidate:
            how = "candidate";
            text = "met by " + Label(need.metBy->identity);
            break;
        case TracedNeed::How::Unmet:
            text = UnmetText(need, target);
            break;
    }
    Json installed = nullptr;
    // Written whenever a component is installed, also when something else met the need, so a
    // reader can see why the installed one was or was not kept.
    if (need.installed) {
        installed = Json{{"component", IdentityJson(*need.installed)},
                         {"mayStay", need.installedVerdict == resolve::InstalledVerdict::MayStay},
                         {"text", InstalledText(need)}};
    }
    // All candidates are listed here, several of one version included; only the sentence in
    // UnmetText is reduced to one a version.
    Json candidates = Json::array();
    for (const TracedCandidate& candidate : need.candidates)
        candidates.push_back(CandidateJson(candidate, need.dependency, target));
    const model::Identity* metBy = nullptr;
    // met has to be tested too: an unmet need can carry the requested package that is outside the
    // bound, and that must not appear as what met it.
    if (need.met && need.metBy != nullptr) metBy = &need.metBy->identity;
    // An installed component is held in the need itself, so its identity takes precedence over
    // metBy. The pointer leads into need and is used only until the return.
    if (need.met && need.how == TracedNeed::How::Installed && need.installed)
        metBy = &*need.installed;
    return Json{{"by", IdentityJson(need.by->identity)},
                {"dependency", DependencyJson(need.dependency)},
                {"met", need.met},
                {"how", how},
                {"metBy", NullableIdentity(metBy)},
                {"installed", installed},
                {"candidates", candidates},
                {"text", text}};
}

// The first unmet need below needs, depth first, with the package that has it.
const TracedNeed* DeepestUnmet(const std::vector<TracedNeed>& needs) {
    // Suppose A needs B, and the only candidate for B failed because it needs C, which has no
    // candidates. The search goes from the need for B into that candidate and returns the need for
    // C, whose by is B, so the message names the pair at the root of the trouble. It follows the
    // first branch that leads to an unmet need, not the longest one.
    for (const TracedNeed& need : needs) {
        if (need.met) continue;
        for (const TracedCandidate& candidate : need.candidates) {
            // Only failed candidates are entered: a rejected or passed over one was turned down
            // for a reason of its own, not for its needs.
            if (candidate.outcome != TracedCandidate::Outcome::Failed) continue;
            if (const TracedNeed* deeper = DeepestUnmet(candidate.needs)) return deeper;
        }
        // Nothing unmet lies below, for instance because the failed candidates were blocked by
        // dependents, so this need is itself the cause.
        return &need;
    }
    return nullptr;
}

}  // namespace

// The sentence that goes with ReasonKind: both branch on the outcome first and on rejectedBy
// second, and a rejected candidate must have rejectedBy set. dependency is used only to quote the
// bound.
std::string RejectionText(const TracedCandidate& candidate, const TracedDependency& dependency,
                          const target::Configuration& target) {
    const model::Package& package = *candidate.package;
    switch (candidate.outcome) {
        case TracedCandidate::Outcome::Chosen:
            return "chosen";
        case TracedCandidate::Outcome::Failed:
            if (!candidate.blocked.empty()) return BlockText(candidate.blocked.front());
            return "its own needs cannot be met";
        case TracedCandidate::Outcome::PassedOver:
            if (candidate.passedOver == resolve::PassOver::Visible)
                return "a Visible package is never brought along; request it too";
            return "not newer than the installed component, which may stay";
        case TracedCandidate::Outcome::Rejected:
            break;
    }
    switch (*candidate.rejectedBy) {
        case CandidateTest::OsName:
            return "made for " + OsEntriesText(package) + ", not for " + target.Os().name;
        case CandidateTest::Hardware: {
            // The processors are named when there are any, and the device classes only in their
            // absence.
            std::string built = package.processors.empty()
                                    ? "device class " + Joined(package.deviceClasses, ", ")
                                    : package.processors;
            return "built for " + built + ", not for " + TargetHardwareText(target);
        }
        case CandidateTest::OldestCompatible:
            return "its oldest compatible version " + package.oldestCompatibleVersion.text() +
                   " is not the one required";
        case CandidateTest::Dependency:
            return "version " + package.identity.version.text() + " is outside " +
                   BoundText(dependency);
        case CandidateTest::OsVersion:
            return "needs " + NeededOsText(package, target) + " or later; the target has " +
                   TargetOsText(target);
    }
    return std::string();
}

Json CandidateJson(const TracedCandidate& candidate, const TracedDependency& dependency,
                   const target::Configuration& target) {
    // Rejected candidates are written as "passedOver" too; the kind inside reason tells the two
    // apart.
    const char* outcome = candidate.outcome == TracedCandidate::Outcome::Chosen   ? "chosen"
                          : candidate.outcome == TracedCandidate::Outcome::Failed ? "failed"
                                                                                  : "passedOver";
    Json reason{{"kind", ReasonKind(candidate)},
                {"text", RejectionText(candidate, dependency, target)}};
    // Safe to compare without testing for a value: an empty optional equals no test, so chosen,
    // failed and passed over candidates get no detail unless rejectedBy is set.
    if (candidate.rejectedBy == CandidateTest::Hardware)
        reason["detail"] = HardwareDetail(*candidate.package, target);
    if (candidate.rejectedBy == CandidateTest::OsVersion) {
        reason["detail"] = Json{{"os", target.Os().name},
                                {"required", NeededOsVersion(*candidate.package, target)},
                                {"target", target.Os().version.text()}};
    }
    return Json{{"package", IdentityJson(candidate.package->identity)},
                {"outcome", outcome},
                {"reason", reason},
                {"needs", NeedsJson(candidate.needs, target)}};
}

// One entry for each requested package, in the order of the request. Blocked replacements and
// needs are written for accepted roots as well, so the tree also shows how an accepted request was
// resolved.
Json RootsJson(const resolve::TracedRequest& request, const target::Configuration& target) {
    Json roots = Json::array();
    for (const resolve::TracedRoot& root : request.roots) {
        std::string text;
        // The text stays empty for an accepted root. For a refused one a blocked replacement is
        // reported before an unmet need, the same order as in UnmetSummary.
        if (!root.ok) {
            if (!root.blocked.empty()) {
                text = BlockText(root.blocked.front());
            } else if (const TracedNeed* unmet = DeepestUnmet(root.needs)) {
                text = Label(unmet->by->identity) + " needs " + NeedText(unmet->dependency) + ": " +
                       UnmetText(*unmet, target);
            }
        }
        roots.push_back(Json{{"package", IdentityJson(root.package->identity)},
                             {"outcome", root.ok ? "ok" : "refused"},
                             {"blockedReplacements", BlocksJson(root.blocked)},
                             {"needs", NeedsJson(root.needs, target)},
                             {"text", text}});
    }
    return roots;
}

// Gives the text of the first refused root that has a reason, worded as in RootsJson; a change to
// either wording belongs in both. A refused root with neither a block nor an unmet need is
// skipped, and the result is empty when no root yields a reason.
std::string UnmetSummary(const resolve::TracedRequest& request,
                         const target::Configuration& target) {
    for (const resolve::TracedRoot& root : request.roots) {
        if (root.ok) continue;
        if (!root.blocked.empty()) return BlockText(root.blocked.front());
        if (const TracedNeed* unmet = DeepestUnmet(root.needs)) {
            return Label(unmet->by->identity) + " needs " + NeedText(unmet->dependency) + ": " +
                   UnmetText(*unmet, target);
        }
    }
    return std::string();
}

Json OsRequirementJson(const resolve::TracedRequest& request, const target::Configuration& target) {
    // Both the required release and the package that calls for it must be known; otherwise the
    // result is JSON null, which a caller can pass on as the os part of an explanation.
    if (!request.osRequired || request.osCulprit == nullptr) return nullptr;
    const std::string& required = request.osRequired->version.text();
    // When the target names no OS, "name" is empty and the sentence lists the OS entries of the
    // culprit instead, as there is no name to put before the required version.
    return Json{{"name", target.Os().name},
                {"required", required},
                {"target", target.Os().version.text()},
                {"by", IdentityJson(request.osCulprit->identity)},
                {"text", Label(request.osCulprit->identity) + " needs " +
                             (target.Os().name.empty() ? OsEntriesText(*request.osCulprit)
                                                       : target.Os().name + " " + required) +
                             " or later; the target has " + TargetOsText(target)}};
}

// The parts are taken by value and moved, so a caller can hand over large trees without copying
// them into the arguments.
Json ExplanationJson(std::string summary, Json problems, Json roots, Json os) {
    return Json{{"summary", std::move(summary)},
                {"problems", std::move(problems)},
                {"roots", std::move(roots)},
                {"os", std::move(os)}};
}

// subject and object may be null and then appear as JSON null, so each problem has the same four
// members.
Json ProblemJson(const char* kind, const std::string& text, const model::Identity* subject,
                 const model::Identity* object) {
    return Json{{"kind", kind},
                {"text", text},
                {"subject", NullableIdentity(subject)},
                {"object", NullableIdentity(object)}};
}

// ---- text mapping ---------------------------------------------------------------------

namespace {

// Returns the length of the valid UTF-8 sequence that starts at the given position, or 0 if there
// is none. The position must lie inside the text, because the lead byte is read without a check.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // The range allowed for the second byte; four lead bytes narrow it below. Bytes after the
    // second use the full range 0x80 to 0xBF.
    unsigned char low = 0x80, high = 0xBF;
    // Starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms of ASCII. They end in
    // the last branch with 0, as do stray continuation bytes and leads above 0xF4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // A lower second byte would be an overlong form of a code point below U+0800.
        if (lead == 0xE0) low = 0xA0;
        // A higher second byte would encode a surrogate, U+D800 to U+DFFF, which UTF-8 does not
        // allow.
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // A lower second byte would be an overlong form of a code point below U+10000.
        if (lead == 0xF0) low = 0x90;
        // A higher second byte would pass U+10FFFF, the last code point.
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length test must stay first: it stops the evaluation before a sequence cut off at the
    // end of the text is read past its end.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

// text as UTF-8, each byte outside a valid sequence becoming the code point of its value.
bool MapToUtf8(const std::string& text, std::string& mapped) {
    bool changed = false;
    mapped.clear();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        if (length > 0) {
            mapped.append(text, at, length);
            at += length;
            continue;
        }
        // Only one byte is consumed, so a valid sequence that begins right after a bad byte is
        // still recognised.
        const auto byte = static_cast<unsigned char>(text[at++]);
        // The byte is at least 0x80 here, since ASCII counts as valid, so its code point takes
        // exactly two bytes: 0xE9 gives 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 = 0xA9.
        mapped.push_back(static_cast<char>(0xC0 | (byte >> 6)));
        mapped.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        changed = true;
    }
    return changed;
}

std::string Hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (char c : text) {
        // Without the cast a byte from 0x80 up could be negative where char is signed, and the
        // shift would then index before the digits.
        const auto byte = static_cast<unsigned char>(c);
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0F]);
    }
    return hex;
}

// Rewrites the tree in place. A changed string that is a member of an object gets a sibling with
// its original bytes in hex: "name" holding the lone byte E9 becomes U+00E9 and "nameBytes"
// becomes "e9". Strings in arrays, or a string as the whole document, are mapped without such a
// record, having no key to hang it on.
void MapTexts(Json& value) {
    std::string mapped;
    if (value.is_string()) {
        if (MapToUtf8(value.get_ref<const std::string&>(), mapped)) value = mapped;
        return;
    }
    if (value.is_array()) {
        for (Json& item : value) MapTexts(item);
        return;
    }
    if (!value.is_object()) return;
    // Collected first and added after the loop, because inserting members while iterating over the
    // object could invalidate the iteration or make it visit the new ones.
    std::vector<std::pair<std::string, std::string>> originals;
    for (auto& [key, member] : value.items()) {
        if (!member.is_string()) {
            MapTexts(member);
            continue;
        }
        const std::string& text = member.get_ref<const std::string&>();
        if (MapToUtf8(text, mapped)) {
            // Must come before the assignment: text refers to the string inside member, which the
            // next line overwrites.
            originals.emplace_back(key + "Bytes", Hex(text));
            member = mapped;
        }
    }
    for (auto& [key, hex] : originals) value[key] = hex;
}

}  // namespace

// The document is taken by value, so the mapping does not touch the caller's copy. It has to run
// before dump(), which by default throws on a string that is not valid UTF-8.
std::string DumpDocument(Json document) {
    MapTexts(document);
    return document.dump();
}

}  // namespace rtplan::stacks
