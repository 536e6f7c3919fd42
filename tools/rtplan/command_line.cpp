// Defines the rtplan commands and options with CLI11 and parses argv into an Invocation.
#include "command_line.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>

#include "tool_error.h"

namespace rtplan::tool {

namespace {

const char* const kFooter =
    "Exit status: 0 success, 1 a request the planner refused (its code and message are\n"
    "printed) or an operation that failed, 2 a usage error. Package and component names are\n"
    "GUIDs or titles, matched ignoring case, optionally followed by @VERSION.";

// Subcommand help does not repeat the common options; it names them.
const char* const kCommandFooter =
    "Common options (before or after the command, see rtplan --help): --catalog DIR,\n"
    "--cdf FILE, --config FILE or --target-root DIR, --processor P, --os NAME,\n"
    "--os-version V, --device-group G, --ini TARGETPATH=FILE, --out DIR, --no-wait, --json.\n"
    "Exit status: 0 success, 1 a request the planner refused (its code and message are\n"
    "printed) or an operation that failed, 2 a usage error. Package and component names are GUIDs "
    "or titles, matched\n"
    "ignoring case, optionally followed by @VERSION.";

// Options whose value is kept only when given, so that the target folder's settings fill
// the others.
struct OptionalText {
    std::string value;
    CLI::Option* option = nullptr;
    void Store(std::optional<std::string>& into) const {
        if (option != nullptr && option->count() > 0) into = value;
    }
};

struct Definition {
    CLI::App app{
        "Plans software installations on real-time targets: lists packages, checks\n"
        "and carries out installs, removals and software stacks, and runs the\n"
        "resulting action scripts into a local folder standing for the target.",
        "rtplan"};
    OptionalText processor, os, osVersion, deviceGroup;
    // Each subcommand with the command text it stands for.
    std::vector<std::pair<CLI::App*, std::string>> commands;

