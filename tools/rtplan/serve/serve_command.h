// SPDX-License-Identifier: Apache-2.0
// The serve command: a local web page and a JSON API over the tool's own commands.
#ifndef RTPLAN_TOOLS_RTPLAN_SERVE_SERVE_COMMAND_H
#define RTPLAN_TOOLS_RTPLAN_SERVE_SERVE_COMMAND_H

#include "commands.h"

namespace rtplan::tool {

// serve [--port N] [--bind ADDR]: loads the catalogue once, prints the start URL (with its
// access token) and answers requests until the process is stopped.
int ServeCommand(CommandContext& context);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_SERVE_SERVE_COMMAND_H
