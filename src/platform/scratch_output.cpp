// SPDX-License-Identifier: Apache-2.0
// Trial output into a private folder that is removed afterwards.
#include "platform/scratch_output.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace rtplan::platform {

// Gives temporary files a folder of their own by standing in for the active host services and
// passing the other calls through. The constructor reserves a name with a marker file and makes
// the folder next to it, MakeTempFile numbers files inside it, and the destructor removes both.
// inner_ is bound before override_ is constructed, so Host() still yields the earlier services
// there.
ScratchOutput::ScratchOutput() : inner_(Host()), override_(*this) {
    std::optional<std::string> marker = inner_.MakeTempFile("rtplan-plan");
    if (!marker) {
        if (const FailureDetail* noted = NotedFailure()) unready_ = *noted;
        return;
    }
    marker_ = *marker;
    std::string folder = marker_ + ".d";
    if (inner_.CreateFolders(folder)) {
        folder_ = folder;
    } else {
        NoteSystemFailure("create the scratch folder", folder, errno);
        // The failure is noted first and then copied, so that MakeTempFile can repeat it later.
        // folder_ stays empty while marker_ is set, so the destructor still removes the marker.
        if (const FailureDetail* noted = NotedFailure()) unready_ = *noted;
    }
}

ScratchOutput::~ScratchOutput() {
    std::error_code ignored;
    // With the error_code overload a failed removal does not throw out of the destructor. The
    // marker goes last, which keeps the name reserved until the folder has been dealt with.
    if (!folder_.empty()) std::filesystem::remove_all(std::filesystem::path(folder_), ignored);
    if (!marker_.empty()) inner_.RemoveFile(marker_);
}

std::optional<std::string> ScratchOutput::MakeTempFile(std::string_view prefix) {
    if (folder_.empty()) {
        // Every temporary file fails as the folder did, also after the note was cleared.
        if (unready_) NoteFailure(*unready_);
        return std::nullopt;
    }
    // The folder is this object's alone, so a counter keeps the names apart.
    const char separator = folder_.find('\\') != std::string::npos ? '\\' : '/';
    // With prefix "plan" the first call gives "plan1" and the next "plan2"; a number is used up
    // even when the write fails.
    std::string path = folder_ + separator + std::string(prefix) + std::to_string(++made_);
    // Writing empty text creates the file, so a returned path names one that exists.
    if (!inner_.WriteTextFile(path, std::string_view())) return std::nullopt;
    return path;
}

std::optional<std::string> ScratchOutput::ReadFileBytes(const std::string& path) {
    return inner_.ReadFileBytes(path);
}
bool ScratchOutput::WriteTextFile(const std::string& path, std::string_view text) {
    return inner_.WriteTextFile(path, text);
}
std::optional<std::vector<FolderEntry>> ScratchOutput::ListFolder(const std::string& path) {
    return inner_.ListFolder(path);
}
std::optional<PathInfo> ScratchOutput::Examine(const std::string& path) {
    return inner_.Examine(path);
}
std::optional<std::string> ScratchOutput::RealPath(const std::string& path) {
    return inner_.RealPath(path);
}
bool ScratchOutput::FileExists(const std::string& path) { return inner_.FileExists(path); }
bool ScratchOutput::PathExists(const std::string& path) { return inner_.PathExists(path); }
bool ScratchOutput::RemoveFile(const std::string& path) { return inner_.RemoveFile(path); }
std::optional<std::string> ScratchOutput::GetEnv(const std::string& name) {
    return inner_.GetEnv(name);
}
bool ScratchOutput::CreateFolders(const std::string& path) { return inner_.CreateFolders(path); }
std::optional<int> ScratchOutput::SpawnAndWait(const std::string& program,
                                               const std::vector<std::string>& argv) {
    return inner_.SpawnAndWait(program, argv);
}
std::optional<std::string> ScratchOutput::ImageFolder() { return inner_.ImageFolder(); }
std::optional<std::string> ScratchOutput::MachineDataFolder() { return inner_.MachineDataFolder(); }

}  // namespace rtplan::platform
