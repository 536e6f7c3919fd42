// SPDX-License-Identifier: Apache-2.0
// Script lines and the shared directory rule of the install actions.
#include "target/install_action.h"

namespace rtplan::target {

// Renders each action as one script line, a verb and its tab-separated operands with path last, or
// # and the text for a comment.
std::string InstallAction::TargetDirectory() const {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return "/";
    }
    // The slash is kept: /a/b.txt gives /a/, and /a/ gives itself.
    return path.substr(0, slash + 1);
}

std::string SendFile::Render() const { return "send\t" + source + "\t" + path; }

// The old name comes first, the new one last.
std::string RenameFile::Render() const { return "rename\t" + from + "\t" + path; }

std::string DelFile::Render() const { return "del\t" + path; }

std::string LDelFile::Render() const { return "ldel\t" + path; }

std::string MakeDir::Render() const { return "mkdir\t" + path; }

std::string RemDir::Render() const { return "rmdir\t" + path; }

std::string CommentString::Render() const { return "#" + path; }

}  // namespace rtplan::target
