// SPDX-License-Identifier: Apache-2.0
// Shell completion of rtplan: the bash script written from the tool's command table, and
// the names it offers (packages, components, stacks of the catalogue and target given).
#ifndef RTPLAN_TOOLS_RTPLAN_COMPLETION_H
#define RTPLAN_TOOLS_RTPLAN_COMPLETION_H

#include <string>
#include <vector>

#include "command_line.h"
#include "commands.h"

namespace rtplan::tool {

// The bash completion script for the commands and options of table.
std::string BashCompletionScript(const std::vector<CompletionCommand>& table);

// The zsh completion: the bash script run through zsh's bashcompinit, as a #compdef file for
// a folder of fpath (or to eval in .zshrc after compinit).
std::string ZshCompletionScript(const std::vector<CompletionCommand>& table);

// Whether `completion WHAT...` needs the catalogue and target (names do, the script not).
bool CompletionNeedsSession(const CommandArgs& args);

// `completion bash`, `completion zsh` and `completion names KIND`: prints the script or the
// names, one a line.
int CompletionCommandRun(CommandContext& context);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_COMPLETION_H
