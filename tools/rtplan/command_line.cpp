// SPDX-License-Identifier: Apache-2.0
// Defines the rtplan commands and options with CLI11 and parses argv into an Invocation.
#include "command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "tool_error.h"

namespace rtplan::tool {

namespace {

// Turns argv into a filled Invocation, or into an exit status when help, the version or a usage
// error ends the run. Define builds the whole CLI11 command tree on a Definition, binding most
// options straight to fields of the Invocation. ParseCommandLine parses with that tree, then fills
// in what binding cannot express: the command text, the optional target facts and the words of a
// dump-case request. When parsing fails, the same tree is walked again to word a better message
// for a wrong or missing command. CompletionTable describes the tree without parsing anything, so
// completion and parser share one definition.
const char* const kFooter =
    "Exit status: 0 success, 1 a request the planner refused (its code and message are\n"
    "printed) or an operation that failed, 2 a usage error. Package and component names are\n"
    "GUIDs or titles, matched ignoring case, optionally followed by @VERSION.";

// Subcommand help does not repeat the common options; it names them.
const char* const kCommandFooter =
    "Common options (before or after the command, see rtplan --help): --catalog DIR,\n"
    "--cdf FILE, --config FILE or --target-root DIR, --processor P, --os NAME,\n"
    "--os-version V, --device-group G, --ini TARGETPATH=FILE, --out DIR, --no-wait, --json,\n"
    "-q/--quiet, -v/--verbose, --color WHEN.\n"
    "Exit status: 0 success, 1 a request the planner refused (its code and message are\n"
    "printed) or an operation that failed, 2 a usage error. Package and component names are GUIDs "
    "or titles, matched\n"
    "ignoring case, optionally followed by @VERSION.";

// Options whose value is kept only when given, so that the target folder's settings fill
// the others.
struct OptionalText {
    // CLI11 keeps a reference to this string and writes it during the parse, so the struct must
    // stay at the same address from the definition of the option until Store has run.
    std::string value;
    CLI::Option* option = nullptr;
    // Decides by whether the option occurred, not by whether the text is empty. An option that was
    // not given leaves the target optional untouched, so it stays unset.
    void Store(std::optional<std::string>& into) const {
        if (option != nullptr && option->count() > 0) into = value;
    }
};

// Holds the command tree together with what CLI11 cannot store about it. The tree holds references
// into this object and into the Invocation passed to Define, so both must outlive the parse and
// must not move. The app owns its subcommands and options, which keeps the raw pointers in
// commands and kinds valid as long as the Definition lives.
struct Definition {
    CLI::App app{
        "Plans software installations on real-time targets: lists packages, checks\n"
        "and carries out installs, removals and software stacks, and runs the\n"
        "resulting action scripts into a local folder standing for the target.",
        "rtplan"};
    OptionalText processor, os, osVersion, deviceGroup;
    // Each subcommand with the command text it stands for.
    std::vector<std::pair<CLI::App*, std::string>> commands;
    // What the values of an option or positional argument name, for shell completion, where
    // its type name does not say it (see ValueKind).
    CLI::Option* Names(CLI::Option* option, const char* kind) {
        // Returns the option it was given, so that a call can wrap add_option and the chain of
        // settings goes on behind it.
        kinds[option] = kind;
        return option;
    }
    // Keyed by the option's address, because names such as --add or NAME are unique only within
    // one command.
    std::map<const CLI::Option*, std::string> kinds;

