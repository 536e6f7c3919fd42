// SPDX-License-Identifier: Apache-2.0
// The target output of a change: the new configuration file, the changed INI
// files and the action script with its fixed backup-and-commit frame.
#include "change/target_output.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <utility>

#include "formats/cdf_writer.h"
#include "formats/ini_data.h"
#include "model/compare_no_case.h"
#include "model/component_base.h"
#include "model/package.h"
#include "model/software_stack.h"
#include "platform/failure_detail.h"
#include "platform/host_services.h"
#include "platform/line_ends.h"
#include "target/action_list.h"
#include "target/configuration.h"
#include "target/configuration_file.h"
#include "target/install_action.h"

namespace rtplan::change {

namespace {

using model::ResultCode;
using platform::HoldsLineBreakOrTab;
using target::ActionList;
using target::CommentString;
using target::DelFile;
using target::InstallAction;
using target::LDelFile;
using target::RenameFile;
using target::SendFile;

// Removes the temporary files an output made unless the output succeeded, so
// that a failed output (or one ended by an exception) leaves nothing behind.
// Room for every file is taken first, so that a file once made is always
// recorded (recording cannot run out of memory).
class TempFiles {
public:
    explicit TempFiles(std::size_t most) { paths_.reserve(most); }
    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;
    ~TempFiles() {
        for (const std::string& path : paths_) platform::Host().RemoveFile(path);
    }

