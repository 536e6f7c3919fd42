// Validation and change commands, the report of their verdicts and problem tables, and
// what follows an accepted change in a target folder (running the script, OS updates).
#include "change_commands.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "explain_commands.h"
#include "folder_commands.h"
#include "library_calls.h"
#include "name_lookup.h"
#include "query_commands.h"
#include "script_runner.h"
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

// While alive, the library writes any target output into a private folder that is
// removed afterwards: for trial calls on a duplicate configuration.
class ScratchOutput {
public:
    ScratchOutput() {
        const char* old = std::getenv("TMPDIR");
        if (old != nullptr) previous_ = old;
        std::string pattern =
            (previous_.empty() ? std::string("/tmp") : previous_) + "/rtplan-trial-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) != nullptr) {
            folder_ = name.data();
            ::setenv("TMPDIR", folder_.c_str(), 1);
        }
    }
    ~ScratchOutput() {
        if (previous_.empty()) {
            ::unsetenv("TMPDIR");
        } else {
            ::setenv("TMPDIR", previous_.c_str(), 1);
        }
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    ScratchOutput(const ScratchOutput&) = delete;
    ScratchOutput& operator=(const ScratchOutput&) = delete;
    bool Ready() const { return !folder_.empty(); }

private:
    std::string previous_;
    std::string folder_;
};

// The pairs that say which installed component blocks which removal. The validation
// exports report only the blocked components; a change reports the blockers, and a
// refused change writes nothing, so the change is tried on a duplicate configuration.
std::optional<std::vector<PairLine>> BlockerPairs(LibrarySession& session,
                                                  const std::vector<RtComponent*>& removals,
                                                  const std::vector<RtComponent*>& installs,
                                                  int32_t expected) {
    ConfigurationPtr duplicate = session.OpenDuplicate();
    std::vector<RtComponent*> mapped;
    for (RtComponent* component : removals) {
        mapped.push_back(FindComponent(session, ExactName(component), duplicate.get()));
    }
    std::vector<RtComponent*> install = installs;
    std::vector<RtComponent*> blockers(static_cast<std::size_t>(kBlockerSlots + Count(install)),
                                       nullptr);
    TextBuffer problems(kProblemBufferSize);
    TextBuffer script(kScriptBufferSize, '\0');
    ScratchOutput scratch;
    if (!scratch.Ready()) return std::nullopt;
    int32_t code = Change(duplicate.get(), Data(mapped), Count(mapped), Data(install),
                          Count(install), blockers.data(), static_cast<int32_t>(blockers.size()),
                          problems.data(), problems.size(), script.data(), script.size());
    if (code != expected) return std::nullopt;
    return ParsePairList(problems.Lines());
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
            context.out << "Accepted: " << acceptedText << '\n';
            if (!rows.empty()) {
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
}

// After the library accepted a change: reports the script, records a planned OS update in
// the target folder and, with --apply, runs the script into the folder.
// problemContext is taken before the call, while the configuration still holds the
// components the request removes.
int FinishChange(CommandContext& context, int32_t code, const TextBuffer& script,
                 const TextBuffer& problems, ProblemContext problemContext,
                 const std::vector<RtComponent*>& requested) {
    LibrarySession& session = context.Session();
    if (code == RTPLAN_BUFFER_OVERFLOW) {
        throw ToolError(kExitRefused,
                        "the change was planned and written, but its script path did not fit",
                        code);
    }
    if (code != 0) {
        problemContext.code = code;
        std::vector<ProblemRow> rows =
            ExplainProblems(ParsePairList(problems.Lines()), problemContext);
        context.doc["refusal"] = RefusalJson(code, rows);
        if (!context.json) PrintRefusal(context.out, code, rows);
        return kExitRefused;
    }
    std::string scriptPath = script.Raw();
    context.doc["script"] = scriptPath;
    context.doc["components"] = ComponentsJson(session.Installed());
    if (!context.json) {
        context.out << "Change planned. The target will hold:\n";
        PrintComponents(context.out, session.Installed());
        context.out << "Action script: " << scriptPath << '\n';
    }
    if (!session.HasTargetFolder()) return kExitSuccess;

    // A configuration file does not hold the OS; the folder's settings take the new
    // version once the script has run into the folder (now with --apply, or later with
    // run-script). A change planned afresh replaces any earlier plan.
    std::optional<std::string> osVersion = PlannedOsVersion(session, requested, scriptPath);
    TargetSettings& settings = session.Settings();
    bool hadPlan = !settings.pendingScript.empty();
    settings.pendingScript.clear();
    settings.pendingOsVersion.clear();
    if (osVersion) {
        std::error_code ec;
        settings.pendingScript = fs::weakly_canonical(fs::absolute(scriptPath), ec).string();
        settings.pendingOsVersion = *osVersion;
        context.doc["plannedOsVersion"] = *osVersion;
        if (!context.json) {
            context.out << "The target's OS becomes " << settings.os << " " << *osVersion
                        << " once the script has run.\n";
        }
    }
    if (hadPlan || osVersion) session.SaveSettings();
    if (!context.Args().apply) return kExitSuccess;
    Json report;
    bool ok = RunScriptInto(context, session.Folder(), scriptPath, report);
    context.doc["applied"] = report;
    return ok ? kExitSuccess : kExitRefused;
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
    int status = Verdict(context, code, ParsePairList(problems.Lines()), {},
                         "the packages can be installed.");
    ReportPlan(context, PlanChange(session, PlanRequest::Change({}, install)), true);
    return status;
}

int CheckUninstallCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    std::vector<RtComponent*> removals = Components(session, context.Args().names);
    std::vector<RtComponent*> blocked(static_cast<std::size_t>(kBlockerSlots), nullptr);
    int32_t code = ValidateUnInstall(session.Configuration(), Data(removals), Count(removals),
                                     blocked.data(), kBlockerSlots);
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
    ReportPlan(context, PlanChange(session, PlanRequest::Change(removals, {})), true);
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
    std::vector<PairLine> pairs = ParsePairList(problems.Lines());
    if (code != 0 && !removals.empty()) {
        if (auto detailed = BlockerPairs(session, removals, install, code)) pairs = *detailed;
    }
    int status = Verdict(context, code, pairs, removals, "the change can be made.");
    ReportPlan(context, PlanChange(session, PlanRequest::Change(removals, install)), true);
    return status;
}

int InstallCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    RequireApplyTarget(context);
    std::vector<RtComponent*> install = Packages(session, context.Args().names);
    ProblemContext problemContext = MakeProblemContext(session, 0, {});
    Document plan = PlanChange(session, PlanRequest::Change({}, install));
    ReportPlan(context, plan, false);
    TextBuffer script(kScriptBufferSize, '\0');
    TextBuffer problems(kProblemBufferSize);
    int32_t code = Install(session.Configuration(), Data(install), Count(install), script.data(),
                           script.size(), problems.data(), problems.size());
    return ExplainFailure(context, plan,
                          FinishChange(context, code, script, problems, problemContext, install));
}

int UninstallCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    RequireApplyTarget(context);
    std::vector<RtComponent*> removals = Components(session, context.Args().names);
    ProblemContext problemContext = MakeProblemContext(session, 0, removals);
    Document plan = PlanChange(session, PlanRequest::Change(removals, {}));
    ReportPlan(context, plan, false);
    // A change without installs is an uninstall that also reports who blocks what.
    std::vector<RtComponent*> blockers(static_cast<std::size_t>(kBlockerSlots), nullptr);
    TextBuffer script(kScriptBufferSize, '\0');
    TextBuffer problems(kProblemBufferSize);
    int32_t code = Change(session.Configuration(), Data(removals), Count(removals), nullptr, 0,
                          blockers.data(), kBlockerSlots, problems.data(), problems.size(),
                          script.data(), script.size());
    return ExplainFailure(context, plan,
                          FinishChange(context, code, script, problems, problemContext, {}));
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
    Document plan = PlanChange(session, PlanRequest::Change(removals, install));
    ReportPlan(context, plan, false);
    std::vector<RtComponent*> blockers(static_cast<std::size_t>(kBlockerSlots + Count(install)),
                                       nullptr);
    TextBuffer script(kScriptBufferSize, '\0');
    TextBuffer problems(kProblemBufferSize);
    int32_t code = Change(session.Configuration(), Data(removals), Count(removals), Data(install),
                          Count(install), blockers.data(), static_cast<int32_t>(blockers.size()),
                          problems.data(), problems.size(), script.data(), script.size());
    return ExplainFailure(context, plan,
                          FinishChange(context, code, script, problems, problemContext, install));
}

int UninstallAllCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    RequireApplyTarget(context);
    TextBuffer script(kScriptBufferSize, '\0');
    TextBuffer problems(1);
    ProblemContext problemContext = MakeProblemContext(session, 0, session.Installed());
    int32_t code = UninstallAll(session.Configuration(), script.data(), script.size());
    return FinishChange(context, code, script, problems, problemContext, {});
}

int StackVerifyCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    RtStack* stack = StackArgument(session, context.Args().stack);
    std::vector<RtComponent*> addons = Packages(session, context.Args().addons);
    StackCheck check = CheckStack(session, stack, addons);
    context.doc["removals"] = ComponentsJson(check.removals);
    context.doc["required"] = ComponentsJson(check.required);
    if (!context.json) {
        context.out << "Applying the stack would remove:\n";
        PrintComponents(context.out, check.removals);
        context.out << "The stack requires:\n";
        PrintComponents(context.out, check.required);
    }
    int status =
        Verdict(context, check.code, check.problems, check.removals, "the stack can be applied.");
    ReportPlan(context, PlanChange(session, PlanRequest::Stack(stack, addons)), true);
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
    Document plan = PlanChange(session, PlanRequest::Stack(stack, addons));
    ReportPlan(context, plan, false);
    TextBuffer script(kScriptBufferSize, '\0');
    TextBuffer problems(kProblemBufferSize);
    int32_t code = ApplySoftwareStackWithAddons(session.Configuration(), stack, Data(addons),
                                                Count(addons), problems.data(), problems.size(),
                                                script.data(), script.size());
    return ExplainFailure(context, plan,
                          FinishChange(context, code, script, problems, problemContext, addons));
}

}  // namespace rtplan::tool
