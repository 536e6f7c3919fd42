// SPDX-License-Identifier: Apache-2.0
// rtplan serve: sets up the served target and the HTTP server and prints where to go.
#include "serve/serve_command.h"

#include <iostream>

#include "serve/api_server.h"
#include "serve/served_target.h"
#include "tool_error.h"

namespace rtplan::tool {

int ServeCommand(CommandContext& context) {
    const Invocation& invocation = context.invocation;
    ServedTarget target(invocation.common);
    ApiServer server(target);
    server.Bind(invocation.args.bind, invocation.args.port);
    // The token in the address is what lets the page (and nothing else) use the API.
    std::cout << "rtplan: serving " << server.StartUrl() << "\n"
              << "rtplan: open that address in a browser; stop with Ctrl-C" << std::endl;
    server.Run();
    return kExitSuccess;
}

}  // namespace rtplan::tool
