// SPDX-License-Identifier: Apache-2.0
// The commands that validate or carry out a change: check install/uninstall/change,
// install, uninstall, change, uninstall-all, stack verify and stack apply.
#ifndef RTPLAN_TOOLS_RTPLAN_CHANGE_COMMANDS_H
#define RTPLAN_TOOLS_RTPLAN_CHANGE_COMMANDS_H

#include "commands.h"

namespace rtplan::tool {

int CheckInstallCommand(CommandContext& context);
int CheckUninstallCommand(CommandContext& context);
int CheckChangeCommand(CommandContext& context);
int InstallCommand(CommandContext& context);
int UninstallCommand(CommandContext& context);
int ChangeCommand(CommandContext& context);
int UninstallAllCommand(CommandContext& context);
int StackVerifyCommand(CommandContext& context);
int StackApplyCommand(CommandContext& context);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_CHANGE_COMMANDS_H