    // Adds a subcommand that can be run and records its full text. The word alone would not do:
    // "install" exists both at the top and under check, where its text is "check install". Words
    // that only group others, check and stack, are added without this method and so never become
    // the command.
    CLI::App* Command(CLI::App* parent, const std::string& word, const std::string& text,
                      const std::string& description) {
        CLI::App* sub = parent->add_subcommand(word, description);
        // A subcommand takes over its parent's footer when it is created, so the shorter one has
        // to be set on each.
        sub->footer(kCommandFooter);
        commands.emplace_back(sub, text);
        return sub;
    }
};

void AddCommonOptions(Definition& d, Invocation& inv) {
    CLI::App& app = d.app;
    CommonOptions& c = inv.common;
    // An option bound to a vector takes several values per occurrence by default. Limiting it to
    // one keeps the words after it free: in "install --catalog cdfs Logger Tracer" only cdfs is a
    // catalogue. The emptied validator description matters too, since CLI11 appends that text to
    // the type name; ValueKind looks up exactly "DIR" or "FILE" and would otherwise fall back to
    // "text".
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
    // Exclusion in CLI11 works in both directions, so giving --config and --target-root together
    // is a usage error in either order. Unlike --catalog, the folder is not checked for existence
    // here.
    app.add_option("--target-root", c.targetRoot,
                   "Local folder standing for the target's file system")
        ->type_name("DIR")
        ->excludes(config);
    // This option and the next three write to an OptionalText instead of the Invocation;
    // ParseCommandLine copies them over after the parse.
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
    app.add_flag("-q,--quiet", c.quiet, "Print only verdicts, results and errors");
    app.add_flag("-v,--verbose", c.verbose, "Also tell what is read and written");
    // Any other word fails the parse and ends as a usage error. Without the option, the default
    // set in CommonOptions stands.
    app.add_option("--color", c.color,
                   "Colour: auto (when the output is a terminal and NO_COLOR is not set), "
                   "always, never")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"auto", "always", "never"}));
}

