// SPDX-License-Identifier: Apache-2.0
// Reproducing requests elsewhere: dump-case writes a self-contained case folder, run-case
// replays one; stack lock records what a stack resolves to, and stack apply --lock holds
// a stack to that record.
#ifndef RTPLAN_TOOLS_RTPLAN_CASE_COMMANDS_H
#define RTPLAN_TOOLS_RTPLAN_CASE_COMMANDS_H

#include <string>

#include "commands.h"

namespace rtplan::tool {

// dump-case REQUEST... --out DIR
int DumpCaseCommand(CommandContext& context);
// run-case DIR [--record]
int RunCaseCommand(CommandContext& context);
// stack lock NAME [--addon P]... --out FILE
int StackLockCommand(CommandContext& context);

// For stack apply --lock FILE after the library accepted the stack: true when the
// configuration now holds exactly the packages of the lock file; otherwise reports what
// differs as a refusal and returns false.
bool MatchesStackLock(CommandContext& context, const std::string& lockFile);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_CASE_COMMANDS_H
