// SPDX-License-Identifier: Apache-2.0
// A local folder standing for one target: its settings file (processor, OS, OS version,
// device group, which a configuration file does not hold), its configuration file and
// the lookup of target files in it.
#ifndef RTPLAN_TOOLS_RTPLAN_TARGET_FOLDER_H
#define RTPLAN_TOOLS_RTPLAN_TARGET_FOLDER_H

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "target_path.h"

namespace rtplan::tool {

// The target path of the configuration file on every target.
inline constexpr const char* kConfigurationTargetPath = "/vtx-rt/system/config.cdf";

// The tool's own file inside a target folder; a dot file, so it never meets a target path
// the planner writes.
inline constexpr const char* kSettingsFileName = ".rtplan-target";

// What the tool keeps about a target in its settings file.
struct TargetSettings {
    std::string processor;
    std::string os;
    std::string osVersion;
    std::string deviceGroup;
    // A planned change that updates the OS: once the action script pendingScript has been
    // run into the folder, the target's OS version becomes pendingOsVersion.
    std::string pendingScript;
    std::string pendingOsVersion;
};

// Reads the settings file of folder. A missing file gives empty settings and true; a file
// that cannot be read gives false with the reason in problem. Unknown keys are ignored.
bool ReadTargetSettings(const std::filesystem::path& folder, TargetSettings& settings,
                        std::string& problem);

// Writes the settings file of folder (created or replaced).
bool WriteTargetSettings(const std::filesystem::path& folder, const TargetSettings& settings,
                         std::string& problem);

// A target file found in a target folder.
struct FoundTargetFile {
    // The target path as the folder spells it ("/VTX-RT.INI" on a folder that holds it so).
    std::string targetPath;
    std::filesystem::path hostPath;
};

// Looks targetPath up in root, each component matched exactly first and otherwise ignoring
// ASCII letter case (the planner reports INI file names lower-cased). Only regular files
// count; paths that leave the folder are never found. When the path is there but cannot be
// used as a file (a folder, a link out of the folder), unusable (when given) says why.
std::optional<FoundTargetFile> FindTargetFile(const TargetRoot& root, std::string_view targetPath,
                                              std::string* unusable = nullptr);

// Reads a whole host file. False when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_TARGET_FOLDER_H
