// SPDX-License-Identifier: Apache-2.0
// The serve command of a tool built without its web page (RTPLAN_BUILD_WEB off).
#include "serve/serve_command.h"
#include "tool_error.h"

namespace rtplan::tool {

int ServeCommand(CommandContext&) {
    throw ToolError(kExitUsage,
                    "this rtplan was built without its web page (configure with "
                    "-DRTPLAN_BUILD_WEB=ON; it needs Node.js, npm and libcpp-httplib-dev)");
}

}  // namespace rtplan::tool
