// SPDX-License-Identifier: Apache-2.0
// init-target and run-script, and running a written script into a target folder.
#include "folder_commands.h"

#include <iostream>
#include <optional>
#include <system_error>

#include "file_io.h"
#include "folder_in_progress.h"
#include "installed_examples.h"
#include "plan_commands.h"
#include "plan_folder.h"
#include "script_runner.h"
#include "target_folder.h"
#include "target_lock.h"
#include "terminal.h"
#include "tool_error.h"
#include "undo_journal.h"

namespace rtplan::tool {

namespace fs = std::filesystem;

namespace {

// Sets up target folders and runs planned scripts into them. A run opens and locks the target,
// checks that the plan beside the script still fits, then reads, parses and carries out the script
// and reports each step as text or JSON. A successful run deletes the plan folder and records a
// planned OS version in the target's settings. Refusals and setup problems are thrown as
// ToolError, while a script that fails comes back as false with the report filled in.
// RunScriptInto takes no lock itself, so its caller has to hold it.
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
    // The two text fields of an action mean different things by kind: for a send the destination
    // is the second one, for a rename the second is the new name, and for the kinds under default
    // the first is the path itself. "path" is thereby the place in the target that the step is
    // about.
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
    // Comments are shown as script comments, without an action word or a status.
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

// The line of a script as a person reads it: its number and its words.
std::string LineText(const ScriptAction& action) {
    // The second text is added only when the action has one, so actions with a single operand end
    // without a stray blank.
    std::string text = "line " + std::to_string(action.line) + ": " + ActionWord(action.kind) +
                       " " + Printable(action.first);
    if (!action.second.empty()) text += " " + Printable(action.second);
    return text;
}

// After a failed line: what was not done and what to do about it.
void ReportFailedRun(CommandContext& context, const ScriptRun& run, const TargetRoot& root,
                     const std::filesystem::path& planFolder, Json& report) {
    Json notDone = Json::array();
    for (const ScriptAction* action : run.notDone) notDone.push_back(LineText(*action));
    // The JSON members are filled before the text branch, so both output forms carry the same
    // facts. A recovery command is given only when there is an unfinished change to recover from.
    report["notDone"] = notDone;
    report["unfinished"] = run.unfinished;
    report["committed"] = run.committed;
    std::string recover = "rtplan recover " + root.Folder().string();
    if (run.unfinished) report["recoverCommand"] = recover;
    if (!planFolder.empty()) report["planFolder"] = planFolder.string();
    if (context.json) return;
    std::ostream& out = context.out;
    std::size_t done = 0;
    // Only steps with status Done count; passed-over lines and comments are not included in the
    // number.
    for (const StepOutcome& step : run.steps) done += step.status == StepStatus::Done ? 1 : 0;
    out << "Done: " << done << " lines, shown above.\n";
    if (!run.notDone.empty()) {
        out << "Not done (" << run.notDone.size() << " lines):\n";
        for (const ScriptAction* action : run.notDone) out << "  " << LineText(*action) << '\n';
    }
    // Unfinished is tested first, so a target that still needs recovery is never described as
    // complete. Of the other two cases, committed means that only lines after the last
    // configuration step are open, and neither flag means that the target is untouched.
    if (run.unfinished) {
        out << "The target holds an unfinished change; the files it replaced or deleted are in "
            << (root.Folder() / kUndoFolderName).string() << ".\n"
            << "To put the target back as it was before the run: " << recover << '\n';
    } else if (run.committed) {
        out << "The change itself is complete: the lines not done come after its last step "
               "on the target's configuration.\n";
    } else {
        out << "Nothing on the target was changed.\n";
    }
    // A committed change must not be applied a second time, so the folder is offered for
    // discarding. Otherwise the same plan can be run again, after recovery if the run was left
    // unfinished.
    if (!planFolder.empty() && run.committed) {
        out << "The plan folder " << planFolder.string()
            << " is kept with the planner's files; remove it with: rtplan discard "
            << planFolder.string() << '\n';
    } else if (!planFolder.empty()) {
        out << "The plan folder " << planFolder.string() << " is kept; after fixing the cause"
            << (run.unfinished ? " and recovering" : "") << ", run it again with: rtplan apply "
            << planFolder.string() << '\n';
    }
}

// Gives one spelling to a path however it was typed: from /work, both "p/../s.txt" and "s.txt"
// become "/work/s.txt" when no links are involved. The result is compared with the script named in
// the settings, so a differing spelling would miss the match. The weak form also accepts a path
// whose end does not exist, and on an error the text is returned as given.
std::string CanonicalText(const std::string& path) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path : canonical.string();
}

}  // namespace

