// SPDX-License-Identifier: Apache-2.0
// rtplan lint: what the reader passed over in the catalogue's CDF files, with file, line and
// severity, and what the catalogue as a whole lacks; and the one-line notice other commands
// print when the catalogue they read has problems.
#ifndef RTPLAN_TOOLS_RTPLAN_LINT_COMMAND_H
#define RTPLAN_TOOLS_RTPLAN_LINT_COMMAND_H

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command_line.h"

namespace rtplan::tool {

struct CommandContext;

// One thing found: in a file (line empty for the whole file) or in the catalogue as a whole
// (file empty).
struct LintFinding {
    std::string file;
    std::optional<long> line;
    std::string severity;  // "error", "warning", "note"
    std::string kind;
    std::string message;
};

// The CDF files the catalogue options name: those below every --catalog folder (folders
// whose names begin with "." are not entered), then every --cdf file, each once.
std::vector<std::string> CatalogueFiles(const CommonOptions& options);

// The reader's findings for one file (rtplan_lint_file) and the reader's result code.
std::vector<LintFinding> LintFile(const std::string& path, int& code);

// Whether the reader took nothing from the file: it could not be read, or gave nothing.
bool YieldsNothing(const std::string& path);

// How many of the catalogue's files hold an error or a warning.
std::size_t FilesWithProblems(const CommonOptions& options);

// Prints "N catalogue files have problems: run rtplan lint" to err when there are any.
void PrintCatalogueNotice(const CommonOptions& options, std::ostream& err);

// The lint command; the catalogue options name what to check. Exit 1 on any error. With
// catalogueLoaded the catalogue-wide checks look at the catalogue the process holds.
int LintCommand(CommandContext& context, bool catalogueLoaded = false);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_LINT_COMMAND_H
