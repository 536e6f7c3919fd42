// init-target and run-script, and running a written script into a target folder.
#include "folder_commands.h"

#include <system_error>

#include "installed_examples.h"
#include "script_runner.h"
#include "target_folder.h"
#include "terminal.h"
#include "tool_error.h"

namespace rtplan::tool {

namespace fs = std::filesystem;

namespace {

std::string Printable(const std::string& text) {
    std::string printable = text;
    for (char& c : printable) {
        if (c == '\t') c = ' ';
    }
    return printable;
}

Json StepJson(const StepOutcome& step) {
    const ScriptAction& action = *step.action;
    Json entry = {{"line", action.line}, {"kind", ActionWord(action.kind)}};
    switch (action.kind) {
        case ActionKind::Comment:
            entry["text"] = action.first;
            break;
        case ActionKind::Send:
            entry["source"] = action.first;
            entry["path"] = action.second;
            break;
        case ActionKind::Rename:
            entry["from"] = action.first;
            entry["path"] = action.second;
            break;
        default:
            entry["path"] = action.first;
            break;
    }
    entry["status"] = step.status == StepStatus::Done      ? "done"
                      : step.status == StepStatus::Skipped ? "passed over"
                                                           : "comment";
    if (!step.note.empty()) entry["note"] = step.note;
    return entry;
}

void PrintStep(std::ostream& out, const StepOutcome& step) {
    if (Quiet()) return;
    const ScriptAction& action = *step.action;
    if (step.status == StepStatus::Comment) {
        out << "  # " << Printable(action.first) << '\n';
        return;
    }
    std::string what = std::string(ActionWord(action.kind)) + " ";
    switch (action.kind) {
        case ActionKind::Send:
            what += action.second;
            break;
        case ActionKind::Rename:
            what += action.first + " -> " + action.second;
            break;
        default:
            what += action.first;
            break;
    }
    if (step.status == StepStatus::Skipped) {
        out << "  " << Paint(out, Tone::Warning, "passed over") << " (line " << action.line
            << "): " << what << ": " << step.note << '\n';
    } else {
        out << "  " << what << '\n';
    }
}

std::string CanonicalText(const std::string& path) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path : canonical.string();
}

}  // namespace

bool RunScriptInto(CommandContext& context, const TargetRoot& root, const std::string& scriptPath,
                   Json& report) {
    std::string scriptKey = CanonicalText(scriptPath);
    report = Json{{"script", scriptPath}, {"targetRoot", root.Folder().string()}};
    std::string text;
    if (!ReadWholeFile(scriptPath, text)) {
        throw ToolError(kExitUsage, "cannot read action script " + scriptPath);
    }
    std::vector<ScriptAction> actions;
    ScriptError parseError;
    ScriptRun run;
    if (!ParseActionScript(text, actions, parseError)) {
        run.error = parseError;
    } else {
        if (!context.json && !Quiet())
            context.out << "Running " << scriptPath << " into " << root.Folder().string() << '\n';
        run = RunActionScript(actions, root, [&context](const StepOutcome& step) {
            if (!context.json) PrintStep(context.out, step);
        });
    }

    Json steps = Json::array();
    int done = 0;
    int skipped = 0;
    for (const StepOutcome& step : run.steps) {
        steps.push_back(StepJson(step));
        if (step.status == StepStatus::Done) ++done;
        if (step.status == StepStatus::Skipped) ++skipped;
    }
    report["ok"] = run.ok;
    report["actions"] = steps;
    report["done"] = done;
    report["passedOver"] = skipped;
    if (!run.ok) {
        std::string where = run.started ? "stopped" : "refused before anything was done";
        report["error"] =
            Json{{"line", run.error.line}, {"message", run.error.message}, {"stage", where}};
        if (!context.json) {
            context.out << Paint(context.out, Tone::Bad, "Script " + where) << ": line "
                        << run.error.line << ": " << run.error.message << '\n';
        }
        return false;
    }
    if (!context.json) {
        context.out << Paint(context.out, Tone::Good, "Script done:") << ' ' << done
                    << " actions carried out, " << skipped << " passed over.\n";
    }

    // A planned OS update takes effect once its script has run into the folder.
    TargetSettings settings;
    std::string problem;
    if (ReadTargetSettings(root.Folder(), settings, problem) && !settings.pendingScript.empty() &&
        settings.pendingScript == scriptKey) {
        settings.osVersion = settings.pendingOsVersion;
        settings.pendingScript.clear();
        settings.pendingOsVersion.clear();
        if (!WriteTargetSettings(root.Folder(), settings, problem))
            throw ToolError(kExitRefused, problem);
        report["osVersion"] = settings.osVersion;
        if (!context.json)
            context.out << "The target's OS is now " << settings.os << " " << settings.osVersion
                        << ".\n";
    }
    return true;
}

int InitTargetCommand(CommandContext& context) {
    const CommonOptions& common = context.invocation.common;
    if (!common.processor || !common.os || !common.osVersion) {
        throw ToolError(kExitUsage, "init-target needs --processor, --os and --os-version");
    }
    const std::string& folder = context.Args().path;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
        throw ToolError(kExitUsage, "cannot make target folder " + folder);

    TargetSettings settings;
    settings.processor = *common.processor;
    settings.os = *common.os;
    settings.osVersion = *common.osVersion;
    settings.deviceGroup = common.deviceGroup.value_or("");
    std::string problem;
    if (!WriteTargetSettings(folder, settings, problem)) throw ToolError(kExitRefused, problem);

    context.doc["targetRoot"] = fs::absolute(folder).string();
    context.doc["target"] = Json{{"processor", settings.processor},
                                 {"os", settings.os},
                                 {"osVersion", settings.osVersion},
                                 {"deviceGroup", settings.deviceGroup}};
    if (!context.json) {
        context.out << "Target folder " << folder << ": processor " << settings.processor << ", OS "
                    << settings.os << " " << settings.osVersion << ", device group "
                    << (settings.deviceGroup.empty() ? kNoneText : settings.deviceGroup) << '\n';
    }
    return kExitSuccess;
}

int RunScriptCommand(CommandContext& context) {
    const CommonOptions& common = context.invocation.common;
    if (common.targetRoot.empty())
        throw ToolError(kExitUsage, "run-script needs --target-root DIR");
    TargetRoot root;
    std::string problem;
    if (!root.Open(common.targetRoot, problem)) throw ToolError(kExitUsage, problem);
    RefuseInstalledExamples(root.Folder(), "run-script");
    Json report;
    bool ok = RunScriptInto(context, root, context.Args().path, report);
    context.doc["run"] = report;
    return ok ? kExitSuccess : kExitRefused;
}

}  // namespace rtplan::tool
