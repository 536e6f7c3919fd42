// SPDX-License-Identifier: Apache-2.0
// One run of the tool against the library: the catalogue read from the command line's
// folders and files, and the configuration of the target (new, from a configuration file,
// or from a local target folder) with the target's INI files.
#ifndef RTPLAN_TOOLS_RTPLAN_LIBRARY_SESSION_H
#define RTPLAN_TOOLS_RTPLAN_LIBRARY_SESSION_H

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command_line.h"
#include "info_text.h"
#include "rtplan.h"
#include "target_folder.h"
#include "target_path.h"

namespace rtplan::tool {

struct ConfigurationDeleter {
    void operator()(RtConfiguration* configuration) const;
};
// Owns one configuration handle; DestroyConfiguration releases it.
using ConfigurationPtr = std::unique_ptr<RtConfiguration, ConfigurationDeleter>;

// What the target runs, as the library is told.
struct TargetDescription {
    std::string processor;
    std::string os;
    std::string osVersion;
    std::string deviceGroup;
};

// "processor ARM7, OS Nimbus 11.4, device group (none)", as init-target prints it.
std::string TargetText(const TargetDescription& target);

// One INI document handed to the library before a request.
struct IniDocument {
    std::string targetPath;
    std::string source;  // the host file it was read from
    std::string text;
};

class LibrarySession {
public:
    explicit LibrarySession(const CommonOptions& options);

    // Reads every --catalog folder and --cdf file into the library's catalogue.
    void LoadCatalogue();

    // Checks that --out is a folder that can be used, or can be made (fails with the reason).
    void PrepareOutputFolder();

    // Builds the configuration: from --config, from the --target-root folder (its settings
    // file, its configuration file when present, its INI files), or a new empty target.
    // Throws ToolError when a file cannot be used or the library refuses the configuration.
    void OpenTarget();

    // Builds a second configuration exactly as OpenTarget built the first, for trial calls
    // that must leave the first alone.
    ConfigurationPtr OpenDuplicate() const;

    bool HasTarget() const { return !options_.config.empty() || HasTargetFolder(); }
    bool HasTargetFolder() const { return !options_.targetRoot.empty(); }
    const CommonOptions& Options() const { return options_; }
    const TargetDescription& Target() const { return target_; }
    RtConfiguration* Configuration() const { return configuration_.get(); }
    // The configuration file read, empty for a new target.
    const std::string& ConfigurationSource() const { return configurationSource_; }
    const std::vector<IniDocument>& IniDocuments() const { return iniDocuments_; }
    // The INI target paths looked up in the target folder, found there or not.
    const std::vector<std::string>& IniLookups() const { return iniLookups_; }

    // Only with --target-root.
    const TargetRoot& Folder() const { return root_; }
    TargetSettings& Settings() { return settings_; }

    // Every catalogue package, in catalogue order.
    std::vector<RtComponent*> AllPackages() const;
    // The catalogue packages that fit the target description.
    std::vector<RtComponent*> FittingPackages() const;
    // The installed components of configuration (default: this session's).
    std::vector<RtComponent*> Installed(RtConfiguration* configuration = nullptr) const;

    // The description of a package or component.
    static ComponentInfo Info(RtComponent* component);
    // The description of a software stack.
    static StackInfo StackInfoOf(RtStack* stack);

private:
    ConfigurationPtr BuildConfiguration() const;
    void CollectIniDocuments();

    CommonOptions options_;
    TargetDescription target_;
    TargetRoot root_;
    TargetSettings settings_;
    std::string configurationSource_;
    std::vector<IniDocument> iniDocuments_;
    std::vector<std::string> iniLookups_;
    ConfigurationPtr configuration_;
};

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_LIBRARY_SESSION_H
