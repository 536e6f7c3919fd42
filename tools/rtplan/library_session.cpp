// SPDX-License-Identifier: Apache-2.0
// Loads the catalogue and builds the target's configuration for one run of the tool.
#include "library_session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>

#include "file_io.h"
#include "library_calls.h"
#include "lint_command.h"
#include "terminal.h"
#include "tool_error.h"

namespace rtplan::tool {

namespace fs = std::filesystem;

// The null test lets the deleter be called directly too; unique_ptr itself does not call it for a
// null handle.
void ConfigurationDeleter::operator()(RtConfiguration* configuration) const {
    if (configuration != nullptr) DestroyConfiguration(configuration);
}

std::string TargetText(const TargetDescription& t) {
    auto orNone = [](const std::string& text) { return text.empty() ? kNoneText : text; };
    return "processor " + orNone(t.processor) + ", OS " + orNone(t.os) +
           (t.osVersion.empty() ? "" : " " + t.osVersion) + ", device group " +
           orNone(t.deviceGroup);
}

// The options are copied and the library is not touched yet. LoadCatalogue has to run before
// OpenTarget, because OpenTarget asks the loaded catalogue which INI files matter.
LibrarySession::LibrarySession(const CommonOptions& options) : options_(options) {}

void LibrarySession::LoadCatalogue() {
    for (const std::string& folder : options_.catalogs) {
        // A folder without packages only earns a warning, unlike a file below, which can end the
        // run.
        int32_t count = FindPackages(folder.c_str());
        if (count == 0) Warn("no packages found under " + folder);
        Tell("catalogue: " + std::to_string(count) + " package(s) from the folder " + folder);
    }
    for (const std::string& file : options_.cdfs) {
        int32_t count = AddPackages(file.c_str());
        // A file named on the command line that gives nothing at all is a usage error; one
        // that holds only stacks or sections is not.
        if (count == 0 && YieldsNothing(file)) {
            throw ToolError(kExitUsage, "nothing could be read from " + file +
                                            ": run rtplan lint --cdf " + file);
        }
        if (count == 0) Warn("no packages read from " + file);
        Tell("catalogue: " + std::to_string(count) + " package(s) from " + file);
    }
}

// Nothing is created or changed on disk here. Without --out there is nothing to check.
void LibrarySession::PrepareOutputFolder() {
    if (options_.out.empty()) return;
    // This lambda always throws, which is why the calls below need no return after them.
    auto refuse = [this](const std::string& why) {
        throw ToolError(kExitUsage, "cannot use output folder " + options_.out + ": " + why);
    };
    std::error_code ec;
    fs::path folder = fs::absolute(options_.out, ec);
    if (ec) refuse(ec.message());
    fs::file_status status = fs::status(folder, ec);
    if (fs::exists(status) && !fs::is_directory(status)) refuse("it is not a folder");
    // A missing folder is made only when a plan is written (a refused request leaves
    // nothing behind); here it is enough that it can be made below its nearest ancestor.
    fs::path existing = folder;
    // Climbs to the nearest path that exists: with only /tmp present, /tmp/a/b ends at /tmp. The
    // comparison with the parent stops the loop at the root, whose parent is itself.
    while (!fs::exists(existing, ec) && existing.has_parent_path() &&
           existing.parent_path() != existing)
        existing = existing.parent_path();
    // The ancestor found can be a plain file, as when /tmp/x is a file and /tmp/x/out is asked
    // for; no folder can be made below it.
    if (!fs::is_directory(existing, ec))
        refuse("it is missing and cannot be made (" + std::string(std::strerror(ENOTDIR)) + ")");
    // Making an entry in a folder takes both write and search permission on it, so both are asked
    // for together.
    if (::access(existing.c_str(), W_OK | X_OK) != 0) refuse(std::strerror(errno));
    Tell("output folder: " + folder.string());
}

// The order matters: the folder's settings are read first, command line options replace them, the
// configuration is built from the result, and the INI texts are loaded into it last. A target
// folder takes precedence over --config.
void LibrarySession::OpenTarget() {
    if (HasTargetFolder()) {
        std::string problem;
        if (!root_.Open(options_.targetRoot, problem)) {
            throw ToolError(kExitUsage, problem + " (make one with: rtplan init-target DIR ...)");
        }
        if (!ReadTargetSettings(root_.Folder(), settings_, problem))
            throw ToolError(kExitUsage, problem);
        // This replaces the whole description, so it has to come before the command line options
        // are applied below.
        target_ = TargetDescription{settings_.processor, settings_.os, settings_.osVersion,
                                    settings_.deviceGroup};
        // A configuration that is there but cannot be read is never taken for a new target.
        std::string unusable;
        // Three outcomes are told apart: a file found, a file that is there but unusable, and no
        // file at all. The last leaves configurationSource_ empty, and BuildConfiguration then
        // makes a new configuration from the settings.
        if (auto found = FindTargetFile(root_, kConfigurationTargetPath, &unusable)) {
            configurationSource_ = found->hostPath.string();
        } else if (!unusable.empty()) {
            throw ToolError(kExitFailed, "reading the target's configuration failed: " + unusable);
        }
    } else if (!options_.config.empty()) {
        configurationSource_ = options_.config;
    }
    // Options given on the command line win over the folder's settings.
    if (options_.processor) target_.processor = *options_.processor;
    if (options_.os) target_.os = *options_.os;
    if (options_.osVersion) target_.osVersion = *options_.osVersion;
    if (options_.deviceGroup) target_.deviceGroup = *options_.deviceGroup;

    configuration_ = BuildConfiguration();
    Tell(
        "target: " + TargetText(target_) + "; configuration " +
        (configurationSource_.empty() ? std::string("none (a new target)") : configurationSource_));
    // This needs configuration_ to be set, because the installed components are among those asked
    // for their INI files.
    CollectIniDocuments();
    for (const IniDocument& document : iniDocuments_) {
        Tell("INI file " + document.targetPath + " from " + document.source);
        // Documents go in by list order: those of the target folder first, then those named with
        // --ini. When both name the same target path, the --ini text is loaded second.
        int32_t code =
            LoadINIData(configuration_.get(), document.targetPath.c_str(), document.text.c_str());
        if (code != 0) {
            throw ToolError(
                kExitRefused,
                "the planner refused INI file " + document.targetPath + ": " + ErrorMessage(code),
                code);
        }
    }
}

// Reads only configurationSource_ and target_, so OpenTarget and OpenDuplicate get configurations
// built in the same way. Both members must be final before the call.
ConfigurationPtr LibrarySession::BuildConfiguration() const {
    RtConfiguration* raw = nullptr;
    if (!configurationSource_.empty()) {
        int32_t code = LoadConfiguration(configurationSource_.c_str(), target_.processor.c_str(),
                                         target_.os.c_str(), target_.osVersion.c_str(), 0, &raw);
        if (code != 0) {
            // A file that could not be read ends with kExitFailed, while one that was read but
            // turned down ends with kExitRefused; the message is worded to match.
            bool io = code == RTPLAN_FILE_IO_ERROR;
            throw ToolError(io ? kExitFailed : kExitRefused,
                            std::string(io ? "loading" : "the planner refused") +
                                " the configuration " + configurationSource_ +
                                (io ? " failed: " : ": ") + ErrorMessage(code),
                            code);
        }
    } else {
        raw = NewConfiguration(target_.processor.c_str(), target_.os.c_str(),
                               target_.osVersion.c_str());
        if (raw == nullptr)
            throw ToolError(kExitRefused, "the planner could not make a configuration");
    }
    // From here on the handle is owned, so it is released even when something below throws.
    ConfigurationPtr configuration(raw);
    if (!target_.deviceGroup.empty()) SetDeviceGroup(raw, target_.deviceGroup.c_str());
    return configuration;
}

// Call this after OpenTarget. The configuration file is read again, but the INI texts come from
// memory, and OpenTarget has already had each of them accepted by the library.
ConfigurationPtr LibrarySession::OpenDuplicate() const {
    ConfigurationPtr configuration = BuildConfiguration();
    for (const IniDocument& document : iniDocuments_) {
        LoadINIData(configuration.get(), document.targetPath.c_str(), document.text.c_str());
    }
    return configuration;
}

void LibrarySession::CollectIniDocuments() {
    // Both lists are rebuilt from nothing, so a repeated call does not pile up old entries.
    iniDocuments_.clear();
    iniLookups_.clear();
    if (HasTargetFolder()) {
        // Every INI file that some catalogue package or installed component merges into is
        // handed over when the folder has it, so that a change that brings in a merge
        // (a Hidden dependency, say) starts from the target's real settings.
        std::vector<RtComponent*> handles = AllPackages();
        for (RtComponent* component : Installed()) handles.push_back(component);
        std::string names;
        if (!handles.empty()) {
            // A new space-filled buffer is made for each attempt, and continue runs the doubling
            // in the loop header. Growth stops once size reaches 1 << 24; the lines in the buffer
            // are then taken as they are.
            for (int32_t size = 4096;; size *= 2) {
                TextBuffer buffer(size);
                int32_t code = ListINIFiles(handles.data(), static_cast<int32_t>(handles.size()),
                                            buffer.data(), buffer.size());
                if (code == RTPLAN_BUFFER_OVERFLOW && size < (1 << 24)) continue;
                names = buffer.Lines();
                break;
            }
        }
        for (const std::string& name : SplitLines(names)) {
            // The name is recorded before the lookup, so that IniLookups() also lists the files
            // the folder does not have.
            iniLookups_.push_back(name);
            std::string unusable;
            std::optional<FoundTargetFile> found = FindTargetFile(root_, name, &unusable);
            if (!unusable.empty())
                throw ToolError(kExitFailed, "reading the target's INI files failed: " + unusable);
            // A missing INI file is no error: the target simply has no settings there yet.
            if (!found) continue;
            // The path kept is the one the lookup returned, not the name that was asked for.
            IniDocument document{found->targetPath, found->hostPath.string(), std::string()};
            std::string problem;
            if (!ReadFileText(found->hostPath, document.text, problem))
                throw ToolError(kExitFailed, "reading the target's INI files failed: " + problem);
            // The planner takes no empty INI text; an empty file holds no setting anyway.
            if (!document.text.empty()) iniDocuments_.push_back(std::move(document));
        }
    }
    for (const std::string& entry : options_.inis) {
        // The split is at the first equals sign, so the host file's name may contain more of them:
        // "a.ini=x=y.ini" gives the target path "a.ini" and the file "x=y.ini". Neither side may
        // be empty.
        std::size_t equals = entry.find('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == entry.size()) {
            throw ToolError(kExitUsage, "--ini wants TARGETPATH=FILE, not \"" + entry + "\"");
        }
        IniDocument document{entry.substr(0, equals), entry.substr(equals + 1), std::string()};
        std::string problem;
        // A file named by the user that cannot be read is a usage error, whereas an unreadable
        // file of the target folder above counts as a failed run.
        if (!ReadFileText(document.source, document.text, problem))
            throw ToolError(kExitUsage, "--ini: " + problem);
        if (document.text.empty()) {
            Warn("INI file " + document.source + " is empty and is not used");
            continue;
        }
        iniDocuments_.push_back(std::move(document));
    }
}

std::vector<RtComponent*> LibrarySession::AllPackages() const {
    return CallForHandles<RtComponent>([](RtComponent** array, int32_t count) {
        // The three empty texts stand in the places of processor, device group and OS, and so
        // leave the listing unfiltered.
        return ListPackagesWGroup("", "", "", array, count);
    });
}

std::vector<RtComponent*> LibrarySession::FittingPackages() const {
    const TargetDescription& t = target_;
    return CallForHandles<RtComponent>([&t](RtComponent** array, int32_t count) {
        // The device group comes before the OS here, unlike the order used for NewConfiguration.
        // All three are strings, so the compiler would not notice a swap. The OS version takes no
        // part in the choice.
        return ListPackagesWGroup(t.processor.c_str(), t.deviceGroup.c_str(), t.os.c_str(), array,
                                  count);
    });
}

std::vector<RtComponent*> LibrarySession::Installed(RtConfiguration* configuration) const {
    RtConfiguration* of = configuration != nullptr ? configuration : configuration_.get();
    // Before OpenTarget there is no configuration to ask, and the answer is an empty list.
    if (of == nullptr) return {};
    return CallForHandles<RtComponent>(
        [of](RtComponent** array, int32_t count) { return ListComponents(of, array, count); });
}

// Static, because the handle alone is enough: the lint checks use it without a session.
ComponentInfo LibrarySession::Info(RtComponent* component) {
    TextResult result = CallForText([component](char* buffer, int32_t size) {
        return GetComponentInfo(component, buffer, size);
    });
    return ParseComponentInfo(result.text);
}

StackInfo LibrarySession::StackInfoOf(RtStack* stack) {
    TextResult result = CallForText(
        [stack](char* buffer, int32_t size) { return GetSoftwareStackInfo(stack, buffer, size); });
    return ParseStackInfo(result.text);
}

}  // namespace rtplan::tool