void AddCommands(Definition& d, Invocation& inv) {
    // Many commands bind the same fields, names and path above all. This works because exactly one
    // command is accepted per run, so one binding at most writes to each field.
    CommandArgs& a = inv.args;
    CLI::App& app = d.app;

    CLI::App* packages = d.Command(&app, "packages", "packages",
                                   "List the catalogue packages that fit the target "
                                   "(--processor, --device-group, --os)");
    (void)packages;

    CLI::App* show =
        d.Command(&app, "show", "show", "Describe a package: dependencies, features, INI files");
    // The field is a vector, so expected(1) is what limits it to a single name. A title with a
    // space has to be quoted: "show Data Logger" is two words and fails.
    show->add_option("PACKAGE", a.names, "Package name or title")->required()->expected(1);

    d.Command(&app, "status", "status",
              "Show the target's installed components, stack and sections");

    CLI::App* check = app.add_subcommand("check", "Validate a request without changing anything");
    // Makes "check" alone an error; CommandWordProblem then words it as "'check' needs one of
    // install, uninstall, change".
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
    // Keeps the default of several values per occurrence, so "--remove A B --add C" removes two
    // components. There is no positional argument here that the list could swallow. The tag is
    // needed because the type name "C" tells ValueKind nothing.
    d.Names(checkChange->add_option("--remove", a.remove, "Installed components to remove"),
            "component")
        ->type_name("C");
    d.Names(checkChange->add_option("--add", a.add, "Packages to install"), "package")
        ->type_name("P");

    // Shared by the commands that write an action script; the check commands go without it.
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
    d.Names(change->add_option("--remove", a.remove, "Installed components to remove"), "component")
        ->type_name("C");
    d.Names(change->add_option("--add", a.add, "Packages to install"), "package")->type_name("P");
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
    // NAME is tagged because ValueKind has no entry for that word. The second parameter is false
    // only for "stack show", which takes no add-on choice.
    auto addStackArgs = [&](CLI::App* sub, bool addons) {
        d.Names(sub->add_option("NAME", a.stack, "Stack name or title"), "stack")->required();
        if (addons) {
            // One value per occurrence, because the stack's NAME may follow: in "stack apply
            // --addon X Main", Main has to remain the stack.
            d.Names(
                 sub->add_option("--addon", a.addons, "An add-on package to include (repeatable)"),
                 "package")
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

    CLI::App* why = d.Command(&app, "why", "why",
                              "Why an installed component is there: the chains that need it");
    why->add_option("COMPONENT", a.names, "Installed component")->required()->expected(1);
    CLI::App* whyNot =
        d.Command(&app, "why-not", "why-not",
                  "Why a package cannot be installed: every candidate and why it was passed over");
    whyNot->add_option("PACKAGE", a.names, "Package name or title")->required()->expected(1);
    CLI::App* whatBreaks = d.Command(&app, "what-breaks", "what-breaks",
                                     "What removing a component would take along or is blocked by");
    whatBreaks->add_option("COMPONENT", a.names, "Installed component")->required()->expected(1);

    CLI::App* linked = d.Command(&app, "linked", "linked",
                                 "What hangs together with a package or installed component");
    d.Names(linked->add_option("NAME", a.names, "Installed component or package"), "item")
        ->required()
        ->expected(1);
    linked->add_flag("--requirements", a.requirements,
                     "What the item needs (default: what needs it)");
    linked->add_flag("--visible-only", a.visibleOnly, "Leave out Hidden and System items");
    linked->add_flag("--all-links", a.allLinks, "Follow every link of every component reached");
    linked->add_flag("--package", a.asPackage,
                     "Take NAME as a catalogue package even when installed");
    // Limited to one value for the same reason as --addon: the positional NAME may come after it.
    d.Names(linked->add_option("--with", a.with, "Packages selected for installation (repeatable)"),
            "package")
        ->type_name("P")
        ->allow_extra_args(false);
    d.Names(linked->add_option("--without", a.without,
                               "Installed components selected for removal (repeatable)"),
            "component")
        ->type_name("C")
        ->allow_extra_args(false);

    CLI::App* graph =
        d.Command(&app, "graph", "graph",
                  "The dependency graph as Graphviz DOT (target, or catalogue without one)");
    graph->add_flag("--packages", a.packagesGraph,
                    "Draw the catalogue packages even when a target is given");

    d.Command(&app, "lint", "lint",
              "Check the catalogue's CDF files (--catalog, --cdf): what the reader passes over, "
              "by file and line, and what the catalogue lacks; exit 1 on any error");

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
    // Not checked for existence, since the folder may still have to be created; run-case, which
    // reads an existing folder, does check.
    initTarget->add_option("DIR", a.path, "The target folder (created when missing)")->required();
    initTarget->add_flag("--force", a.force, "Overwrite the facts of an existing target folder");

    CLI::App* apply = d.Command(&app, "apply", "apply",
                                "Run a plan folder's script into its target, unless stale");
    // Not checked as a path, because the word may also be a plan's name under --out that does not
    // exist relative to the current folder.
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

    // Hidden: `completion bash` and `completion zsh` print the completion scripts;
    // `completion names KIND` the names they offer for KIND on the catalogue and target of
    // the command line.
    CLI::App* completion = d.Command(&app, "completion", "completion", "Shell completion");
    // An empty group hides the command from the help text and from VisibleSubcommands, while the
    // parser still accepts it.
    completion->group("");
    // One word for a script, two for "names KIND".
    completion->add_option("WHAT", a.names, "bash, zsh, or names KIND")->required()->expected(1, 2);

    CLI::App* serve = d.Command(&app, "serve", "serve",
                                "Serve a local web page to browse the catalogue, see the target "
                                "and plan its change");
    serve->add_option("--port", a.port, "TCP port to listen on (default: any free port)")
        ->type_name("N")
        ->check(CLI::Range(0, 65535));
    serve->add_option("--bind", a.bind, "Address to listen on (default 127.0.0.1)")
        ->type_name("ADDR");
}

// Levenshtein distance, for the nearest command to a mistyped one.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    // A single row is enough: after round i, row[j] is the distance between the first i characters
    // of a and the first j of b. It starts as the cost of building b's prefix from nothing, which
    // is j insertions.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Saves the previous round's value to the upper left before the row is overwritten; the
        // substitution case below needs it.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            // The cheapest of deleting a character, inserting one, or replacing one, which costs
            // nothing when both are equal. "instal" to "install" comes to 1. Case counts as a
            // difference.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The filter drops commands with an empty group. Suggestions, command lists and the completion
// table all go through here, so a hidden command shows up in none of them.
std::vector<const CLI::App*> VisibleSubcommands(const CLI::App& app) {
    return app.get_subcommands([](const CLI::App* sub) { return !sub->get_group().empty(); });
}

// "packages, show, status, ...".
std::string CommandNames(const CLI::App& app) {
    std::string names;
    for (const CLI::App* sub : VisibleSubcommands(app))
        names += (names.empty() ? "" : ", ") + sub->get_name();
    return names;
}

// Looks in the command itself first and then in its parents, the way fallthrough lets common
// options stand after a command word. An unknown option counts as taking no value.
bool TakesValue(const CLI::App* app, const std::string& name) {
    for (; app != nullptr; app = app->get_parent()) {
        if (const CLI::Option* option = app->get_option_no_throw(name))
            return option->get_expected_max() > 0;
    }
    return false;
}

// The message for a command line whose command words are unknown or missing, found by
// walking its words through the command table: "unknown command 'instal'; did you mean
// 'install'?". Nothing when the command words are fine.
std::optional<std::string> CommandWordProblem(const CLI::App& app, int argc, char** argv) {
    // Follows the command words down from the root, keeping the words accepted so far in path,
    // each with a trailing space. In "--os Linux instal X" the option and its value are skipped,
    // "instal" matches nothing, and install is suggested at distance 1.
    const CLI::App* level = &app;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--") break;
        if (word.size() > 1 && word[0] == '-') {
            // Steps over the option's value so it is not taken for a command word. With
            // "--out=DIR" the value is in the same word and nothing more is skipped.
            if (word.find('=') == std::string::npos && TakesValue(level, word)) ++i;
            continue;
        }
        std::vector<const CLI::App*> subs = VisibleSubcommands(*level);
        if (subs.empty()) return std::nullopt;  // an argument of the command
        const CLI::App* found = nullptr;
        // An empty filter returns every subcommand, hidden ones included, so that "completion" is
        // not reported as unknown.
        for (const CLI::App* sub : level->get_subcommands({})) {
            if (sub->get_name() == word) found = sub;
        }
        if (found != nullptr) {
            level = found;
            path += word + " ";
            continue;
        }
        std::string message = "unknown command '" + path + word + "'";
        // A command within a few typing mistakes is offered; otherwise the list of them.
        const CLI::App* nearest = nullptr;
        // The bound is exclusive, so a distance up to max(2, half the word's length) is accepted:
        // 3 for "instal", 2 for "ls". On a tie the command defined first wins, as only a smaller
        // distance replaces it.
        std::size_t best = std::max<std::size_t>(2, word.size() / 2) + 1;
        for (const CLI::App* sub : subs) {
            std::size_t distance = EditDistance(word, sub->get_name());
            if (distance < best) {
                best = distance;
                nearest = sub;
            }
        }
        if (nearest != nullptr)
            return message + "; did you mean '" + path + nearest->get_name() + "'?";
        // For "check ls" nothing is close enough, which gives "unknown command 'check ls'; the
        // commands of 'check' are install, uninstall, change". The substr cuts the trailing space
        // of path.
        return message + "; the commands" +
               (path.empty() ? "" : " of '" + path.substr(0, path.size() - 1) + "'") + " are " +
               CommandNames(*level);
    }
    // All words were used up without a mismatch. Ending on a command without subcommands means the
    // words are fine and the parser's own message should stand; otherwise a word is still missing.
    if (VisibleSubcommands(*level).empty()) return std::nullopt;
    if (path.empty()) return "no command given; the commands are " + CommandNames(*level);
    path.pop_back();
    return "'" + path + "' needs one of " + CommandNames(*level);
}

// The value kind of an option for completion: tagged in the definition, or from its type
// name or positional name.
std::string ValueKind(const Definition& d, const CLI::Option* option) {
    // A tag goes before the type name, because type names are ambiguous: "P" stands for a
    // processor at --processor and for a package at --add.
    auto tagged = d.kinds.find(option);
    if (tagged != d.kinds.end()) return tagged->second;
    // An option that takes no value is a flag, whose kind is the empty string.
    if (option->get_expected_max() == 0) return "";
    static const std::map<std::string, std::string> byName = {
        {"DIR", "dir"},         {"FILE", "file"},           {"SCRIPT", "file"},
        {"PACKAGE", "package"}, {"COMPONENT", "component"},
    };
    // A purely positional argument is looked up by its own name, such as PACKAGE, and the others
    // by their type name, such as DIR. A name not in the map, like PLAN, gives "text".
    std::string name = option->get_positional() && !option->nonpositional()
                           ? option->get_name(true)
                           : option->get_type_name();
    auto known = byName.find(name);
    return known == byName.end() ? "text" : known->second;
}

// Appends one entry for this command and then, depth first, those of its visible subcommands.
// Options inherited through fallthrough are not repeated; they appear only in the entry of the
// tool itself.
void DescribeCommand(const Definition& d, const CLI::App& app, const std::string& path,
                     std::vector<CompletionCommand>& table) {
    CompletionCommand entry;
    entry.path = path;
    for (const CLI::App* sub : VisibleSubcommands(app))
        entry.subcommands.push_back(sub->get_name());
    for (const CLI::Option* option : app.get_options()) {
        // No dashed name means a positional argument. The entry has room for one kind, which
        // suffices as no command defines more than one positional.
        if (!option->nonpositional()) {
            entry.argument = ValueKind(d, option);
            continue;
        }
        CompletionOption described;
        // CLI11 returns the names without their dashes.
        for (const std::string& name : option->get_lnames()) described.names.push_back("--" + name);
        for (const std::string& name : option->get_snames()) described.names.push_back("-" + name);
        described.value = ValueKind(d, option);
        entry.options.push_back(std::move(described));
    }
    // Pushed before the recursion, so a parent precedes its subcommands and the tool itself comes
    // first.
    table.push_back(std::move(entry));
    for (const CLI::App* sub : VisibleSubcommands(app)) {
        DescribeCommand(d, *sub, path + " " + sub->get_name(), table);
    }
}

// Reads argv directly because a failed parse may stop before common.json has been set.
bool WantsJson(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--json") return true;
    }
    return false;
}

