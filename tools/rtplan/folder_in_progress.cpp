// SPDX-License-Identifier: Apache-2.0
// Taking back a folder a failed command had begun to fill.
#include "folder_in_progress.h"

#include <cerrno>
#include <system_error>

#include "file_io.h"

namespace rtplan::tool {

namespace fs = std::filesystem;

FolderInProgress::~FolderInProgress() {
    if (!kept_) TakeBack();
}

bool FolderInProgress::Create(const fs::path& folder, std::string& problem) {
    folder_ = folder;
    std::error_code ec;
    // The topmost missing folder is the one to remove again.
    fs::path missing;
    for (fs::path part = fs::absolute(folder, ec); !part.empty(); part = part.parent_path()) {
        if (fs::exists(fs::symlink_status(part, ec))) break;
        missing = part;
        if (part == part.parent_path()) break;
    }
    made_ = missing;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        problem = IoFailure("make folder", folder, ec ? ec.value() : ENOTDIR);
        return false;
    }
    return true;
}

void FolderInProgress::Adding(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) added_.push_back(path);
}

std::string FolderInProgress::TakeBack() {
    if (takenBack_ || kept_) return std::string();
    takenBack_ = true;
    std::string failed;
    auto remove = [&failed](const fs::path& path, const char* operation) {
        std::error_code ec;
        fs::remove_all(path, ec);
        if (ec) failed += (failed.empty() ? "" : "; ") + IoFailure(operation, path, ec.value());
    };
    for (auto it = added_.rbegin(); it != added_.rend(); ++it) remove(*it, "remove");
    if (!made_.empty()) remove(made_, "remove the folder it had made");
    if (!failed.empty()) return failed;
    if (!made_.empty()) return "removed " + made_.string() + ", which it had made";
    return folder_.string() + " is as it was before";
}

}  // namespace rtplan::tool