bool RunScriptInto(CommandContext& context, const TargetRoot& root, const std::string& scriptPath,
                   const fs::path& planFolder, Json& report) {
    std::string scriptKey = CanonicalText(scriptPath);
    report = Json{{"script", scriptPath}, {"targetRoot", root.Folder().string()}};
    // Checked before the script is even read, so a target that is halfway through another change
    // is not changed further.
    if (std::optional<UnfinishedChange> unfinished = FindUnfinishedChange(root)) {
        throw ToolError(kExitRefused, "run refused: " + UnfinishedChangeText(*unfinished, root));
    }
    std::string text;
    std::string problem;
    if (!ReadFileText(scriptPath, text, problem)) throw ToolError(kExitFailed, problem);
    // The OS version the plan gives the target, taken in once the script has run.
    std::string planOsVersion;
    // Read before the run, because the plan folder is gone after a successful one. An unreadable
    // plan is no error at this point: the OS version just stays empty, as it does when the member
    // is missing or null.
    PlanJson plan;
    if (!planFolder.empty() && ReadPlan(planFolder, plan, problem) &&
        plan.value("osVersionAfter", Json(nullptr)).is_string())
        planOsVersion = plan["osVersionAfter"].get<std::string>();
    // Kept outside the branch together with run, whose steps and list of undone lines refer to
    // actions by pointer and are read further down.
    std::vector<ScriptAction> actions;
    ScriptError parseError;
    ScriptRun run;
    if (!ParseActionScript(text, actions, parseError)) {
        // A parse error is stored where a failed run keeps its own, so the reporting below has a
        // line and a message for it too.
        run.error = parseError;
    } else {
        if (!context.json && !Quiet())
            context.out << "Running " << scriptPath << " into " << root.Folder().string() << '\n';
        RunOptions options;
        std::error_code ec;
        // Without a plan the script's own folder serves as output folder; the path is made
        // absolute first so that a bare file name has a parent.
        options.outputFolder =
            planFolder.empty() ? fs::absolute(scriptPath, ec).parent_path() : planFolder;
        options.undo = true;
        options.scriptText = scriptKey;
        options.planText =
            planFolder.empty() ? std::string() : fs::weakly_canonical(planFolder, ec).string();
        // The callback prints steps in text mode as the runner reports them; the JSON list is
        // built from run.steps afterwards.
        run = RunActionScript(actions, root, options, [&context](const StepOutcome& step) {
            if (!context.json) PrintStep(context.out, step);
        });
    }

    Json steps = Json::array();
    int done = 0;
    int skipped = 0;
    // Comments enter the list but neither counter: three done steps, one passed over and one
    // comment give five actions, done 3 and passedOver 1.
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
        // Started separates a script that stopped partway from one turned down beforehand. Only
        // the first kind has undone lines and a target state to report on.
        std::string where = run.started ? "failed" : "refused before anything was done";
        report["error"] =
            Json{{"line", run.error.line}, {"message", run.error.message}, {"stage", where}};
        if (!context.json) {
            context.out << Paint(context.out, Tone::Bad, "Script " + where);
            // A line number of zero means that the error belongs to no particular line.
            if (run.error.line > 0) context.out << " at line " << run.error.line;
            context.out << ": " << run.error.message << '\n';
        }
        if (run.started) ReportFailedRun(context, run, root, planFolder, report);
        return false;
    }
    if (!context.json) {
        context.out << Paint(context.out, Tone::Good, "Script done:") << ' ' << done
                    << " actions carried out, " << skipped << " passed over.\n";
    }
    // The plan has been carried out; its folder is of no further use.
    if (!planFolder.empty()) {
        std::error_code ec;
        fs::remove_all(planFolder, ec);
        // The script has already succeeded, so a folder that cannot be removed is only a warning
        // and the result stays true.
        if (ec) {
            std::cerr << "rtplan: warning: "
                      << IoFailure("remove plan folder", planFolder, ec.value()) << '\n';
        } else {
            report["planFolderRemoved"] = planFolder.string();
        }
    }

    // A planned OS update takes effect once its script has run into the folder. Folders
    // of earlier versions of the tool may still name the script in their settings.
    TargetSettings settings;
    // A target whose settings cannot be read has no OS version to update, and the run still counts
    // as a success.
    if (!ReadTargetSettings(root.Folder(), settings, problem)) return true;
    // The settings may name a pending script, and they matter here only if it is the one just run;
    // a different pending script keeps its entry.
    bool pending = !settings.pendingScript.empty() && settings.pendingScript == scriptKey;
    // The plan takes precedence: if it says 12.2 and the settings 12.1, the target becomes 12.2.
    // The pending version is used only when the plan gave none.
    if (pending && planOsVersion.empty()) planOsVersion = settings.pendingOsVersion;
    if (!planOsVersion.empty()) {
        settings.osVersion = planOsVersion;
        if (pending) {
            settings.pendingScript.clear();
            settings.pendingOsVersion.clear();
        }
        if (!WriteTargetSettings(root.Folder(), settings, problem))
            throw ToolError(kExitFailed, problem);
        report["osVersion"] = settings.osVersion;
        if (!context.json)
            context.out << "The target's OS is now " << settings.os << " " << settings.osVersion
                        << ".\n";
    }
    return true;
}

