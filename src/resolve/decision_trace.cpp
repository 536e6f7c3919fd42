// SPDX-License-Identifier: Apache-2.0
// The decision tree of the planner, filled hook by hook in the order the planner decides.
#include "resolve/decision_trace.h"

#include "model/compare_no_case.h"
#include "model/component.h"
#include "model/dependency.h"
#include "model/software_stack.h"
#include "model/stack_item.h"

namespace rtplan::resolve {

// Records the planner's decisions as a tree: requests hold roots, roots hold needs, and needs hold
// candidates with needs of their own. PackageEntered pushes a frame pointing into the tree and
// PackageLeft pops it; in between, the dependency and candidate hooks write to the last need of
// the innermost frame. searching_ marks the span in which rejected candidates belong to that need,
// while rejections made with no frame open are kept aside for StackItemWithoutPackage. Deciding
// and LastSucceeded read the requests from the latest backwards.
TracedDependency TraceDependency(const model::BaseDependency& dependency) {
    TracedDependency traced;
    traced.identity = dependency.identity;
    // ExactVersionDependency derives from StrictDependency: test it first.
    if (dynamic_cast<const model::ExactVersionDependency*>(&dependency) != nullptr) {
        traced.kind = TracedDependency::Kind::Exact;
    } else if (dynamic_cast<const model::StrictDependency*>(&dependency) != nullptr) {
        traced.kind = TracedDependency::Kind::Strict;
    }
    return traced;
}

// One failed root fails the whole request; a request without roots counts as not failed.
bool TracedRequest::Failed() const {
    for (const TracedRoot& root : roots) {
        if (!root.ok) return true;
    }
    return false;
}

// The latest request that failed or raised an OS requirement wins, else the last one. If the first
// of three succeeded, the second failed and the third succeeded without an OS requirement, the
// second is returned.
const TracedRequest* DecisionTrace::Deciding() const {
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
        if (it->Failed() || it->osRequired) return &*it;
    }
    return requests_.empty() ? nullptr : &requests_.back();
}

// Unlike in Deciding, an OS requirement does not matter here. Null when there is no request or
// each one failed.
const TracedRequest* DecisionTrace::LastSucceeded() const {
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
        if (!it->Failed()) return &*it;
    }
    return nullptr;
}

// Needs of outer frames are out of reach until PackageLeft has popped the inner ones. Null when no
// package is open or the innermost has started no dependency yet.
TracedNeed* DecisionTrace::OpenNeed() {
    if (frames_.empty() || frames_.back().needs->empty()) return nullptr;
    return &frames_.back().needs->back();
}

void DecisionTrace::CandidateRejected(const model::BaseDependency& dependency,
                                      const model::Package& package, CandidateTest failed) {
    TracedCandidate candidate;
    candidate.package = &package;
    candidate.outcome = TracedCandidate::Outcome::Rejected;
    candidate.rejectedBy = failed;
    if (searching_) {
        if (TracedNeed* need = OpenNeed()) need->candidates.push_back(std::move(candidate));
        return;
    }
    // Inside an open package but outside a search, a rejection belongs to no need and is dropped.
    if (!frames_.empty()) return;
    // The loose list serves one name at a time: rejections for "A", "a" and then "B" leave only
    // the one for "B".
    if (!model::EqualNoCase(looseName_, dependency.name())) {
        looseName_ = dependency.name();
        looseRejections_.clear();
    }
    looseRejections_.push_back(std::move(candidate));
}

void DecisionTrace::RequestStarted(const std::vector<const model::Package*>&, bool secondPass) {
    requests_.emplace_back();
    requests_.back().secondPass = secondPass;
    // Open frames point into an earlier request, which may move when requests_ grows, so none may
    // outlive this call.
    frames_.clear();
    searching_ = false;
}

void DecisionTrace::PackageEntered(const model::Package& package) {
    if (requests_.empty()) requests_.emplace_back();
    if (frames_.empty()) {
        // A root is added only while no frame is open, so growing the list cannot move anything a
        // frame points at.
        TracedRoot& root = requests_.back().roots.emplace_back();
        root.package = &package;
        frames_.push_back(Frame{&root.needs, &root.blocked, &root.ok, nullptr});
        return;
    }
    TracedNeed* need = OpenNeed();
    // A nested package hangs on the candidate that CandidateTried has just added, so that hook
    // must come before this one.
    if (need == nullptr || need->candidates.empty()) return;
    TracedCandidate& candidate = need->candidates.back();
    frames_.push_back(Frame{&candidate.needs, &candidate.blocked, nullptr, &candidate});
}

void DecisionTrace::ReplacementBlocked(const model::Package&, const model::Component& replaced,
                                       const model::Component& broken,
                                       const model::BaseDependency& needed) {
    if (frames_.empty()) return;
    frames_.back().blocked->push_back(
        TracedBlock{replaced.identity, broken.identity, TraceDependency(needed)});
}

void DecisionTrace::PackageLeft(const model::Package&, bool ok) {
    if (frames_.empty()) return;
    // Copied because pop_back ends the life of the element.
    Frame frame = frames_.back();
    frames_.pop_back();
    // A root frame carries ok and a nested one carries candidate, so just one of these two steps
    // applies. Success of a nested package is not marked here but by DependencySettled.
    if (frame.ok != nullptr) *frame.ok = ok;
    if (frame.candidate != nullptr && !ok)
        frame.candidate->outcome = TracedCandidate::Outcome::Failed;
}

