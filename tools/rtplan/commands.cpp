// SPDX-License-Identifier: Apache-2.0
// Dispatches a parsed command line to the command that carries it out.
#include "commands.h"

#include <functional>
#include <map>
#include <set>

#include "case_commands.h"
#include "change_commands.h"
#include "completion.h"
#include "explain_commands.h"
#include "folder_commands.h"
#include "json_text.h"
#include "library_calls.h"
#include "lint_command.h"
#include "plan_commands.h"
#include "query_commands.h"
#include "serve/serve_command.h"
#include "terminal.h"
#include "tool_error.h"

namespace rtplan::tool {

LibrarySession& CommandContext::Session() const {
    if (session == nullptr) throw ToolError(kExitUsage, "this command works without the planner");
    return *session;
}

void PrintComponents(std::ostream& out, const std::vector<RtComponent*>& components,
                     RtComponent* itself) {
    Table table({"NAME", "VERSION", "TITLE", "VISIBILITY"});
    for (RtComponent* component : components) {
        ComponentInfo info = LibrarySession::Info(component);
        std::string title = info.identity.title;
        if (component == itself) title += title.empty() ? "(itself)" : " (itself)";
        table.Add({info.identity.name, info.identity.version, title, info.visibility});
    }
    table.Print(out);
}

Json ComponentsJson(const std::vector<RtComponent*>& components, RtComponent* itself) {
    Json list = Json::array();
    for (RtComponent* component : components) {
        Json entry = InfoJson(LibrarySession::Info(component));
        if (component == itself) entry["itself"] = true;
        list.push_back(entry);
    }
    return list;
}

namespace {

using Handler = std::function<int(CommandContext&)>;

const std::map<std::string, Handler>& LibraryCommands() {
    static const std::map<std::string, Handler> commands = {
        {"packages", ListPackagesCommand},
        {"show", ShowCommand},
        {"status", StatusCommand},
        {"stacks", StacksCommand},
        {"stack show", StackShowCommand},
        {"linked", LinkedCommand},
        {"graph", GraphCommand},
        {"check install", CheckInstallCommand},
        {"check uninstall", CheckUninstallCommand},
        {"check change", CheckChangeCommand},
        {"install", InstallCommand},
        {"uninstall", UninstallCommand},
        {"change", ChangeCommand},
        {"uninstall-all", UninstallAllCommand},
        {"stack verify", StackVerifyCommand},
        {"stack apply", StackApplyCommand},
        {"stack lock", StackLockCommand},
        {"dump-case", DumpCaseCommand},
        {"completion", CompletionCommandRun},
        {"why", WhyCommand},
        {"why-not", WhyNotCommand},
        {"what-breaks", WhatBreaksCommand},
    };
    return commands;
}

// The commands that say so when the catalogue they read has problems.
bool NoticesCatalogueProblems(const std::string& command) {
    static const std::set<std::string> commands = {
        "packages",  "check install", "check uninstall", "check change", "install",
        "uninstall", "change",        "uninstall-all",   "stack apply"};
    return commands.count(command) != 0;
}

// The commands that work without the planner, or set up their own runs of it.
const std::map<std::string, Handler>& FolderCommands() {
    static const std::map<std::string, Handler> commands = {
        {"init-target", InitTargetCommand},
        {"run-script", RunScriptCommand},
        {"apply", ApplyCommand},
        {"plans", PlansCommand},
        {"discard", DiscardCommand},
        {"recover", RecoverCommand},
        {"run-case", RunCaseCommand},
        {"serve", ServeCommand},
    };
    return commands;
}

// The library commands that read a target folder and then change it: they hold its lock
// from the first read to the last write, and refuse a folder with an unfinished change.
bool ChangesTargetFolder(const std::string& command) {
    return command == "install" || command == "uninstall" || command == "change" ||
           command == "uninstall-all" || command == "stack apply";
}

// The library's last error when it belongs to the failure at hand (the same result code):
// an earlier failure of another call is not reported as the cause of this one.
Document LastErrorOf(const ToolError& error) {
    if (error.LibraryCode() == 0 || !error.Detail().empty()) return Document();
    Document detail = LastErrorDocument();
    if (detail.value("code", 0) != error.LibraryCode()) return Document();
    return detail;
}

void PrintError(CommandContext& context, const ToolError& error) {
    Document lastError = LastErrorOf(error);
    std::string detail = error.Detail();
    if (detail.empty() && lastError.contains("text") && lastError["text"].is_string())
        detail = lastError["text"].get<std::string>();
    if (detail == error.what()) detail.clear();
    if (context.json) {
        Json details = {{"message", error.what()}};
        if (error.LibraryCode() != 0) {
            details["code"] = error.LibraryCode();
            details["name"] = CodeName(error.LibraryCode());
        }
        if (!detail.empty()) details["detail"] = detail;
        if (!lastError.is_null()) context.doc["lastError"] = lastError;
        if (!error.Candidates().empty()) details["candidates"] = error.Candidates();
        context.doc["error"] = details;
        return;
    }
    std::cerr << Paint(std::cerr, Tone::Bad, "rtplan:") << ' ' << error.what() << '\n';
    if (!detail.empty()) std::cerr << "  detail: " << detail << '\n';
    for (const std::string& candidate : error.Candidates()) std::cerr << "  " << candidate << '\n';
}

}  // namespace

int RunCommand(const Invocation& invocation) { return RunCommand(invocation, std::cout); }

int RunCommand(const Invocation& invocation, std::ostream& out, bool catalogueLoaded) {
    ConfigureTerminal(invocation.common.color, invocation.common.quiet, invocation.common.verbose);
    CommandContext context{invocation, nullptr, false, Json::object(), out};
    context.json = invocation.common.json;
    context.doc["command"] = invocation.args.command;
    int status = kExitSuccess;
    try {
        const std::string& command = invocation.args.command;
        if (command == "lint") {
            status = LintCommand(context, catalogueLoaded);
        } else if (auto folderCommand = FolderCommands().find(command);
                   folderCommand != FolderCommands().end()) {
            status = folderCommand->second(context);
        } else if (command == "completion" && !CompletionNeedsSession(invocation.args)) {
            status = CompletionCommandRun(context);
        } else {
            auto found = LibraryCommands().find(command);
            if (found == LibraryCommands().end()) throw ToolError(kExitUsage, "no command given");
            TargetLock lock;
            if (ChangesTargetFolder(command) && !invocation.common.targetRoot.empty()) {
                TargetRoot root;
                std::string problem;
                if (root.Open(invocation.common.targetRoot, problem)) {
                    // A plan that is not applied writes nothing into the folder, so it can
                    // be made for a folder this user cannot write (without the lock).
                    if (!lock.Acquire(root.Folder(), !invocation.common.noWait, std::cerr,
                                      problem)) {
                        if (invocation.args.apply || lock.WasBusy())
                            throw ToolError(kExitFailed, problem);
                        std::cerr << "rtplan: warning: " << problem
                                  << "; planning without the lock\n";
                    }
                    RefuseUnfinishedChange(root);
                }
            }
            LibrarySession session(invocation.common);
            session.PrepareOutputFolder();
            // A server (catalogueLoaded) shows the catalogue's findings on its page instead.
            if (!catalogueLoaded) {
                session.LoadCatalogue();
                if (NoticesCatalogueProblems(command))
                    PrintCatalogueNotice(invocation.common, std::cerr);
            }
            session.OpenTarget();
            context.session = &session;
            status = found->second(context);
            context.session = nullptr;
        }
    } catch (const ToolError& error) {
        status = error.ExitStatus();
        PrintError(context, error);
    }
    if (context.json) {
        Json doc = Json::object();
        doc["command"] = invocation.args.command;
        doc["ok"] = status == kExitSuccess;
        doc["exitStatus"] = status;
        for (auto& [key, value] : context.doc.items()) {
            if (key != "command") doc[key] = value;
        }
        // Texts from CDF files are 8-bit bytes of the host's code page: bytes that are not
        // UTF-8 are mapped to the code point of their value, the original bytes kept beside.
        MapDocumentTexts(doc);
        context.out << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    return status;
}

}  // namespace rtplan::tool