// Prints a usage error (as JSON when --json was given) and gives the exit status for it.
int UsageError(const std::string& message, int argc, char** argv) {
    if (WantsJson(argc, argv)) {
        // The command is null, as a usage error can occur before any command is known.
        nlohmann::ordered_json doc = {{"command", nullptr},
                                      {"ok", false},
                                      {"exitStatus", kExitUsage},
                                      {"error", {{"kind", "usage"}, {"message", message}}}};
        // The message can quote argv words that are not valid UTF-8. The default handler would
        // throw on them; replace writes a substitute character instead.
        std::cout << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
        std::cerr << "rtplan: " << message << "\nRun with --help for more information.\n";
    }
    return kExitUsage;
}

// The order matters: a subcommand copies the fallthrough setting from its parent at creation, so
// it has to be set before AddCommands. Set later, common options after the command word would be
// rejected.
void Define(Definition& d, Invocation& invocation) {
    d.app.footer(kFooter);
    // Common options may stand before or after the command words.
    d.app.fallthrough();
    d.app.require_subcommand(1);
    d.app.set_version_flag("--version", std::string("rtplan ") + RTPLAN_TOOL_VERSION);
    AddCommonOptions(d, invocation);
    AddCommands(d, invocation);
}

}  // namespace

std::vector<CompletionCommand> CompletionTable() {
    Definition d;
    // Never filled, since nothing is parsed, but the options need fields to bind to.
    Invocation unused;
    Define(d, unused);
    std::vector<CompletionCommand> table;
    DescribeCommand(d, d.app, "rtplan", table);
    return table;
}

