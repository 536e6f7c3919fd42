// SPDX-License-Identifier: Apache-2.0
// A folder a command is filling, taken back when the command does not finish: what the
// command added goes again, with the folders it made, and what was there before stays.
#ifndef RTPLAN_TOOLS_RTPLAN_FOLDER_IN_PROGRESS_H
#define RTPLAN_TOOLS_RTPLAN_FOLDER_IN_PROGRESS_H

#include <filesystem>
#include <string>
#include <vector>

#include "tool_error.h"

namespace rtplan::tool {

class FolderInProgress {
public:
    FolderInProgress() = default;
    // Takes back what was made unless Keep was called.
    ~FolderInProgress();
    FolderInProgress(const FolderInProgress&) = delete;
    FolderInProgress& operator=(const FolderInProgress&) = delete;

    // Makes folder and the missing folders above it. False with the failure text in
    // problem (whatever part of the path it made is noted all the same).
    bool Create(const std::filesystem::path& folder, std::string& problem);
    // Notes a file or folder the command is about to add inside the folder; something that
    // is there already is not noted, so it is never taken back.
    void Adding(const std::filesystem::path& path);
    // The command finished: nothing is taken back.
    void Keep() { kept_ = true; }

    // Removes what was added (all of it when the folder itself was made) and says in words
    // what it removed or left: "removed /x/target, which it had made", "/x/target is as it
    // was before", or what could not be removed and why.
    std::string TakeBack();

private:
    std::filesystem::path folder_;
    std::filesystem::path made_;  // the topmost folder Create made, or empty
    std::vector<std::filesystem::path> added_;
    bool kept_ = false;
    bool takenBack_ = false;
};

// Runs body; when it ends with a ToolError, takes back what folder holds of the command
// and throws the error again with what was taken back added to its message.
template <typename Body>
void TakeBackOnError(FolderInProgress& folder, Body&& body) {
    try {
        body();
    } catch (const ToolError& error) {
        const std::string back = folder.TakeBack();
        if (back.empty()) throw;
        ToolError again(error.ExitStatus(), std::string(error.what()) + "; " + back,
                        error.LibraryCode(), error.Candidates());
        if (!error.Detail().empty()) again.WithDetail(error.Detail());
        throw again;
    }
}

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_FOLDER_IN_PROGRESS_H
