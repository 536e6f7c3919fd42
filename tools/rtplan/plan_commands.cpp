// SPDX-License-Identifier: Apache-2.0
// The plan folder of a change, its stale check, the target lock of the changing commands,
// and apply, plans, discard and recover.
#include "plan_commands.h"

#include <ctime>
#include <iostream>
#include <optional>
#include <system_error>

#include "file_io.h"
#include "folder_commands.h"
#include "installed_examples.h"
#include "script_runner.h"
#include "sha256.h"
#include "target_folder.h"
#include "tool_error.h"
#include "undo_journal.h"

namespace rtplan::tool {

namespace fs = std::filesystem;

namespace {

// Records a planned change as a JSON file beside its script, and later lists, runs, discards or
// recovers such changes. WritePlanRecord stores the digests of what a plan was made from, and
// StaleReasons compares them with the files as they are later, so a digest that cannot be taken is
// stored as null and stands for a file that was not there. ApplyCommand resolves the folder, locks
// the target, looks for an unfinished run, checks for staleness and then runs the script, in that
// order. Results collect in context.doc, readable text goes to context.out unless JSON was asked
// for, and refusals are thrown as ToolError with an exit code.
Json DigestOrNull(const fs::path& path) {
    std::string ignored;
    std::optional<std::string> digest = Sha256OfFile(path, ignored);
    return digest ? Json(*digest) : Json(nullptr);
}

Json IdentitiesJson(const std::vector<IdentityText>& identities) {
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json list = Json::array();
    for (const IdentityText& identity : identities) list.push_back(IdentityJson(identity));
    return list;
}

Json RequestJson(const CommandArgs& args) {
    // A braced list of pairs whose first part is a string becomes a JSON object, so this is
    // {"command": ...} and not a nested array.
    Json request = {{"command", args.command}};
    // Leaves out lists that are empty, so a reader of the request must allow for a missing key, as
    // RequestText does.
    auto add = [&request](const char* key, const std::vector<std::string>& values) {
        if (!values.empty()) request[key] = values;
    };
    add("names", args.names);
    add("remove", args.remove);
    add("add", args.add);
    if (!args.stack.empty()) request["stack"] = args.stack;
    add("addons", args.addons);
    // The lock file is stored as an absolute path so that the record does not depend on the folder
    // the tool was started in.
    if (!args.lockFile.empty()) request["lock"] = fs::absolute(args.lockFile).string();
    return request;
}

// The request as a person types it.
std::string RequestText(const Json& request) {
    std::string text = request.value("command", "");
    // The two keys differ in shape: names is stored as an array and stack as one string. The
    // string case is appended directly, and the loop then runs over an empty array.
    for (const char* key : {"names", "stack"}) {
        if (!request.contains(key)) continue;
        const Json& value = request[key];
        if (value.is_string()) text += " \"" + value.get<std::string>() + "\"";
        for (const Json& name : value.is_array() ? value : Json::array())
            text += " \"" + name.get<std::string>() + "\"";
    }
    // Pairs the stored key with the option a person types, since they are not always spelled
    // alike: "addons" becomes --addon. With command c, names ["A B"] and addons ["D"], the text
    // is: c "A B" --addon "D".
    for (const auto& [key, option] : {std::pair<const char*, const char*>{"remove", "--remove"},
                                      {"add", "--add"},
                                      {"addons", "--addon"}}) {
        for (const Json& name : request.value(key, Json::array()))
            text += std::string(" ") + option + " \"" + name.get<std::string>() + "\"";
    }
    return text;
}

// A PLAN argument: a plan folder, or the name of one under --out (or the temporary folder).
fs::path ResolvePlan(const CommandContext& context) {
    const std::string& given = context.Args().path;
    // The argument is tried as a path first, so a plan folder reachable from the current folder
    // wins over one of the same name under the base. Both ways return an absolute path.
    if (IsPlanFolder(given)) return fs::absolute(given);
    fs::path under = PlanBase(context.invocation.common.out) / given;
    if (IsPlanFolder(under)) return fs::absolute(under);
    throw ToolError(kExitUsage, "no plan folder " + given + " (rtplan plans lists them)");
}

// The target folder a plan runs into: --target-root, else the one it was made for.
fs::path PlanTarget(const CommandContext& context, const PlanJson& plan) {
    const std::string& given = context.invocation.common.targetRoot;
    if (!given.empty()) return given;
    // A missing target and a null root both give null here, and the function then returns an empty
    // path. Callers must test for that before opening the target.
    const Json& root = plan.value("target", Json::object()).value("root", Json(nullptr));
    if (root.is_string()) return root.get<std::string>();
    return fs::path();
}

// True when root holds the unfinished run of the plan in planFolder.
bool HoldsRunOf(const TargetRoot& root, const fs::path& planFolder) {
    // A change that names no plan cannot belong to this folder. The paths are compared after links
    // and dots are resolved, so two spellings of the same folder match; the weak form also accepts
    // a path whose last parts no longer exist.
    std::optional<UnfinishedChange> change = FindUnfinishedChange(root);
    std::error_code ec;
    return change && !change->plan.empty() &&
           fs::weakly_canonical(change->plan, ec) == fs::weakly_canonical(planFolder, ec);
}

}  // namespace

// The lock object belongs to the caller, so it outlives this call and spans the work that follows.
// The waiting message goes to stderr, which keeps it out of the command's own output.
void LockTargetFolder(CommandContext& context, const fs::path& folder, TargetLock& lock) {
    std::string problem;
    if (!lock.Acquire(folder, !context.invocation.common.noWait, std::cerr, problem))
        throw ToolError(kExitFailed, problem);
}

// ApplyCommand calls this with the target lock already held, so another command taking the same
// lock cannot start or finish a change between this check and the run.
void RefuseUnfinishedChange(const TargetRoot& root) {
    if (std::optional<UnfinishedChange> change = FindUnfinishedChange(root))
        throw ToolError(kExitRefused, "refused: " + UnfinishedChangeText(*change, root));
}

// Reads plan.json again instead of taking the caller's copy, so in ApplyCommand the compared
// record is the one on disk once the lock is held. An unreadable plan ends with kExitFailed, a
// stale one with kExitRefused.
void RefuseStalePlan(CommandContext& context, const fs::path& planFolder, const TargetRoot& root) {
    PlanJson plan;
    std::string problem;
    if (!ReadPlan(planFolder, plan, problem)) throw ToolError(kExitFailed, problem);
    std::vector<std::string> reasons = StaleReasons(plan, planFolder, root);
    if (reasons.empty()) return;
    // The reasons go into the document as well as into the exception, and must be stored before
    // the throw.
    context.doc["stale"] = reasons;
    throw ToolError(kExitRefused,
                    "run refused: the plan in " + planFolder.string() +
                        " is stale; plan the change again (and remove this one with rtplan "
                        "discard " +
                        planFolder.string() + "):",
                    0, reasons);
}

// PlanBase has to be evaluated before the temporary folder is redirected: without --out it reads
// TMPDIR, which afterwards names the new plan folder itself. The caller must keep plan alive while
// the library writes, because its destructor puts TMPDIR back.
void StartPlan(CommandContext& context, NewPlanFolder& plan) {
    std::string problem;
    if (!plan.Create(PlanBase(context.invocation.common.out), problem))
        throw ToolError(kExitFailed, problem);
    plan.PointTemporaryFolder();
}

// Must run after the script and the other outputs are in planFolder, since their digests are taken
// here. The earlier component list has to be passed in because session.Installed() supplies the
// state after the change.
bool WritePlanRecord(CommandContext& context, const std::vector<IdentityText>& before,
                     const std::optional<std::string>& osVersion, const Json* explained,
                     const fs::path& planFolder, const std::string& scriptPath,
                     std::string& problem) {
    LibrarySession& session = context.Session();
    const CommonOptions& options = session.Options();
    std::error_code ec;
    Json plan = {{"format", kPlanFormat},
                 {"created", UtcTimestamp()},
                 {"tool", std::string("rtplan ") + RTPLAN_TOOL_VERSION},
                 {"request", RequestJson(context.Args())}};
    const TargetDescription& target = session.Target();
    // A null root marks a plan made without a target folder. PlanTarget turns it into an empty
    // path, and ApplyCommand then asks for --target-root.
    plan["target"] = {{"root", session.HasTargetFolder() ? Json(session.Folder().Folder().string())
                                                         : Json(nullptr)},
                      {"processor", target.processor},
                      {"os", target.os},
                      {"osVersion", target.osVersion},
                      {"deviceGroup", target.deviceGroup}};
    const std::string& source = session.ConfigurationSource();
    // Without a source the digest is null, which records that there was no configuration. If the
    // target has one later, StaleReasons sees a digest where none was recorded and reports it.
    plan["configuration"] = {
        {"targetPath", kConfigurationTargetPath},
        {"source", source.empty() ? Json(nullptr) : Json(fs::absolute(source, ec).string())},
        {"sha256", source.empty() ? Json(nullptr) : DigestOrNull(source)}};

    Json inis = Json::array();
    // Names that were looked up but not found are recorded too, with null for source and digest.
    // An INI file that turns up on the target later therefore makes the plan stale.
    for (const std::string& name : session.IniLookups()) {
        std::optional<FoundTargetFile> found = FindTargetFile(session.Folder(), name);
        inis.push_back({{"targetPath", name},
                        {"origin", "target"},
                        {"source", found ? Json(found->hostPath.string()) : Json(nullptr)},
                        {"sha256", found ? DigestOrNull(found->hostPath) : Json(nullptr)}});
    }
    for (const std::string& entry : options.inis) {
        // Splits at the first equals sign, so a=b=c.ini gives the target path a and the host file
        // b=c.ini. The origin "option" tells StaleReasons to digest that host file again instead
        // of searching the target.
        std::size_t equals = entry.find('=');
        fs::path file = fs::absolute(entry.substr(equals + 1), ec);
        inis.push_back({{"targetPath", entry.substr(0, equals)},
                        {"origin", "option"},
                        {"source", file.string()},
                        {"sha256", DigestOrNull(file)}});
    }
    plan["iniFiles"] = inis;

    Json folders = Json::array();
    Json files = Json::array();
    // Both the folder and the files found in it are kept: the file digests reveal edits and
    // removals, and the folder lets StaleReasons scan again for additions. The scan starts from
    // the absolute path, so the recorded file names match those of the later scan as text.
    for (const std::string& folder : options.catalogs) {
        fs::path absolute = fs::absolute(folder, ec);
        folders.push_back(absolute.string());
        for (const fs::path& file : CatalogueFolderFiles(absolute))
            files.push_back(FileDigest(file));
    }
    // Files given singly join the same list but add no folder, so new neighbours of such a file do
    // not make the plan stale.
    for (const std::string& file : options.cdfs)
        files.push_back(FileDigest(fs::absolute(file, ec)));
    plan["catalogue"] = {{"folders", folders}, {"files", files}};

    std::vector<IdentityText> after;
    for (RtComponent* component : session.Installed())
        after.push_back(LibrarySession::Info(component).identity);
    plan["components"] = {{"before", IdentitiesJson(before)}, {"after", IdentitiesJson(after)}};
    // What the change does, entry by entry with its reason, as the library planned the same
    // request and --json prints it under plan.diff; the stack's part beside it.
    plan["diff"] = nullptr;
    plan["stackChange"] = nullptr;
    // Without explained both entries stay null. With it, a missing diff becomes an empty array
    // while a missing stack remains null.
    if (explained != nullptr) {
        plan["diff"] = explained->value("diff", Json::array());
        plan["stackChange"] = explained->value("stack", Json(nullptr));
    }
    plan["osVersionAfter"] = osVersion ? Json(*osVersion) : Json(nullptr);

    std::string text;
    // Giving up here leaves the folder without plan.json, so IsPlanFolder does not accept it as a
    // plan.
    if (!ReadFileText(scriptPath, text, problem)) return false;
    std::vector<ScriptAction> actions;
    ScriptError error;
    Json lines = Json::array();
    Json sends = Json::array();
    if (ParseActionScript(text, actions, error)) {
        for (const ScriptAction& action : actions) {
            std::string line = ActionWord(action.kind);
            // Fields are joined by tabs, except that a comment's text follows its word directly.
            // An action with first a and second b is recorded as its word, a tab, a, a tab, b; an
            // empty second adds no trailing tab.
            line += (action.kind == ActionKind::Comment ? "" : "\t") + action.first;
            if (!action.second.empty()) line += "\t" + action.second;
            lines.push_back(line);
            // A sent file lying directly in the plan folder is digested below as an output, so
            // just those from elsewhere are listed as sends.
            if (action.kind == ActionKind::Send &&
                fs::path(action.first).parent_path() != planFolder)
                sends.push_back(FileDigest(action.first));
        }
    }
    plan["sends"] = sends;
    fs::path script = fs::path(scriptPath).filename();
    Json outputs = Json::array();
    for (fs::directory_iterator it(planFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // The plan file cannot contain its own digest, and the script gets an entry of its own
        // below.
        if (name == kPlanFileName || name == script.string()) continue;
        outputs.push_back({{"file", name}, {"sha256", DigestOrNull(it->path())}});
    }
    plan["outputs"] = outputs;
    // The digest is taken from the same text the lines were parsed from, so the two describe one
    // state of the script.
    plan["script"] = {{"file", script.string()}, {"sha256", Sha256OfText(text)}, {"lines", lines}};
    // Writing plan.json comes last, because its presence is what makes the folder count as a plan
    // for the other commands.
    return WritePlan(planFolder, plan, problem);
}

int ApplyCommand(CommandContext& context) {
    fs::path planFolder = ResolvePlan(context);
    PlanJson plan;
    std::string problem;
    if (!ReadPlan(planFolder, plan, problem)) throw ToolError(kExitFailed, problem);
    fs::path target = PlanTarget(context, plan);
    if (target.empty()) {
        throw ToolError(kExitUsage,
                        "the plan was made without a target folder; give --target-root DIR");
    }
    TargetRoot root;
    if (!root.Open(target, problem)) throw ToolError(kExitUsage, problem);
    RefuseInstalledExamples(root.Folder(), "apply");
    TargetLock lock;
    // The lock comes before both checks and is held through the run, so what they find still holds
    // against other commands that take this lock.
    LockTargetFolder(context, root.Folder(), lock);
    // This goes before the stale check because a run that stopped halfway may already have changed
    // target files. The user is then told about the unfinished change and not merely that the plan
    // is stale.
    RefuseUnfinishedChange(root);
    RefuseStalePlan(context, planFolder, root);
    // The script is named relative to the plan folder, and its digest is among those the stale
    // check has just compared.
    fs::path script = planFolder / plan.value("script", Json::object()).value("file", "");
    Json report;
    bool ok = RunScriptInto(context, root, script.string(), planFolder, report);
    // The report is stored whether or not the run succeeded, so a failed run is described too.
    context.doc["run"] = report;
    return ok ? kExitSuccess : kExitFailed;
}

// Works out each state by looking at the target as it is now. It takes no lock, so a state can be
// out of date by the time a plan is applied; ApplyCommand repeats the checks under the lock.
int PlansCommand(CommandContext& context) {
    fs::path base = PlanBase(context.invocation.common.out);
    Json list = Json::array();
    Table table({"PLAN", "MADE", "REQUEST", "TARGET", "STATE"});
    for (const fs::path& folder : FindPlanFolders(base)) {
        PlanJson plan;
        std::string problem;
        Json entry = {{"plan", folder.string()}};
        std::string state;
        std::string request;
        std::string target = "-";
        if (!ReadPlan(folder, plan, problem)) {
            state = "unreadable: " + problem;
        } else {
            entry["created"] = plan.value("created", "");
            entry["request"] = plan.value("request", Json::object());
            request = RequestText(entry["request"]);
            fs::path rootPath = PlanTarget(context, plan);
            TargetRoot root;
            if (rootPath.empty()) {
                // The next condition assigns target before it tries to open the folder, so a
                // target that is missing is still named in the list. Here it keeps the "-" set
                // above.
                state = "made without a target folder";
            } else if (target = rootPath.string(); !root.Open(rootPath, problem)) {
                state = "target folder missing";
            } else if (HoldsRunOf(root, folder)) {
                // Tested before staleness, since a half-finished run can alter the very files
                // whose digests are compared, and the way out is recover and not a new plan.
                state = "run failed: rtplan recover " + root.Folder().string();
            } else {
                std::vector<std::string> reasons = StaleReasons(plan, folder, root);
                entry["stale"] = reasons;
                // The table has room for the first reason alone: with three reasons it shows the
                // first followed by "(and more)". The JSON entry holds the full list.
                state = reasons.empty() ? "ready"
                                        : "stale: " + reasons.front() +
                                              (reasons.size() > 1 ? " (and more)" : "");
            }
            entry["targetRoot"] = target;
        }
        entry["state"] = state;
        list.push_back(entry);
        table.Add({folder.filename().string(), plan.value("created", ""), request, target, state});
    }
    context.doc["folder"] = base.string();
    context.doc["plans"] = list;
    if (!context.json) {
        context.out << list.size() << " plan folder(s) in " << base.string() << ":\n";
        table.Print(context.out);
    }
    return kExitSuccess;
}

int DiscardCommand(CommandContext& context) {
    fs::path planFolder = ResolvePlan(context);
    PlanJson plan;
    std::string problem;
    // Only what this tool made goes: a folder of its name holding a plan file of its own.
    if (planFolder.filename().string().rfind(kPlanFolderPrefix, 0) != 0 ||
        !ReadPlan(planFolder, plan, problem)) {
        throw ToolError(kExitRefused, "discard refused: " + planFolder.string() +
                                          " is not a plan folder this tool made");
    }
    fs::path target = PlanTarget(context, plan);
    TargetRoot root;
    // A target that is unknown or can no longer be opened does not stop the discard; just an
    // unfinished run found in a target that opens does.
    if (!target.empty() && root.Open(target, problem) && HoldsRunOf(root, planFolder)) {
        throw ToolError(kExitRefused, "discard refused: " + root.Folder().string() +
                                          " holds the unfinished run of this plan; put it back "
                                          "first with: rtplan recover " +
                                          root.Folder().string());
    }
    std::error_code ec;
    fs::remove_all(planFolder, ec);
    if (ec) throw ToolError(kExitFailed, IoFailure("remove", planFolder, ec.value()));
    context.doc["removed"] = planFolder.string();
    if (!context.json) context.out << "Removed plan folder " << planFolder.string() << '\n';
    return kExitSuccess;
}

// Takes the target folder and not a plan as its argument, so it also works when the plan folder is
// gone. Having nothing to recover counts as success, with "recovered" set to false.
int RecoverCommand(CommandContext& context) {
    TargetRoot root;
    std::string problem;
    if (!root.Open(context.Args().path, problem)) throw ToolError(kExitUsage, problem);
    TargetLock lock;
    LockTargetFolder(context, root.Folder(), lock);
    Recovery recovery = RecoverTarget(root);
    context.doc["targetRoot"] = root.Folder().string();
    // Steps are stored and printed before the outcome is tested, so a recovery that fails partway
    // still shows what it did.
    context.doc["steps"] = recovery.steps;
    if (!context.json) {
        for (const std::string& step : recovery.steps) context.out << "  " << step << '\n';
    }
    if (!recovery.ok) {
        throw ToolError(kExitFailed, "recover failed: " + recovery.problem +
                                         "; the undo folder is kept: run rtplan recover again "
                                         "once the cause is fixed");
    }
    context.doc["recovered"] = !recovery.nothingToDo;
    if (recovery.nothingToDo) {
        if (!context.json)
            context.out << "Nothing to recover: " << root.Folder().string()
                        << " holds no unfinished change.\n";
        return kExitSuccess;
    }
    const std::string& plan = recovery.change.plan;
    if (!plan.empty()) context.doc["planFolder"] = plan;
    if (!context.json) {
        // Completion is tested first because such a change was finished and not undone, so the
        // wording about the earlier state would not fit it.
        if (recovery.wasComplete) {
            context.out << "The change had been carried out completely; its clean-up is done.\n";
        } else if (recovery.change.journal) {
            context.out << "The target is as it was before the run"
                        << (recovery.change.script.empty() ? "" : " of " + recovery.change.script)
                        << ".\n";
        } else {
            context.out << "There was no undo journal: the last complete configuration is back "
                           "in place, but files an earlier run sent or deleted are not known.\n";
        }
        // The recorded plan folder may have been removed since the run, so the commands that need
        // it are suggested only while it still holds a plan file.
        if (!plan.empty() && IsPlanFolder(plan)) {
            context.out << "The plan folder " << plan << " is kept: run it again with rtplan apply "
                        << plan << ", or remove it with rtplan discard " << plan << '\n';
        }
    }
    return kExitSuccess;
}

}  // namespace rtplan::tool
