// SPDX-License-Identifier: Apache-2.0
// Maps target paths ("/vtx-rt/system/config.cdf") onto a local folder that stands for
// the target's file system, refusing every path that would lead out of that folder.
#ifndef RTPLAN_TOOLS_RTPLAN_TARGET_PATH_H
#define RTPLAN_TOOLS_RTPLAN_TARGET_PATH_H

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rtplan::tool {

// Splits a target path into its components. Both "/" and "\" separate (the target
// system treats a backslash as a separator too), empty and "." components are dropped
// and ".." removes the component before it. Returns false, with the reason in problem,
// when ".." would climb above the root or the path holds a control character.
// A path that names the root itself gives an empty list.
bool SplitTargetPath(std::string_view targetPath, std::vector<std::string>& components,
                     std::string& problem);

// The result of mapping one target path.
struct MappedPath {
    bool ok = false;
    // The host path inside the root (lexically below it) when ok.
    std::filesystem::path hostPath;
    // True when the path names the root folder itself.
    bool isRoot = false;
    // Why the path was refused, when not ok.
    std::string problem;
};

// One local folder standing for a target. The folder is held as its canonical path, so a
// root reached through a symbolic link is fine; links below it are checked on every Map.
class TargetRoot {
public:
    TargetRoot() = default;

    // Opens an existing folder. False, with the reason in problem, when folder does not
    // exist or is not a folder.
    bool Open(const std::filesystem::path& folder, std::string& problem);

    const std::filesystem::path& Folder() const { return root_; }

    // Maps targetPath onto the folder as it is on disk now. Refused: a ".." that climbs
    // above the root, and a symbolic link on the way (the last component included) that
    // resolves outside the root or cannot be resolved at all. Components that do not exist
    // yet are accepted; call Map again right before acting, since earlier actions change
    // what exists.
    MappedPath Map(std::string_view targetPath) const;

    // True when canonicalPath is the root or lies below it.
    bool Contains(const std::filesystem::path& canonicalPath) const;

private:
    std::filesystem::path root_;
};

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_TARGET_PATH_H