void DecisionTrace::DependencyStarted(const model::Package& package,
                                      const model::BaseDependency& dependency) {
    if (frames_.empty()) return;
    TracedNeed& need = frames_.back().needs->emplace_back();
    need.by = &package;
    need.dependency = TraceDependency(dependency);
}

void DecisionTrace::DependencyPresent(const model::BaseDependency&, const model::Package& present,
                                      bool onPath, bool accepted) {
    TracedNeed* need = OpenNeed();
    if (need == nullptr) return;
    need->metBy = &present;
    need->met = accepted;
    need->how = accepted ? (onPath ? TracedNeed::How::OnPath : TracedNeed::How::Requested)
                         : TracedNeed::How::Unmet;
    // The refused package is also listed as a candidate, so the tree shows which package was
    // refused and by which test.
    if (!accepted) {
        TracedCandidate candidate;
        candidate.package = &present;
        candidate.outcome = TracedCandidate::Outcome::Rejected;
        candidate.rejectedBy = CandidateTest::Dependency;
        need->candidates.push_back(std::move(candidate));
    }
}

void DecisionTrace::InstalledConsidered(const model::BaseDependency&,
                                        const model::Component* installed,
                                        InstalledVerdict verdict) {
    TracedNeed* need = OpenNeed();
    if (need == nullptr) return;
    // Without an installed component the need's installed fields keep their initial state, but the
    // verdict is still recorded.
    if (installed != nullptr) {
        need->installed = installed->identity;
        need->installedVisibility = installed->visibility;
    }
    need->installedVerdict = verdict;
    searching_ = true;  // the candidate search follows at once
}

void DecisionTrace::CandidatePassedOver(const model::Package& candidate, PassOver why) {
    searching_ = false;
    TracedNeed* need = OpenNeed();
    if (need == nullptr) return;
    TracedCandidate& traced = need->candidates.emplace_back();
    traced.package = &candidate;
    traced.outcome = TracedCandidate::Outcome::PassedOver;
    traced.passedOver = why;
}

void DecisionTrace::CandidateTried(const model::Package& candidate) {
    searching_ = false;
    TracedNeed* need = OpenNeed();
    if (need == nullptr) return;
    TracedCandidate& traced = need->candidates.emplace_back();
    traced.package = &candidate;
    // Failed is the starting outcome; it stands unless DependencySettled names a taken package and
    // turns it into Chosen.
    traced.outcome = TracedCandidate::Outcome::Failed;
}

void DecisionTrace::DependencySettled(const model::BaseDependency&, bool met,
                                      const model::Package* taken) {
    searching_ = false;
    TracedNeed* need = OpenNeed();
    if (need == nullptr) return;
    need->met = met;
    if (taken != nullptr) {
        need->how = TracedNeed::How::Candidate;
        need->metBy = taken;
        // Candidates are appended as they are tried, so the taken one must be the last entry when
        // this is called.
        if (!need->candidates.empty())
            need->candidates.back().outcome = TracedCandidate::Outcome::Chosen;
    } else {
        // Met without a taken package means that the installed component was enough.
        need->how = met ? TracedNeed::How::Installed : TracedNeed::How::Unmet;
    }
}

void DecisionTrace::UpgradeProposed(const model::Component& element,
                                    const model::Package& proposal) {
    if (requests_.empty()) return;
    requests_.back().upgrades.emplace_back(element.identity, &proposal);
}

void DecisionTrace::OsRequirementRaised(const model::Package& package,
                                        const model::Identity& entry) {
    if (requests_.empty()) return;
    requests_.back().osCulprit = &package;
    // Setting this makes Deciding pick the request even when its roots succeeded; a later call
    // replaces both culprit and entry.
    requests_.back().osRequired = entry;
}

void DecisionTrace::RemovalCascaded(const model::Component& component,
                                    const model::Component& from) {
    // The upper-case key makes the name's ASCII case irrelevant; a second cascade onto the same
    // component replaces the first.
    cascades_[model::ToUpperAscii(component.identity.name)] = from.identity;
}

void DecisionTrace::RemovalBlocked(const model::Component& requested,
                                   const model::Component& blocker) {
    blocks_.emplace_back(requested.identity, blocker.identity);
}

void DecisionTrace::RequestCheckFailed(const model::Package& package, const model::Package* other,
                                       RequestCheck check) {
    TracedRequestCheck traced;
    traced.package = &package;
    traced.other = other;
    traced.kind = check == RequestCheck::Duplicate  ? TracedRequestCheck::Kind::Duplicate
                  : check == RequestCheck::Hardware ? TracedRequestCheck::Kind::Hardware
                                                    : TracedRequestCheck::Kind::OsName;
    checks_.push_back(traced);
}

void DecisionTrace::StackNotOffered(const model::SoftwareStack& stack, StackRejection why) {
    notOffered_[stack.name] = why;
}

void DecisionTrace::StackItemWithoutPackage(const model::SoftwareStack&,
                                            const model::StackItem& item) {
    std::vector<TracedCandidate> rejected;
    // The loose rejections count only if they were gathered for this item's name. Otherwise the
    // item is still recorded, with an empty list.
    if (model::EqualNoCase(looseName_, item.identity.name)) rejected = looseRejections_;
    itemsWithout_[item.identity.name] = std::move(rejected);
}

}  // namespace rtplan::resolve
