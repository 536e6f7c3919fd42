// SPDX-License-Identifier: Apache-2.0
// Plan folders on the command line: the plan folder of a change and its plan.json, the
// stale check, the target folder lock, and the commands apply, plans, discard and recover.
#ifndef RTPLAN_TOOLS_RTPLAN_PLAN_COMMANDS_H
#define RTPLAN_TOOLS_RTPLAN_PLAN_COMMANDS_H

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "plan_folder.h"
#include "target_lock.h"
#include "target_path.h"

namespace rtplan::tool {

// Takes the lock on a target folder for the running command: waits with a message on
// stderr, or with --no-wait throws ToolError.
void LockTargetFolder(CommandContext& context, const std::filesystem::path& folder,
                      TargetLock& lock);

// Throws ToolError when root holds an unfinished change.
void RefuseUnfinishedChange(const TargetRoot& root);

// Throws ToolError, listing what changed, when the plan of planFolder no longer fits root
// (or cannot be read).
void RefuseStalePlan(CommandContext& context, const std::filesystem::path& planFolder,
                     const TargetRoot& root);

// Makes the plan folder of a change under --out (or the temporary folder) and points the
// library's output at it. Throws ToolError when it cannot be made.
void StartPlan(CommandContext& context, NewPlanFolder& plan);

// Writes plan.json into the folder of an accepted change: the request, what it was planned
// from, the components before (given) and after it, the OS version the change gives the
// target when it updates the OS, and the diff and stack change of explained (the library's
// plan of the same request; null leaves them null). False with the failure text.
bool WritePlanRecord(CommandContext& context, const std::vector<IdentityText>& before,
                     const std::optional<std::string>& osVersion, const Json* explained,
                     const std::filesystem::path& planFolder, const std::string& scriptPath,
                     std::string& problem);

// apply PLAN, plans, discard PLAN, recover DIR.
int ApplyCommand(CommandContext& context);
int PlansCommand(CommandContext& context);
int DiscardCommand(CommandContext& context);
int RecoverCommand(CommandContext& context);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_PLAN_COMMANDS_H