namespace {

// What init-target would overwrite in an existing target folder; empty when nothing.
std::string ExistingTargetText(const fs::path& folder) {
    std::error_code ec;
    // A folder that does not exist yet, or a path that is no folder, has nothing to overwrite.
    if (!fs::is_directory(folder, ec)) return std::string();
    TargetSettings settings;
    std::string problem;
    bool hasSettings = fs::exists(folder / kSettingsFileName, ec);
    TargetRoot root;
    // Either sign is enough: a settings file, or a configuration found in the tree. A folder with
    // installed software but no settings is therefore not taken for an empty one.
    bool hasConfiguration =
        root.Open(folder, problem) && FindTargetFile(root, kConfigurationTargetPath).has_value();
    if (!hasSettings && !hasConfiguration) return std::string();
    std::string text = folder.string() + " is already a target folder";
    // Settings that exist but cannot be read still count as a target; the text then leaves out the
    // facts.
    if (hasSettings && ReadTargetSettings(folder, settings, problem)) {
        text += ": processor " + settings.processor + ", OS " + settings.os + " " +
                settings.osVersion + ", device group " +
                (settings.deviceGroup.empty() ? "(none)" : settings.deviceGroup);
    }
    if (hasConfiguration) {
        text += std::string(hasSettings ? "; " : ": ") + "it holds the configuration " +
                kConfigurationTargetPath + " of the software installed there";
    }
    return text;
}

}  // namespace

