// SPDX-License-Identifier: Apache-2.0
// The commands that work on a target folder without the planner: init-target and
// run-script, and the script run that --apply shares with them.
#ifndef RTPLAN_TOOLS_RTPLAN_FOLDER_COMMANDS_H
#define RTPLAN_TOOLS_RTPLAN_FOLDER_COMMANDS_H

#include <filesystem>
#include <string>

#include "commands.h"
#include "target_path.h"

namespace rtplan::tool {

// init-target DIR --processor P --os NAME --os-version V [--device-group G]
int InitTargetCommand(CommandContext& context);

// run-script SCRIPT --target-root DIR
int RunScriptCommand(CommandContext& context);

// Runs the action script at scriptPath into root with an undo journal, printing progress
// as text unless context.json, and records the run in report. planFolder is the script's
// plan folder (empty for a script without one): its ldel lines may delete only the
// library's files there, and a finished run removes it. A failed run keeps it and says
// what was done, what was not and how to recover. When the target folder's settings wait
// for this script (a planned OS update), the new OS version is recorded once it ran.
// Refuses a target that holds an unfinished change. Returns true when the whole script ran.
bool RunScriptInto(CommandContext& context, const TargetRoot& root, const std::string& scriptPath,
                   const std::filesystem::path& planFolder, Json& report);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_FOLDER_COMMANDS_H
