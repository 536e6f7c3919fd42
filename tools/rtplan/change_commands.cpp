// SPDX-License-Identifier: Apache-2.0
// Validation and change commands, the report of their verdicts and problem tables, and
// what follows an accepted change in a target folder (running the script, OS updates).
#include "change_commands.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "case_commands.h"
#include "explain_commands.h"
#include "folder_commands.h"
#include "installed_examples.h"
#include "library_calls.h"
#include "name_lookup.h"
#include "plan_commands.h"
#include "query_commands.h"
#include "script_runner.h"
#include "terminal.h"
#include "tool_error.h"

namespace rtplan::tool {

namespace fs = std::filesystem;

namespace {

// Blocker arrays are handed to the library only so that it reports who blocks a removal;
// this many entries hold every blocker of any realistic request.
constexpr int32_t kBlockerSlots = 1024;

std::vector<RtComponent*> Packages(const LibrarySession& session,
                                   const std::vector<std::string>& names) {
    std::vector<RtComponent*> handles;
    for (const std::string& name : names) handles.push_back(FindPackage(session, name));
    return handles;
}

std::vector<RtComponent*> Components(const LibrarySession& session,
                                     const std::vector<std::string>& names,
                                     RtConfiguration* configuration = nullptr) {
    std::vector<RtComponent*> handles;
    for (const std::string& name : names)
        handles.push_back(FindComponent(session, name, configuration));
    return handles;
}

std::vector<IdentityText> Identities(const std::vector<RtComponent*>& handles) {
    std::vector<IdentityText> identities;
    for (RtComponent* handle : handles) identities.push_back(LibrarySession::Info(handle).identity);
    return identities;
}

int32_t Count(const std::vector<RtComponent*>& handles) {
    return static_cast<int32_t>(handles.size());
}

RtComponent** Data(std::vector<RtComponent*>& handles) {
    return handles.empty() ? nullptr : handles.data();
}

ProblemContext MakeProblemContext(const LibrarySession& session, int32_t code,
                                  const std::vector<RtComponent*>& removals) {
    ProblemContext context;
    context.code = code;
    context.targetOs = session.Target().os;
    context.removals = Identities(removals);
    context.installed = Identities(session.Installed());
    return context;
}

// The name@version that finds the same component in another configuration of the target.
std::string ExactName(RtComponent* component) {
    IdentityText identity = LibrarySession::Info(component).identity;
    return identity.name + "@" + (identity.version.empty() ? std::string("0") : identity.version);
}

// What the library answered to a change tried on a duplicate configuration, with its
// output written into a folder that is removed afterwards.
struct Trial {
    bool ran = false;
    int32_t code = 0;
    std::vector<PairLine> pairs;
};

Trial TrialChange(LibrarySession& session, const std::vector<RtComponent*>& removals,
                  std::vector<RtComponent*> installs) {
    Trial trial;
    ConfigurationPtr duplicate = session.OpenDuplicate();
    std::vector<RtComponent*> mapped;
    for (RtComponent* component : removals) {
        mapped.push_back(FindComponent(session, ExactName(component), duplicate.get()));
    }
    std::vector<RtComponent*> blockers(static_cast<std::size_t>(kBlockerSlots + Count(installs)),
                                       nullptr);
    TextBuffer problems(kProblemBufferSize);
    TextBuffer script(kScriptBufferSize, '\0');
    NewPlanFolder scratch;
    std::string ignored;
    if (!scratch.Create(PlanBase(""), ignored)) return trial;
    scratch.PointTemporaryFolder();
    trial.code = Change(duplicate.get(), Data(mapped), Count(mapped), Data(installs),
                        Count(installs), blockers.data(), static_cast<int32_t>(blockers.size()),
                        problems.data(), problems.size(), script.data(), script.size());
    trial.ran = true;
    trial.pairs = ParsePairList(problems.Lines());
    return trial;
}

// The pairs that say which installed component blocks which removal. The validation
// exports report only the blocked components; a change reports the blockers, and a
// refused change writes nothing, so the change is tried on a duplicate configuration.
std::optional<std::vector<PairLine>> BlockerPairs(LibrarySession& session,
                                                  const std::vector<RtComponent*>& removals,
                                                  const std::vector<RtComponent*>& installs,
                                                  int32_t expected) {
    Trial trial = TrialChange(session, removals, installs);
    if (!trial.ran || trial.code != expected) return std::nullopt;
    return trial.pairs;
}

// A request the planner accepts can still fail where the change writes its output (the
// configuration file over its size limit, a full disk) or inside the library (memory). That
// is a failure, not a refusal: the words say so, for a check as for the change itself, and
// the detail names the operation, the path and the system's error or the limit.
bool IsFailure(int32_t code) {
    return code == RTPLAN_FILE_IO_ERROR || code == RTPLAN_INTERNAL_ERROR;
}

std::string FailureText(const CommandContext& context, bool check, int32_t code) {
    std::string text = context.Args().command + " failed: the planner accepts the request, but ";
    if (code == RTPLAN_FILE_IO_ERROR)
        text += std::string("writing the change's output ") + (check ? "fails" : "failed");
    else
        text += std::string("carrying it out ") + (check ? "fails" : "failed");
    return text + " (" + ErrorMessage(code) + ")";
}

// The plan of a check, made where the change itself would write its output: in a plan
// folder under --out (or the temporary folder) that goes again with everything in it, so
// that a full or unwritable output folder shows here as it would in the change.
Document CheckPlan(CommandContext& context, PlanRequest request) {
    NewPlanFolder trial;
    StartPlan(context, trial);
    return PlanChange(context.Session(), std::move(request));
}

// The plan's trial met a failure the validation does not see: the check fails as the
// change would, with the plan beside the error.
void FailAsTheChangeWould(CommandContext& context, int32_t code, const Document& plan) {
    const int32_t planCode = plan.value("code", 0);
    if (code != 0 || !IsFailure(planCode)) return;
    context.doc["plan"] = plan;
    ToolError error(kExitFailed, FailureText(context, true, planCode), planCode);
    if (plan["detail"].is_string()) error.WithDetail(plan["detail"].get<std::string>());
    throw error;
}

int Verdict(CommandContext& context, int32_t code, const std::vector<PairLine>& pairs,
            const std::vector<RtComponent*>& removals, const std::string& acceptedText) {
    std::vector<ProblemRow> rows =
        ExplainProblems(pairs, MakeProblemContext(context.Session(), code, removals));
    context.doc["verdict"] = code == 0 ? "accepted" : "refused";
    context.doc["code"] = code;
    if (code == 0) {
        context.doc["problems"] = ProblemsJson(rows);
        if (!context.json) {
            context.out << Paint(context.out, Tone::Good, "Accepted:") << ' ' << acceptedText
                        << '\n';
            if (!rows.empty() && !Quiet()) {
                context.out << "Notes (resolved by upgrades):\n";
                PrintProblemTable(context.out, rows);
            }
        }
        return kExitSuccess;
    }
    context.doc["refusal"] = RefusalJson(code, rows);
    if (!context.json) PrintRefusal(context.out, code, rows);
    return kExitRefused;
}

// The OS version a change gives the target: a System package named like the target's OS
// that the request names, or whose title the script announces with its "Installing"
// comment (of several such packages the highest version, the one the planner prefers).
std::optional<std::string> PlannedOsVersion(LibrarySession& session,
                                            const std::vector<RtComponent*>& requested,
                                            const std::string& scriptPath) {
    const TargetDescription& target = session.Target();
    if (target.os.empty()) return std::nullopt;
    std::optional<std::string> version;
    auto consider = [&](const ComponentInfo& info) {
        if (info.visibility != "system" || !EqualNoCase(info.identity.name, target.os)) return;
        if (!version || VersionLower(*version, info.identity.version))
            version = info.identity.version;
    };
    for (RtComponent* package : requested) consider(LibrarySession::Info(package));
    if (!version) {
        std::string text;
        std::vector<ScriptAction> actions;
        ScriptError error;
        std::vector<std::string> titles;
        if (ReadWholeFile(scriptPath, text) && ParseActionScript(text, actions, error)) {
            for (const ScriptAction& action : actions) {
                if (action.kind == ActionKind::Comment &&
                    action.first.rfind("Installing\t", 0) == 0) {
                    titles.push_back(action.first.substr(11));
                }
            }
        }
        for (RtComponent* package : session.FittingPackages()) {
            ComponentInfo info = LibrarySession::Info(package);
            for (const std::string& title : titles) {
                if (!info.identity.title.empty() && info.identity.title == title) consider(info);
            }
        }
    }
    if (version && VersionsEqual(*version, target.osVersion)) return std::nullopt;
    return version;
}

void RequireApplyTarget(const CommandContext& context) {
    if (context.Args().apply && !context.Session().HasTargetFolder()) {
        throw ToolError(kExitUsage, "--apply needs --target-root DIR");
    }
    if (context.Args().apply)
        RefuseInstalledExamples(context.Session().Folder().Folder(), "--apply");
}

// After the library answered a change: a refusal is reported and its plan folder goes;
// an accepted change keeps its plan folder with plan.json, reports the script, records a
// planned OS update in the target folder and, with --apply, runs the script into the
// folder. problemContext is taken before the call, while the configuration still holds the
// components the request removes; explained is the plan of the same request (null for
// uninstall-all), whose diff plan.json keeps.
int FinishChange(CommandContext& context, int32_t code, const TextBuffer& script,
                 const TextBuffer& problems, ProblemContext problemContext,
                 const std::vector<RtComponent*>& requested, NewPlanFolder& plan,
                 const Document* explained) {
    LibrarySession& session = context.Session();
    if (code == RTPLAN_BUFFER_OVERFLOW) {
        throw ToolError(kExitFailed,
                        "the change was planned and written, but its script path did not fit",
                        code);
    }
    if (IsFailure(code)) throw ToolError(kExitFailed, FailureText(context, false, code), code);
    if (code != 0) {
        problemContext.code = code;
        std::vector<ProblemRow> rows =
            ExplainProblems(ParsePairList(problems.Lines()), problemContext);
        context.doc["refusal"] = RefusalJson(code, rows);
        if (!context.json) PrintRefusal(context.out, code, rows);
        return kExitRefused;
    }
    std::string scriptPath = script.Raw();
    // A configuration file does not hold the OS: the plan records the version the change
    // gives the target, and the folder's settings take it once the script has run.
    std::optional<std::string> osVersion;
    if (session.HasTargetFolder()) osVersion = PlannedOsVersion(session, requested, scriptPath);
    std::string problem;
    if (!WritePlanRecord(context, problemContext.installed, osVersion, explained, plan.Path(),
                         scriptPath, problem))
        throw ToolError(kExitFailed, "planning failed: " + problem);
    plan.Keep();
    context.doc["planFolder"] = plan.Path().string();
    context.doc["script"] = scriptPath;
    context.doc["components"] = ComponentsJson(session.Installed());
    if (osVersion) context.doc["plannedOsVersion"] = *osVersion;
    if (!context.json) {
        if (!Quiet()) {
            context.out << "Change planned. The target will hold:\n";
            PrintComponents(context.out, session.Installed());
            context.out << "Plan folder: " << plan.Path().string() << '\n';
        }
        context.out << "Action script: " << scriptPath << '\n';
        if (osVersion) {
            context.out << "The target's OS becomes " << session.Target().os << " " << *osVersion
                        << " once the script has run.\n";
        }
    }
    if (!session.HasTargetFolder()) return kExitSuccess;
    if (!context.Args().apply) {
        if (!context.json)
            context.out << "Run it with: rtplan apply " << plan.Path().string() << '\n';
        return kExitSuccess;
    }
    Json report;
    bool ok = RunScriptInto(context, session.Folder(), scriptPath, plan.Path(), report);
    context.doc["applied"] = report;
    return ok ? kExitSuccess : kExitFailed;
}

// After a change that failed: the explanation tree and the checked fixes of its plan.
int ExplainFailure(CommandContext& context, const Document& plan, int status) {
    if (status != kExitSuccess && !context.json) PrintRefusalDetail(context.out, plan);
    return status;
}

RtStack* StackArgument(LibrarySession& session, const std::string& name) {
    return FindStack(ListStacks(session, true, nullptr), name);
}

// The verification of a stack with add-ons: its code, the components applying it would
// remove, the packages it requires and the problem lines.
struct StackCheck {
    int32_t code = 0;
    std::vector<RtComponent*> removals;
    std::vector<RtComponent*> required;
    std::vector<PairLine> problems;
};

StackCheck CheckStack(LibrarySession& session, RtStack* stack, std::vector<RtComponent*> addons) {
    std::size_t room = session.Installed().size() + session.AllPackages().size() + 1;
    std::vector<RtComponent*> removals(room, nullptr);
    std::vector<RtComponent*> required(room, nullptr);
    TextBuffer problems(kProblemBufferSize);
    StackCheck check;
    check.code = VerifySoftwareStackWithAddons(session.Configuration(), stack, removals.data(),
                                               static_cast<int32_t>(room), required.data(),
                                               static_cast<int32_t>(room), Data(addons),
                                               Count(addons), problems.data(), problems.size());
    for (RtComponent* handle : removals) {
        if (handle == nullptr) break;
        check.removals.push_back(handle);
    }
    for (RtComponent* handle : required) {
        if (handle == nullptr) break;
        check.required.push_back(handle);
    }
    check.problems = ParsePairList(problems.Lines());
    return check;
}

}  // namespace

int CheckInstallCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    std::vector<RtComponent*> install = Packages(session, context.Args().names);
    TextBuffer problems(kProblemBufferSize);
    int32_t code = ValidateInstall(session.Configuration(), Data(install), Count(install),
                                   problems.data(), problems.size());
    Document plan = CheckPlan(context, PlanRequest::Change({}, install));
    FailAsTheChangeWould(context, code, plan);
    int status = Verdict(context, code, ParsePairList(problems.Lines()), {},
                         "the packages can be installed.");
    ReportPlan(context, plan, true);
    return status;
}

int CheckUninstallCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    std::vector<RtComponent*> removals = Components(session, context.Args().names);
    std::vector<RtComponent*> blocked(static_cast<std::size_t>(kBlockerSlots), nullptr);
    int32_t code = ValidateUnInstall(session.Configuration(), Data(removals), Count(removals),
                                     blocked.data(), kBlockerSlots);
    Document plan = CheckPlan(context, PlanRequest::Change(removals, {}));
    FailAsTheChangeWould(context, code, plan);
    std::vector<PairLine> pairs;
    if (code != 0) {
        if (auto detailed = BlockerPairs(session, removals, {}, code)) {
            pairs = *detailed;
        } else {
            // Without the blockers, at least name what cannot go.
            for (RtComponent* component : blocked) {
                if (component == nullptr) break;
                IdentityText identity = LibrarySession::Info(component).identity;
                pairs.push_back(
                    PairLine{identity, IdentityText{"(an installed component)", "", ""}});
            }
        }
    }
    int status = Verdict(context, code, pairs, removals, "the components can be removed.");
    ReportPlan(context, plan, true);
    return status;
}

int CheckChangeCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    if (context.Args().remove.empty() && context.Args().add.empty()) {
        throw ToolError(kExitUsage, "check change needs --remove or --add");
    }
    std::vector<RtComponent*> removals = Components(session, context.Args().remove);
    std::vector<RtComponent*> install = Packages(session, context.Args().add);
    std::vector<RtComponent*> blockers(static_cast<std::size_t>(kBlockerSlots + Count(install)),
                                       nullptr);
    TextBuffer problems(kProblemBufferSize);
    int32_t code = ValidateChange(
        session.Configuration(), Data(removals), Count(removals), Data(install), Count(install),
        blockers.data(), static_cast<int32_t>(blockers.size()), problems.data(), problems.size());
    Document plan = CheckPlan(context, PlanRequest::Change(removals, install));
    FailAsTheChangeWould(context, code, plan);
    std::vector<PairLine> pairs = ParsePairList(problems.Lines());
    if (code != 0 && !removals.empty()) {
        if (auto detailed = BlockerPairs(session, removals, install, code)) pairs = *detailed;
    }
    int status = Verdict(context, code, pairs, removals, "the change can be made.");
    ReportPlan(context, plan, true);
    return status;
}

int InstallCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    RequireApplyTarget(context);
    std::vector<RtComponent*> install = Packages(session, context.Args().names);
    ProblemContext problemContext = MakeProblemContext(session, 0, {});
    NewPlanFolder plan;
    StartPlan(context, plan);
    Document explained = PlanChange(session, PlanRequest::Change({}, install));
    ReportPlan(context, explained, false);
    TextBuffer script(kScriptBufferSize, '\0');
    TextBuffer problems(kProblemBufferSize);
    int32_t code = Install(session.Configuration(), Data(install), Count(install), script.data(),
                           script.size(), problems.data(), problems.size());
    return ExplainFailure(
        context, explained,
        FinishChange(context, code, script, problems, problemContext, install, plan, &explained));
}

int UninstallCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    RequireApplyTarget(context);
    std::vector<RtComponent*> removals = Components(session, context.Args().names);
    ProblemContext problemContext = MakeProblemContext(session, 0, removals);
    // A change without installs is an uninstall that also reports who blocks what.
    std::vector<RtComponent*> blockers(static_cast<std::size_t>(kBlockerSlots), nullptr);
    NewPlanFolder plan;
    StartPlan(context, plan);
    Document explained = PlanChange(session, PlanRequest::Change(removals, {}));
    ReportPlan(context, explained, false);
    TextBuffer script(kScriptBufferSize, '\0');
    TextBuffer problems(kProblemBufferSize);
    int32_t code = Change(session.Configuration(), Data(removals), Count(removals), nullptr, 0,
                          blockers.data(), kBlockerSlots, problems.data(), problems.size(),
                          script.data(), script.size());
    return ExplainFailure(
        context, explained,
        FinishChange(context, code, script, problems, problemContext, {}, plan, &explained));
}

int ChangeCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    RequireApplyTarget(context);
    if (context.Args().remove.empty() && context.Args().add.empty()) {
        throw ToolError(kExitUsage, "change needs --remove or --add");
    }
    std::vector<RtComponent*> removals = Components(session, context.Args().remove);
    std::vector<RtComponent*> install = Packages(session, context.Args().add);
    ProblemContext problemContext = MakeProblemContext(session, 0, removals);
    std::vector<RtComponent*> blockers(static_cast<std::size_t>(kBlockerSlots + Count(install)),
                                       nullptr);
    NewPlanFolder plan;
    StartPlan(context, plan);
    Document explained = PlanChange(session, PlanRequest::Change(removals, install));
    ReportPlan(context, explained, false);
    TextBuffer script(kScriptBufferSize, '\0');
    TextBuffer problems(kProblemBufferSize);
    int32_t code = Change(session.Configuration(), Data(removals), Count(removals), Data(install),
                          Count(install), blockers.data(), static_cast<int32_t>(blockers.size()),
                          problems.data(), problems.size(), script.data(), script.size());
    return ExplainFailure(
        context, explained,
        FinishChange(context, code, script, problems, problemContext, install, plan, &explained));
}

int UninstallAllCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    RequireApplyTarget(context);
    NewPlanFolder plan;
    StartPlan(context, plan);
    TextBuffer script(kScriptBufferSize, '\0');
    TextBuffer problems(1);
    ProblemContext problemContext = MakeProblemContext(session, 0, session.Installed());
    // Removing everything is the change that removes every installed component (nothing
    // stays that could block a removal); its plan tells the diff, and without one plan.json
    // has none.
    Document explained = PlanChange(session, PlanRequest::Change(session.Installed(), {}));
    const bool planned = explained["verdict"] == "accepted";
    if (planned) ReportPlan(context, explained, false);
    int32_t code = UninstallAll(session.Configuration(), script.data(), script.size());
    return FinishChange(context, code, script, problems, problemContext, {}, plan,
                        planned ? &explained : nullptr);
}

int StackVerifyCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    RtStack* stack = StackArgument(session, context.Args().stack);
    std::vector<RtComponent*> addons = Packages(session, context.Args().addons);
    StackCheck check = CheckStack(session, stack, addons);
    Document plan = CheckPlan(context, PlanRequest::Stack(stack, addons));
    FailAsTheChangeWould(context, check.code, plan);
    context.doc["removals"] = ComponentsJson(check.removals);
    context.doc["required"] = ComponentsJson(check.required);
    if (!context.json && !Quiet()) {
        context.out << "Applying the stack would remove:\n";
        PrintComponents(context.out, check.removals);
        context.out << "The stack requires:\n";
        PrintComponents(context.out, check.required);
    }
    int status =
        Verdict(context, check.code, check.problems, check.removals, "the stack can be applied.");
    ReportPlan(context, plan, true);
    return status;
}

int StackApplyCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    RequireApplyTarget(context);
    RtStack* stack = StackArgument(session, context.Args().stack);
    std::vector<RtComponent*> addons = Packages(session, context.Args().addons);
    // The verification names the components the stack removes, for the problem table.
    StackCheck check = CheckStack(session, stack, addons);
    ProblemContext problemContext = MakeProblemContext(session, 0, check.removals);
    NewPlanFolder plan;
    StartPlan(context, plan);
    Document explained = PlanChange(session, PlanRequest::Stack(stack, addons));
    ReportPlan(context, explained, false);
    TextBuffer script(kScriptBufferSize, '\0');
    TextBuffer problems(kProblemBufferSize);
    int32_t code = ApplySoftwareStackWithAddons(session.Configuration(), stack, Data(addons),
                                                Count(addons), problems.data(), problems.size(),
                                                script.data(), script.size());
    if (code == 0 && !context.Args().lockFile.empty() &&
        !MatchesStackLock(context, context.Args().lockFile))
        return kExitRefused;
    return ExplainFailure(
        context, explained,
        FinishChange(context, code, script, problems, problemContext, addons, plan, &explained));
}

}  // namespace rtplan::tool
