// SPDX-License-Identifier: Apache-2.0
// The tool's exit statuses and the error that ends a command early with one of them.
#ifndef RTPLAN_TOOLS_RTPLAN_TOOL_ERROR_H
#define RTPLAN_TOOLS_RTPLAN_TOOL_ERROR_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace rtplan::tool {

// 0 success, 1 a request the library (or the script runner) refused or an operation that
// failed (the message then says "failed" and names the operation, the path and the
// system's error text), 2 a usage error (bad options, unknown or ambiguous names, missing
// files given on the command line).
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Thrown by a command that cannot go on; main prints it (as text or JSON) and exits with
// its status. Refusals that come with problem tables are reported by the commands
// themselves and do not use this.
class ToolError : public std::runtime_error {
public:
    ToolError(int exitStatus, const std::string& message, int32_t libraryCode = 0,
              std::vector<std::string> candidates = {})
        : std::runtime_error(message),
          exitStatus_(exitStatus),
          libraryCode_(libraryCode),
          candidates_(std::move(candidates)) {}

    int ExitStatus() const { return exitStatus_; }
    // The library's result code behind the error, 0 when the tool itself refused.
    int32_t LibraryCode() const { return libraryCode_; }
    // For an unknown or ambiguous name: the names it could have meant.
    const std::vector<std::string>& Candidates() const { return candidates_; }
    // The detail of the failure in words when the tool has it from elsewhere than the
    // library's last error (a failure that a plan's trial output met); empty otherwise.
    const std::string& Detail() const { return detail_; }
    ToolError& WithDetail(std::string detail) {
        detail_ = std::move(detail);
        return *this;
    }

private:
    int exitStatus_;
    int32_t libraryCode_;
    std::vector<std::string> candidates_;
    std::string detail_;
};

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_TOOL_ERROR_H
