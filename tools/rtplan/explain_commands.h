// SPDX-License-Identifier: Apache-2.0
// The commands and helpers built on the extension interface: plans with reasons for the
// check, change and stack commands, and the why, why-not and what-breaks questions.
#ifndef RTPLAN_TOOLS_RTPLAN_EXPLAIN_COMMANDS_H
#define RTPLAN_TOOLS_RTPLAN_EXPLAIN_COMMANDS_H

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "commands.h"
#include "explain_text.h"
#include "rtplan.h"

namespace rtplan::tool {

// Calls a document function of rtplan_ext.h by its buffer rule (measure, then fill) and
// parses the document. A negative result throws ToolError: making what failed (the last
// error names the cause).
Document FetchDocument(const std::function<int32_t(char*, int32_t)>& call, const char* what);

// The last-error document of this thread.
Document LastErrorDocument();

// What a plan is asked for: removals and installs, or a stack with add-ons.
struct PlanRequest {
    std::vector<RtComponent*> uninstall;
    std::vector<RtComponent*> install;
    RtStack* stack = nullptr;
    std::vector<RtComponent*> addons;

    static PlanRequest Change(std::vector<RtComponent*> uninstall,
                              std::vector<RtComponent*> install) {
        PlanRequest request;
        request.uninstall = std::move(uninstall);
        request.install = std::move(install);
        return request;
    }
    static PlanRequest Stack(RtStack* stack, std::vector<RtComponent*> addons) {
        PlanRequest request;
        request.stack = stack;
        request.addons = std::move(addons);
        return request;
    }
};

Document PlanChange(LibrarySession& session, PlanRequest request);

// Stores the plan in the JSON document (member "plan") and, in text mode, prints its diff;
// with refusalDetail also the explanation tree and the fixes of a refusal.
void ReportPlan(CommandContext& context, const Document& plan, bool refusalDetail);

int WhyCommand(CommandContext& context);
int WhyNotCommand(CommandContext& context);
int WhatBreaksCommand(CommandContext& context);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_EXPLAIN_COMMANDS_H