int InitTargetCommand(CommandContext& context) {
    const CommonOptions& common = context.invocation.common;
    if (!common.processor || !common.os || !common.osVersion) {
        throw ToolError(kExitUsage, "init-target needs --processor, --os and --os-version");
    }
    const std::string& folder = context.Args().path;
    // A failure takes back what this command made: the folders and the lock file it
    // added. An existing target keeps its facts, as they are replaced in one rename.
    FolderInProgress made;
    std::string problem;
    if (!made.Create(folder, problem)) {
        // Create reports by its return value and runs outside TakeBackOnError, so its partial work
        // is taken back by hand here. Any text from taking back is added to the original problem.
        const std::string back = made.TakeBack();
        throw ToolError(kExitFailed, back.empty() ? problem : problem + "; " + back);
    }
    // Registered before the lock is taken, so that an error from then on also covers the lock
    // file.
    made.Adding(fs::path(folder) / kLockFileName);

    TargetSettings settings;
    settings.processor = *common.processor;
    settings.os = *common.os;
    settings.osVersion = *common.osVersion;
    settings.deviceGroup = common.deviceGroup.value_or("");
    std::string existing;
    // Declared outside the lambda, so that the lock object lives on through the rest of the
    // command.
    TargetLock lock;
    TakeBackOnError(made, [&] {
        LockTargetFolder(context, folder, lock);
        // Looked up under the lock, so that no other run that takes the lock can turn the folder
        // into a target between this check and the write.
        existing = ExistingTargetText(folder);
        // Returns instead of throwing, because an exception inside the lambda would start the
        // taking back.
        if (!existing.empty() && !context.Args().force) return;
        if (!WriteTargetSettings(folder, settings, problem)) throw ToolError(kExitFailed, problem);
    });
    if (!existing.empty() && !context.Args().force) {
        // Refused without a word about taking back: the folder is left as it was.
        throw ToolError(kExitRefused,
                        "init-target refused: " + existing + ". Its facts would become processor " +
                            settings.processor + ", OS " + settings.os + " " + settings.osVersion +
                            ", device group " +
                            (settings.deviceGroup.empty() ? "(none)" : settings.deviceGroup) +
                            "; give --force to overwrite them");
    }
    // Reached only after the settings were written; from here on the folder is meant to stay.
    made.Keep();

    context.doc["targetRoot"] = fs::absolute(folder).string();
    context.doc["target"] = Json{{"processor", settings.processor},
                                 {"os", settings.os},
                                 {"osVersion", settings.osVersion},
                                 {"deviceGroup", settings.deviceGroup}};
    // Still filled at this point only when --force was given, as the refusal above ends the
    // command otherwise.
    if (!existing.empty()) context.doc["overwritten"] = existing;
    if (!context.json) {
        if (!existing.empty()) context.out << "Overwritten: " << existing << '\n';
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
    // Comes before locking, so a refused folder is not locked first.
    RefuseInstalledExamples(root.Folder(), "run-script");
    // Lives until the command returns, so the plan checks and the run happen under the same lock
    // and the target cannot change in between through another run that takes it.
    TargetLock lock;
    LockTargetFolder(context, root.Folder(), lock);
    const std::string& script = context.Args().path;
    std::error_code ec;
    fs::path folder = fs::absolute(script, ec).parent_path();
    fs::path planFolder;
    // A plan beside the script is checked whether or not --no-plan-check was given; the option
    // only admits scripts without one. The unfinished change is looked for first, so it is named
    // as the cause before the plan is judged stale.
    if (IsPlanFolder(folder)) {
        planFolder = folder;
        RefuseUnfinishedChange(root);
        RefuseStalePlan(context, planFolder, root);
    } else if (!context.Args().noPlanCheck) {
        throw ToolError(kExitRefused,
                        "run refused: " + script +
                            " has no plan.json beside it, so nothing tells whether it still fits "
                            "the target (a hand-made script?); run it with --no-plan-check if "
                            "that is meant");
    }
    Json report;
    // For a script without a plan planFolder is empty, which keeps RunScriptInto from deleting the
    // folder the script lies in.
    bool ok = RunScriptInto(context, root, script, planFolder, report);
    // Stored before the result is looked at, so a failed run has its report in the document as
    // well.
    context.doc["run"] = report;
    return ok ? kExitSuccess : kExitFailed;
}

}  // namespace rtplan::tool
