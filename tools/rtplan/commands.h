// SPDX-License-Identifier: Apache-2.0
// Runs one parsed rtplan command: sets up the library session when the command needs one,
// dispatches, and prints the JSON document or the error.
#ifndef RTPLAN_TOOLS_RTPLAN_COMMANDS_H
#define RTPLAN_TOOLS_RTPLAN_COMMANDS_H

#include <iostream>
#include <ostream>
#include <vector>

#include "command_line.h"
#include "library_session.h"
#include "output.h"

namespace rtplan::tool {

// What a command works with. Text goes to out as the command goes; in JSON mode the
// command fills doc instead, and the dispatcher prints it once at the end.
struct CommandContext {
    const Invocation& invocation;
    LibrarySession* session = nullptr;  // null for the commands that need no library
    bool json = false;
    Json doc = Json::object();
    std::ostream& out = std::cout;

    const CommandArgs& Args() const { return invocation.args; }
    // The session; throws when the command was set up without one.
    LibrarySession& Session() const;
};

// Runs the command and returns the exit status.
int RunCommand(const Invocation& invocation);
// The same with the command's output (text, or the JSON document) going to out. A process
// that stays up (serve) loads the catalogue once and passes catalogueLoaded, since the
// catalogue only grows.
int RunCommand(const Invocation& invocation, std::ostream& out, bool catalogueLoaded = false);

// The installed components of configuration as a table (text) or a JSON array. The row of
// itself, when given and listed, is marked: "(itself)" after its title, "itself": true.
void PrintComponents(std::ostream& out, const std::vector<RtComponent*>& components,
                     RtComponent* itself = nullptr);
Json ComponentsJson(const std::vector<RtComponent*>& components, RtComponent* itself = nullptr);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_COMMANDS_H