int ParseCommandLine(int argc, char** argv, Invocation& invocation) {
    Definition d;
    Define(d, invocation);

    try {
        // Help and version requests arrive as exceptions derived from ParseError. Their handlers
        // must therefore stand before the ParseError one, or --help would end as a usage error
        // with status 2.
        d.app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return d.app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return d.app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return d.app.exit(e);
    } catch (const CLI::ParseError& e) {
        // A wrong or missing command word takes precedence over CLI11's own text, which is used
        // only when the command words are fine.
        return UsageError(CommandWordProblem(d.app, argc, argv).value_or(e.what()), argc, argv);
    }
    if (invocation.common.quiet && invocation.common.verbose)
        return UsageError("--quiet and --verbose exclude each other", argc, argv);

    // The deepest command word that was given names the command.
    for (const auto& [sub, text] : d.commands) {
        // Only runnable commands are in the list, and the two "install" entries are separate
        // objects, so "check install" matches just its own text.
        if (sub->parsed()) invocation.args.command = text;
    }
    // A dump-case request is parsed again, as a command line of its own, when it runs:
    // every word but "dump-case" itself.
    if (invocation.args.command == "dump-case") {
        invocation.args.request.clear();
        bool dropped = false;
        // Options given before the command word are kept as well: "--os Linux dump-case install A"
        // becomes "--os Linux install A". Only the first match is dropped; a later "dump-case"
        // stays in the request.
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