    // Records a file just made (at most `most` of them); returns its path as recorded.
    const std::string& Add(std::string&& path) noexcept {
        assert(paths_.size() < paths_.capacity());  // within the room taken first
        paths_.push_back(std::move(path));
        return paths_.back();
    }
    // The files are kept: the script removes them when it has run.
    void Keep() { paths_.clear(); }

private:
    std::vector<std::string> paths_;
};

std::size_t ChangedDocuments(const target::Configuration& configuration) {
    return static_cast<std::size_t>(
        std::count_if(configuration.IniFiles().begin(), configuration.IniFiles().end(),
                      [](const model::IniEntry& entry) { return entry.changed; }));
}

// CollectIniOutputs, with the files it makes recorded in made.
ResultCode CollectIniOutputsInto(const target::Configuration& configuration, IniOutputList& outputs,
                                 TempFiles& made) {
    outputs.clear();
    IniOutputList collected;
    for (const model::IniEntry& entry : configuration.IniFiles()) {
        if (!entry.changed) continue;
        if (entry.content.Empty()) {
            collected.push_back(IniOutput{std::string(), entry.name});
            continue;
        }
        std::optional<std::string> made_file = MakeTempFileName(kIniFilePrefix);
        if (!made_file) return ResultCode::FileIoError;
        const std::string& host = made.Add(std::move(*made_file));
        if (formats::WriteIniFile(entry.content, host) != ResultCode::Success)
            return ResultCode::FileIoError;
        collected.push_back(IniOutput{host, entry.name});
    }
    outputs = std::move(collected);
    return ResultCode::Success;
}

bool HoldsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Whether an action's line is one line with exactly its own fields: no field
// may hold a TAB, CR or LF, or the caller would read other lines or fields
// than the ones meant. A comment is free text after "#" (a TAB is fine there).
bool IsSafeLine(const InstallAction& action) {
    if (dynamic_cast<const CommentString*>(&action) != nullptr) return !HoldsLineBreak(action.path);
    if (HoldsLineBreakOrTab(action.path)) return false;
    if (const auto* send = dynamic_cast<const SendFile*>(&action))
        return !HoldsLineBreakOrTab(send->source);
    if (const auto* rename = dynamic_cast<const RenameFile*>(&action))
        return !HoldsLineBreakOrTab(rename->from);
    return true;
}

// The script text: every action's line followed by "\n" (stored as CR LF).
std::string ScriptText(const ActionList& actions) {
    std::string text;
    for (const auto& action : actions) {
        text += action->Render();
        text += '\n';
    }
    return text;
}

// Whether the configuration file at path loads back as the configuration it was written
// from: the loader accepts it and finds the same components (names and version texts, in
// order), the same current stack and as many sections. Texts are written verbatim, so markup
// or an attribute name inside a text (a title read from an unterminated element, a name
// holding " VERSION=") can make the reader see other elements than those written; the target
// must never be sent a file it cannot load, or one describing other software than it holds.
bool ReadsBackAsWritten(const target::Configuration& configuration, const std::string& path) {
    target::Configuration probe(configuration.Processor(), configuration.Os().name,
                                configuration.Os().version.text());
    if (probe.Load(path) != ResultCode::Success) return false;
    if (probe.Installed().size() != configuration.Installed().size()) return false;
    for (std::size_t i = 0; i < probe.Installed().size(); ++i) {
        const model::Identity& read = probe.Installed()[i]->identity;
        const model::Identity& held = configuration.Installed()[i]->identity;
        if (read.name != held.name || read.version.text() != held.version.text()) return false;
    }
    const model::SoftwareStack* readStack = probe.CurrentStack();
    const model::SoftwareStack* heldStack = configuration.CurrentStack();
    if ((readStack == nullptr) != (heldStack == nullptr)) return false;
    if (readStack != nullptr && readStack->name != heldStack->name) return false;
    return probe.Sections().size() == configuration.Sections().size();
}

}  // namespace

std::optional<std::string> MakeTempFileName(std::string_view prefix) {
    return platform::Host().MakeTempFile(prefix);
}

ResultCode CollectIniOutputs(const target::Configuration& configuration, IniOutputList& outputs) {
    TempFiles made(ChangedDocuments(configuration));
    const ResultCode r = CollectIniOutputsInto(configuration, outputs, made);
    if (r == ResultCode::Success) made.Keep();
    return r;
}

ResultCode WriteTargetOutput(target::Configuration& configuration, std::string& scriptPath) {
    // Everything that can refuse the output is decided before a file is made or
    // an action is added; the fixed actions are then assembled on a copy of the
    // queue, so a failure at any step leaves the queue exactly as planning left it.
    for (const auto& action : configuration.PendingActions()) {
        if (!IsSafeLine(*action)) {
            platform::NoteFailure(platform::FailureDetail{
                "write the action script", std::string(),
                "a queued action holds a TAB, CR or LF in a path", std::nullopt});
            return ResultCode::FileIoError;
        }
    }
    for (const model::IniEntry& entry : configuration.IniFiles()) {
        if (entry.changed && HoldsLineBreakOrTab(entry.name)) {
            platform::NoteFailure(platform::FailureDetail{"write an INI file", entry.name,
                                                          "its target path holds a TAB, CR or LF",
                                                          std::nullopt});
            return ResultCode::FileIoError;
        }
    }
    // A configuration file the reader would refuse (too large) is not written:
    // the target would be left with a file that can never be loaded again.
    std::string cdfText = target::CdfFileText(configuration);
    if (!formats::FitsReadLimit(cdfText)) {
        platform::NoteFailure(platform::FailureDetail{
            "write the configuration file", "/vtx-rt/system/config.cdf", std::string(),
            platform::LimitHit{"configuration file size", platform::kMaxTextFileSize}});
        return ResultCode::FileIoError;
    }

    // The configuration file, the changed documents and the script.
    TempFiles made(ChangedDocuments(configuration) + 2);
    std::optional<std::string> madeCfg = MakeTempFileName(kConfigFilePrefix);
    if (!madeCfg) return ResultCode::FileIoError;
    const std::string& cfgFile = made.Add(std::move(*madeCfg));
    if (!platform::Host().WriteTextFile(cfgFile, cdfText)) return ResultCode::FileIoError;
    if (!ReadsBackAsWritten(configuration, cfgFile)) return ResultCode::FileIoError;

    IniOutputList outputs;
    if (ResultCode r = CollectIniOutputsInto(configuration, outputs, made);
        r != ResultCode::Success)
        return r;

    ActionList script = configuration.PendingActions().Copy();
    script.Prepend(std::make_unique<SendFile>(cfgFile, kTargetConfigPath));
    script.Prepend(std::make_unique<RenameFile>(kTargetConfigPath, kTargetConfigBackupPath));
    for (const IniOutput& output : outputs) {
        if (!output.hostFile.empty()) {
            script.Append(std::make_unique<SendFile>(output.hostFile, output.targetPath));
            script.Append(std::make_unique<LDelFile>(output.hostFile));
        } else {
            script.Append(std::make_unique<DelFile>(output.targetPath));
        }
    }
    script.Append(std::make_unique<DelFile>(kTargetConfigBackupPath));
    script.Append(std::make_unique<LDelFile>(cfgFile));
    script.AddDirectoryActions();

    std::optional<std::string> madeScript = MakeTempFileName(kScriptFilePrefix);
    if (!madeScript) return ResultCode::FileIoError;
    const std::string& scriptFile = made.Add(std::move(*madeScript));
    script.Append(std::make_unique<LDelFile>(scriptFile));
    if (!platform::Host().WriteTextFile(scriptFile, ScriptText(script)))
        return ResultCode::FileIoError;

    std::string path = scriptFile;
    made.Keep();
    configuration.ClearPendingActions();
    scriptPath = std::move(path);
    return ResultCode::Success;
}

std::vector<std::string> IniFileNames(const std::vector<const model::ComponentBase*>& items) {
    std::vector<std::string> names;
    for (const model::ComponentBase* item : items) {
        if (item == nullptr) continue;
        if (const auto* package = dynamic_cast<const model::Package*>(item)) {
            for (const model::MergeIniFile& file : package->mergeIniFiles)
                names.push_back(model::ToLowerAscii(file.target));
        }
        for (const model::IniEntry& entry : item->mergedIni)
            names.push_back(model::ToLowerAscii(entry.name));
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace rtplan::change
