// SPDX-License-Identifier: Apache-2.0
// What the server works on: the catalogue loaded once and the target given at start-up.
// Runs the tool's commands for API requests and returns their JSON documents. Not
// thread-safe, like the library under it: the server calls it under its one lock.
#ifndef RTPLAN_TOOLS_RTPLAN_SERVE_SERVED_TARGET_H
#define RTPLAN_TOOLS_RTPLAN_SERVE_SERVED_TARGET_H

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "command_line.h"
#include "library_session.h"
#include "output.h"
#include "serve/api_requests.h"

namespace rtplan::tool {

class ServedTarget {
public:
    // common: the command line's options (catalogues, target, out folder). Loads the
    // catalogue and opens the target once, so that a bad start-up fails at once; throws
    // ToolError.
    explicit ServedTarget(CommonOptions common);

    // Runs the endpoint's command with args and returns its --json document. Changes
    // (Write, Apply) need a target folder; their document gains "scriptLines", the action
    // script's lines.
    Json Run(const Endpoint& endpoint, CommandArgs args);

    // Runs a change of a Write or Apply endpoint as the tool does without --json, handing
    // every line it prints (its messages included) to onLine as it comes; returns the exit
    // status.
    int RunWithProgress(const Endpoint& endpoint, CommandArgs args,
                        const std::function<void(const std::string&)>& onLine);

    // Every catalogue package with whether it fits the target and, when not, why
    // (processor or device group, OS), and the catalogue's sections.
    Json Catalogue();

    // The target's INI documents as the planner is given them: each target path with the
    // host file it was read from and its text.
    Json IniDocumentsJson() const;

    // What the page needs to know first: the tool's version, the folders served, whether
    // changes can be applied.
    Json Description() const;

    bool HasTargetFolder() const { return !common_.targetRoot.empty(); }

private:
    Json RunDocument(const CommonOptions& common, CommandArgs args) const;
    Json Preview(CommandArgs args);
    // The options of a preview in scratch; iniDocuments receives the target's INI files.
    CommonOptions PreviewOptions(const std::filesystem::path& scratch,
                                 std::vector<IniDocument>& iniDocuments) const;
    CommandArgs Placed(CommandArgs args) const;

    CommonOptions common_;
    std::filesystem::path outFolder_;  // where written plans go
    // The temporary folder as it was at start-up: the commands point TMPDIR elsewhere.
    std::filesystem::path scratchBase_;
};

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_SERVE_SERVED_TARGET_H
