// SPDX-License-Identifier: Apache-2.0
// A tracer that keeps the planner's decisions as a tree: for each resolution of a request,
// every requested package with its needs, the candidates looked at for each need and what
// became of them; beside it the removals that cascaded or were blocked, the request checks
// that failed and the stacks the listing did not offer.
#ifndef RTPLAN_RESOLVE_DECISION_TRACE_H
#define RTPLAN_RESOLVE_DECISION_TRACE_H

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/identity.h"
#include "model/package.h"
#include "resolve/resolution_tracer.h"

namespace rtplan::resolve {

// What a dependency asks for, copied so that it outlives the object that held it.
struct TracedDependency {
    model::Identity identity;
    enum class Kind { Loose, Strict, Exact } kind = Kind::Loose;
};
TracedDependency TraceDependency(const model::BaseDependency& dependency);

struct TracedNeed;

// Replacing `replaced` by the package would break the Visible `broken`.
struct TracedBlock {
    model::Identity replaced;
    model::Identity broken;
    TracedDependency needed;
};

struct TracedCandidate {
    const model::Package* package = nullptr;  // catalogue package (lives as long as the process)
    enum class Outcome { Rejected, PassedOver, Failed, Chosen } outcome = Outcome::Failed;
    std::optional<CandidateTest> rejectedBy;
    std::optional<PassOver> passedOver;
    std::vector<TracedBlock> blocked;  // when tried
    std::vector<TracedNeed> needs;     // when tried
};

struct TracedNeed {
    const model::Package* by = nullptr;
    TracedDependency dependency;
    enum class How { Unmet, Requested, OnPath, Installed, Candidate } how = How::Unmet;
    bool met = false;
    const model::Package* metBy = nullptr;  // the package present or chosen
    std::optional<model::Identity> installed;
    std::optional<model::Visibility> installedVisibility;
    InstalledVerdict installedVerdict = InstalledVerdict::Absent;
    std::vector<TracedCandidate> candidates;
};

struct TracedRoot {
    const model::Package* package = nullptr;
    bool ok = true;
    std::vector<TracedBlock> blocked;
    std::vector<TracedNeed> needs;
};

struct TracedRequest {
    bool secondPass = false;
    std::vector<TracedRoot> roots;
    std::vector<std::pair<model::Identity, const model::Package*>> upgrades;  // element, proposal
    const model::Package* osCulprit = nullptr;
    std::optional<model::Identity> osRequired;
    bool Failed() const;
};

// A request check of InstallPackages that refused a package.
struct TracedRequestCheck {
    const model::Package* package = nullptr;
    const model::Package* other = nullptr;  // the duplicate's partner
    enum class Kind { Duplicate, Hardware, OsName } kind = Kind::Hardware;
};

class DecisionTrace : public ResolutionTracer {
public:
    const std::vector<TracedRequest>& Requests() const { return requests_; }
    // The resolution a verdict rests on: the last one that failed, else the last one.
    const TracedRequest* Deciding() const;
    // The last resolution that succeeded, or null.
    const TracedRequest* LastSucceeded() const;

    // Hidden components removed because nothing needed them any more, with the component
    // whose removal freed them (by upper-cased name of the freed one).
    const std::map<std::string, model::Identity>& Cascades() const { return cascades_; }
    // (requested, blocker) of every blocked removal, in the order found.
    const std::vector<std::pair<model::Identity, model::Identity>>& Blocks() const {
        return blocks_;
    }
    const std::vector<TracedRequestCheck>& RequestChecks() const { return checks_; }
    // Why the listing did not offer a stack, by stack name.
    const std::map<std::string, StackRejection>& StacksNotOffered() const { return notOffered_; }
    // For each stack item without a package (by item name): the rejected packages of its name.
    const std::map<std::string, std::vector<TracedCandidate>>& ItemsWithoutPackage() const {
        return itemsWithout_;
    }

    void CandidateRejected(const model::BaseDependency& dependency, const model::Package& package,
                           CandidateTest failed) override;
    void RequestStarted(const std::vector<const model::Package*>& requests,
                        bool secondPass) override;
    void PackageEntered(const model::Package& package) override;
    void ReplacementBlocked(const model::Package& package, const model::Component& replaced,
                            const model::Component& broken,
                            const model::BaseDependency& needed) override;
    void PackageLeft(const model::Package& package, bool ok) override;
    void DependencyStarted(const model::Package& package,
                           const model::BaseDependency& dependency) override;
    void DependencyPresent(const model::BaseDependency& dependency, const model::Package& present,
                           bool onPath, bool accepted) override;
    void InstalledConsidered(const model::BaseDependency& dependency,
                             const model::Component* installed, InstalledVerdict verdict) override;
    void CandidatePassedOver(const model::Package& candidate, PassOver why) override;
    void CandidateTried(const model::Package& candidate) override;
    void DependencySettled(const model::BaseDependency& dependency, bool met,
                           const model::Package* taken) override;
    void UpgradeProposed(const model::Component& element, const model::Package& proposal) override;
    void OsRequirementRaised(const model::Package& package, const model::Identity& entry) override;
    void RemovalCascaded(const model::Component& component, const model::Component& from) override;
    void RemovalBlocked(const model::Component& requested,
                        const model::Component& blocker) override;
    void RequestCheckFailed(const model::Package& package, const model::Package* other,
                            RequestCheck check) override;
    void StackNotOffered(const model::SoftwareStack& stack, StackRejection why) override;
    void StackItemWithoutPackage(const model::SoftwareStack& stack,
                                 const model::StackItem& item) override;

private:
    // A package being resolved: where its needs and blocks go.
    struct Frame {
        std::vector<TracedNeed>* needs;
        std::vector<TracedBlock>* blocked;
        bool* ok;                    // roots only
        TracedCandidate* candidate;  // candidates only
    };
    TracedNeed* OpenNeed();

    std::vector<TracedRequest> requests_;
    std::vector<Frame> frames_;
    bool searching_ = false;  // the open need's candidate search is running
    // Rejections of a search outside any resolution (stack items), by dependency name.
    std::string looseName_;
    std::vector<TracedCandidate> looseRejections_;
    std::map<std::string, model::Identity> cascades_;
    std::vector<std::pair<model::Identity, model::Identity>> blocks_;
    std::vector<TracedRequestCheck> checks_;
    std::map<std::string, StackRejection> notOffered_;
    std::map<std::string, std::vector<TracedCandidate>> itemsWithout_;
};

}  // namespace rtplan::resolve

#endif  // RTPLAN_RESOLVE_DECISION_TRACE_H
