// SPDX-License-Identifier: Apache-2.0
// Entry point of the rtplan command-line tool: parses the command line and runs the
// command, turning anything unexpected into exit status 1 with a message.
#include <exception>
#include <iostream>

#include "command_line.h"
#include "commands.h"
#include "tool_error.h"

int main(int argc, char** argv) {
    using namespace rtplan::tool;
    try {
        Invocation invocation;
        int status = ParseCommandLine(argc, argv, invocation);
        if (status >= 0) return status;
        return RunCommand(invocation);
    } catch (const std::exception& error) {
        std::cerr << "rtplan: " << error.what() << '\n';
        return kExitRefused;
    }
}