    CLI::App* Command(CLI::App* parent, const std::string& word, const std::string& text,
                      const std::string& description) {
        CLI::App* sub = parent->add_subcommand(word, description);
        sub->footer(kCommandFooter);
        commands.emplace_back(sub, text);
        return sub;
    }
};

void AddCommonOptions(Definition& d, Invocation& inv) {
    CLI::App& app = d.app;
    CommonOptions& c = inv.common;
    app.add_option("--catalog", c.catalogs, "Folder scanned for CDF package files (repeatable)")
        ->type_name("DIR")
        ->allow_extra_args(false)
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
    app.add_option("--cdf", c.cdfs, "One CDF package file to load (repeatable)")
        ->type_name("FILE")
        ->allow_extra_args(false)
        ->check(CLI::Validator(CLI::ExistingFile).description(""));
    auto* config = app.add_option("--config", c.config, "The target's configuration file")
                       ->type_name("FILE")
                       ->check(CLI::Validator(CLI::ExistingFile).description(""));
    app.add_option("--target-root", c.targetRoot,
                   "Local folder standing for the target's file system")
        ->type_name("DIR")
        ->excludes(config);
    d.processor.option =
        app.add_option("--processor", d.processor.value, "The target's processor")->type_name("P");
    d.os.option =
        app.add_option("--os", d.os.value, "The target's operating system name")->type_name("NAME");
    d.osVersion.option =
        app.add_option("--os-version", d.osVersion.value, "The target's operating system version")
            ->type_name("V");
    d.deviceGroup.option = app.add_option("--device-group", d.deviceGroup.value,
                                          "The target's device group (device class)")
                               ->type_name("G");
    app.add_option("--ini", c.inis,
                   "Current content of a target INI file: TARGETPATH=FILE (repeatable)")
        ->type_name("TARGETPATH=FILE")
        ->allow_extra_args(false);
    app.add_option("--out", c.out,
                   "Folder in which each change gets its plan folder (default: the temporary "
                   "folder); for dump-case the case folder, for stack lock the lock file")
        ->type_name("DIR");
    app.add_flag("--no-wait", c.noWait,
                 "Fail at once instead of waiting when another rtplan holds the target folder");
    app.add_flag("--json", c.json, "Print one JSON document instead of text");
}

void AddCommands(Definition& d, Invocation& inv) {
    CommandArgs& a = inv.args;
    CLI::App& app = d.app;

    CLI::App* packages = d.Command(&app, "packages", "packages",
                                   "List the catalogue packages that fit the target "
                                   "(--processor, --device-group, --os)");
    (void)packages;

    CLI::App* show =
        d.Command(&app, "show", "show", "Describe a package: dependencies, features, INI files");
    show->add_option("PACKAGE", a.names, "Package name or title")->required()->expected(1);

    d.Command(&app, "status", "status",
              "Show the target's installed components, stack and sections");

    CLI::App* check = app.add_subcommand("check", "Validate a request without changing anything");
    check->require_subcommand(1);
    check->footer(kCommandFooter);
    CLI::App* checkInstall =
        d.Command(check, "install", "check install", "Could these packages be installed?");
    checkInstall->add_option("PACKAGE", a.names, "Packages to install")->required();
    CLI::App* checkUninstall =
        d.Command(check, "uninstall", "check uninstall", "Could these components be removed?");
    checkUninstall->add_option("COMPONENT", a.names, "Installed components to remove")->required();
    CLI::App* checkChange = d.Command(check, "change", "check change",
                                      "Could these components be replaced by these packages?");
    checkChange->add_option("--remove", a.remove, "Installed components to remove")->type_name("C");
    checkChange->add_option("--add", a.add, "Packages to install")->type_name("P");

    auto addApply = [&](CLI::App* sub) {
        sub->add_flag("--apply", a.apply, "Also run the script into the --target-root folder");
    };
    CLI::App* install =
        d.Command(&app, "install", "install",
                  "Install packages with what they need and write the action script");
    install->add_option("PACKAGE", a.names, "Packages to install")->required();
    addApply(install);
    CLI::App* uninstall = d.Command(&app, "uninstall", "uninstall",
                                    "Remove installed components and write the action script");
    uninstall->add_option("COMPONENT", a.names, "Installed components to remove")->required();
    addApply(uninstall);
    CLI::App* change =
        d.Command(&app, "change", "change", "Remove components and install packages in one change");
    change->add_option("--remove", a.remove, "Installed components to remove")->type_name("C");
    change->add_option("--add", a.add, "Packages to install")->type_name("P");
    addApply(change);
    CLI::App* uninstallAll =
        d.Command(&app, "uninstall-all", "uninstall-all",
                  "Remove every installed component and write the action script");
    addApply(uninstallAll);

    CLI::App* stacks =
        d.Command(&app, "stacks", "stacks", "List the software stacks offered for the target");
    stacks->add_flag("--all", a.all, "List every catalogue stack, offered or not");

    CLI::App* stack = app.add_subcommand("stack", "Show, verify or apply one software stack");
    stack->require_subcommand(1);
    stack->footer(kCommandFooter);
    auto addStackArgs = [&](CLI::App* sub, bool addons) {
        sub->add_option("NAME", a.stack, "Stack name or title")->required();
        if (addons) {
            sub->add_option("--addon", a.addons, "An add-on package to include (repeatable)")
                ->type_name("P")
                ->allow_extra_args(false);
        }
    };
    addStackArgs(d.Command(stack, "show", "stack show", "Describe a stack and its add-ons"), false);
    addStackArgs(d.Command(stack, "verify", "stack verify",
                           "Check whether the stack can be applied and what it would remove"),
                 true);
    CLI::App* stackApply = d.Command(stack, "apply", "stack apply",
                                     "Make the target's software the stack plus add-ons");
    addStackArgs(stackApply, true);
    addApply(stackApply);
    stackApply
        ->add_option("--lock", a.lockFile,
                     "Apply exactly the packages recorded by stack lock, or refuse")
        ->type_name("FILE")
        ->check(CLI::Validator(CLI::ExistingFile).description(""));
    addStackArgs(d.Command(stack, "lock", "stack lock",
                           "Record the exact packages the stack resolves to on this target "
                           "(--out FILE)"),
                 true);

    CLI::App* linked = d.Command(&app, "linked", "linked",
                                 "What hangs together with a package or installed component");
    linked->add_option("NAME", a.names, "Installed component or package")->required()->expected(1);
    linked->add_flag("--requirements", a.requirements,
                     "What the item needs (default: what needs it)");
    linked->add_flag("--visible-only", a.visibleOnly, "Leave out Hidden and System items");
    linked->add_flag("--all-links", a.allLinks, "Follow every link of every component reached");
    linked->add_flag("--package", a.asPackage,
                     "Take NAME as a catalogue package even when installed");
    linked->add_option("--with", a.with, "Packages selected for installation (repeatable)")
        ->type_name("P")
        ->allow_extra_args(false);
    linked
        ->add_option("--without", a.without,
                     "Installed components selected for removal (repeatable)")
        ->type_name("C")
        ->allow_extra_args(false);

    CLI::App* graph =
        d.Command(&app, "graph", "graph",
                  "The dependency graph as Graphviz DOT (target, or catalogue without one)");
    graph->add_flag("--packages", a.packagesGraph,
                    "Draw the catalogue packages even when a target is given");

    CLI::App* runScript = d.Command(&app, "run-script", "run-script",
                                    "Run an action script into the --target-root folder");
    runScript->add_option("SCRIPT", a.path, "The action script file")
        ->required()
        ->check(CLI::Validator(CLI::ExistingFile).description(""));
    runScript->add_flag("--no-plan-check", a.noPlanCheck,
                        "Run a script that has no plan.json beside it (a hand-made one)");

    CLI::App* initTarget =
        d.Command(&app, "init-target", "init-target",
                  "Make DIR a target folder for the given processor, OS and device group");
    initTarget->add_option("DIR", a.path, "The target folder (created when missing)")->required();
    initTarget->add_flag("--force", a.force, "Overwrite the facts of an existing target folder");

    CLI::App* apply = d.Command(&app, "apply", "apply",
                                "Run a plan folder's script into its target, unless stale");
    apply->add_option("PLAN", a.path, "The plan folder (or its name under --out)")->required();
    d.Command(&app, "plans", "plans", "List the pending plan folders under --out");
    CLI::App* discard = d.Command(&app, "discard", "discard", "Remove a plan folder");
    discard->add_option("PLAN", a.path, "The plan folder (or its name under --out)")->required();
    CLI::App* recover =
        d.Command(&app, "recover", "recover",
                  "Put a target folder back as it was before a change that did not finish");
    recover->add_option("DIR", a.path, "The target folder")->required();

    CLI::App* dumpCase =
        d.Command(&app, "dump-case", "dump-case",
                  "Write a self-contained folder (--out DIR) that reproduces a request");
    dumpCase->add_option("REQUEST", a.request, "The request, e.g. install \"Data Logger\"")
        ->required();
    // Everything after the first word of the request belongs to the request.
    dumpCase->prefix_command();
    CLI::App* runCase = d.Command(&app, "run-case", "run-case",
                                  "Replay a folder made by dump-case and compare the result");
    runCase->add_option("DIR", a.path, "The case folder")
        ->required()
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
    runCase->add_flag("--record", a.record,
                      "Store the result in the case instead of comparing (dump-case does this)");
}

bool WantsJson(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--json") return true;
    }
    return false;
}

}  // namespace

