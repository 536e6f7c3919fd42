// SPDX-License-Identifier: Apache-2.0
// Plans of changes: a request carried through the planner and a trial output on a private
// copy of a configuration, turned into the plan document (verdict, diff with reasons, files,
// explanation of a refusal) together with the fixes the planner has checked.
#ifndef RTPLAN_STACKS_CHANGE_PLAN_H
#define RTPLAN_STACKS_CHANGE_PLAN_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/component.h"
#include "model/package.h"
#include "model/result_code.h"
#include "model/software_stack.h"
#include "platform/failure_detail.h"
#include "stacks/explain_json.h"

namespace rtplan::catalogue {
class Catalogue;
}

namespace rtplan::target {
class Configuration;
}

namespace rtplan::stacks {

// A change as the change and stack exports take it: removals of components of the
// configuration and installs of catalogue packages, or a stack with add-ons.
struct PlanRequest {
    std::vector<const model::Component*> uninstall;  // of the configuration planned on
    model::PackageList install;
    const model::SoftwareStack* stack = nullptr;
    model::PackageList addons;

    bool Empty() const { return stack == nullptr && uninstall.empty() && install.empty(); }
};

struct PlanResult {
    model::ResultCode code = model::ResultCode::Success;
    Json document;
    // The resolution tree behind the plan (of the refusal, or of the accepted request).
    Json roots = Json::array();
    // The output failure behind a File I/O error in the plan, or one that kept its fixes
    // from being checked; the interface leaves it for rtplan_last_error.
    std::optional<platform::FailureDetail> failure;
};

// A configuration equal to source as its configuration file, INI documents, processor, OS
// and device group describe it (processor replaced when one is given). Its listing of stacks
// starts afresh and nothing is queued. Throws when the copy cannot be made.
std::unique_ptr<target::Configuration> DuplicateConfiguration(
    const target::Configuration& source, const std::optional<std::string>& processor = {});

// Plans request on a copy of configuration (which does not change); fixes are looked for
// and checked when withFixes is set. Needs no scratch output of the caller: it makes its own.
PlanResult PlanChange(catalogue::Catalogue& catalogue, const target::Configuration& configuration,
                      const PlanRequest& request, bool withFixes);

// {"verdict", "codeName", "diff"} of a plan document (the interface adds the code).
Json PlanSummary(const Json& plan);

}  // namespace rtplan::stacks

#endif  // RTPLAN_STACKS_CHANGE_PLAN_H
