// SPDX-License-Identifier: Apache-2.0
// The API's endpoints: which tool command each one runs, how, and which fields its JSON
// body may hold. Bodies name packages, components and stacks, never host paths.
#ifndef RTPLAN_TOOLS_RTPLAN_SERVE_API_REQUESTS_H
#define RTPLAN_TOOLS_RTPLAN_SERVE_API_REQUESTS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"

namespace rtplan::tool {

// How a command is run for a request.
enum class RunMode {
    Query,    // on the target folder; the command changes nothing
    Preview,  // a change worked out on a copy of the target's configuration, written nowhere
    Write,    // the change's action script written, the target folder left as it is
    Apply,    // the change written and run into the target folder
};

struct Endpoint {
    std::string path;  // "/api/status", "/api/plan/install", ...
    std::string command;
    RunMode mode = RunMode::Query;
    unsigned fields = 0;  // the body fields it accepts (kField* below)
    unsigned needs = 0;   // the fields that must be non-empty; kNeedOneName: exactly one name
};

inline constexpr unsigned kFieldNames = 1u << 0;
inline constexpr unsigned kFieldRemove = 1u << 1;
inline constexpr unsigned kFieldAdd = 1u << 2;
inline constexpr unsigned kFieldAddons = 1u << 3;
inline constexpr unsigned kFieldStack = 1u << 4;
inline constexpr unsigned kFieldAll = 1u << 5;
inline constexpr unsigned kFieldRequirements = 1u << 6;
inline constexpr unsigned kFieldVisibleOnly = 1u << 7;
inline constexpr unsigned kFieldAllLinks = 1u << 8;
inline constexpr unsigned kFieldPackage = 1u << 9;
inline constexpr unsigned kFieldWith = 1u << 10;
inline constexpr unsigned kFieldWithout = 1u << 11;
inline constexpr unsigned kFieldPackages = 1u << 12;
// A plan folder of the server's own, by its name (never a path).
inline constexpr unsigned kFieldPlan = 1u << 13;
// needs: kFieldRemove | kFieldAdd together means "one of the two".
inline constexpr unsigned kNeedOneName = 1u << 14;

// Every command endpoint of the API.
const std::vector<Endpoint>& CommandEndpoints();

// The command's arguments from a request body (a JSON object; empty means {}), or the
// reason the body is refused. A plan name is left in args.path for the caller to place
// under its plan folder.
struct ParsedRequest {
    std::optional<CommandArgs> args;
    std::string problem;
};
ParsedRequest ParseRequestBody(const Endpoint& endpoint, std::string_view body);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_SERVE_API_REQUESTS_H