int ParseCommandLine(int argc, char** argv, Invocation& invocation) {
    Definition d;
    d.app.footer(kFooter);
    // Common options may stand before or after the command words.
    d.app.fallthrough();
    d.app.require_subcommand(1);
    d.app.set_version_flag("--version", std::string("rtplan ") + RTPLAN_TOOL_VERSION);
    AddCommonOptions(d, invocation);
    AddCommands(d, invocation);

    try {
        d.app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return d.app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return d.app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return d.app.exit(e);
    } catch (const CLI::ParseError& e) {
        if (WantsJson(argc, argv)) {
            nlohmann::ordered_json doc = {{"command", nullptr},
                                          {"ok", false},
                                          {"exitStatus", kExitUsage},
                                          {"error", {{"kind", "usage"}, {"message", e.what()}}}};
            std::cout << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        } else {
            std::cerr << "rtplan: " << e.what() << "\nRun with --help for more information.\n";
        }
        return kExitUsage;
    }

    // The deepest command word that was given names the command.
    for (const auto& [sub, text] : d.commands) {
        if (sub->parsed()) invocation.args.command = text;
    }
    // A dump-case request is parsed again, as a command line of its own, when it runs:
    // every word but "dump-case" itself.
    if (invocation.args.command == "dump-case") {
        invocation.args.request.clear();
        bool dropped = false;
        for (int i = 1; i < argc; ++i) {
            if (!dropped && std::string(argv[i]) == "dump-case") {
                dropped = true;
                continue;
            }
            invocation.args.request.push_back(argv[i]);
        }
    }
    d.processor.Store(invocation.common.processor);
    d.os.Store(invocation.common.os);
    d.osVersion.Store(invocation.common.osVersion);
    d.deviceGroup.Store(invocation.common.deviceGroup);
    return -1;
}

}  // namespace rtplan::tool
