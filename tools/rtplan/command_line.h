// SPDX-License-Identifier: Apache-2.0
// The rtplan command line: the common options, the commands and their arguments.
#ifndef RTPLAN_TOOLS_RTPLAN_COMMAND_LINE_H
#define RTPLAN_TOOLS_RTPLAN_COMMAND_LINE_H

#include <optional>
#include <string>
#include <vector>

namespace rtplan::tool {

// Options every command accepts, before or after the command word.
struct CommonOptions {
    std::vector<std::string> catalogs;  // --catalog DIR: FindPackages
    std::vector<std::string> cdfs;      // --cdf FILE: AddPackages
    std::string config;                 // --config FILE: LoadConfiguration
    std::string targetRoot;             // --target-root DIR
    // Target description; unset ones come from the target folder's settings file.
    std::optional<std::string> processor;
    std::optional<std::string> os;
    std::optional<std::string> osVersion;
    std::optional<std::string> deviceGroup;
    std::vector<std::string> inis;  // --ini TARGETPATH=FILE: LoadINIData
    std::string out;                // --out DIR: where plan folders are made
    bool json = false;
    bool noWait = false;         // --no-wait: fail at once when the target folder is locked
    bool quiet = false;          // -q, --quiet: only verdicts, results and errors
    bool verbose = false;        // -v, --verbose: also what was read and written
    std::string color = "auto";  // --color WHEN: auto, always, never
};

// The command and its own arguments.
struct CommandArgs {
    // "packages", "show", "status", "check install", "check uninstall", "check change",
    // "install", "uninstall", "change", "uninstall-all", "stacks", "stack show",
    // "stack verify", "stack apply", "stack lock", "linked", "graph", "run-script",
    // "init-target", "apply", "plans", "discard", "recover", "dump-case", "run-case", "serve",
    // "completion" (hidden: the shell completion script and the names it offers).
    std::string command;
    std::vector<std::string> names;    // packages, components or the stack/linked name
    std::vector<std::string> remove;   // change: components to remove
    std::vector<std::string> add;      // change: packages to install
    std::vector<std::string> addons;   // stack verify/apply: --addon
    std::vector<std::string> with;     // linked: packages selected for installation
    std::vector<std::string> without;  // linked: components selected for removal
    std::string path;                  // run-script SCRIPT, init-target/recover DIR, PLAN
    std::vector<std::string> request;  // dump-case: the words of the request
    std::string stack;                 // stack show/verify/apply NAME
    bool apply = false;                // run the written script into --target-root
    bool all = false;                  // stacks --all
    bool requirements = false;         // linked --requirements
    bool visibleOnly = false;          // linked --visible-only
    bool allLinks = false;             // linked --all-links
    bool asPackage = false;            // linked --package: NAME is a catalogue package
    bool packagesGraph = false;        // graph --packages
    bool noPlanCheck = false;          // run-script --no-plan-check
    bool force = false;                // init-target --force
    std::string lockFile;              // stack apply --lock FILE
    bool record = false;               // run-case --record: store the result, do not compare
    int port = 0;                      // serve --port (0: any free port)
    std::string bind = "127.0.0.1";    // serve --bind
};

struct Invocation {
    CommonOptions common;
    CommandArgs args;
};

// Parses argv. Returns -1 when the command is to be run (invocation filled); otherwise the
// exit status to end with at once (0 after --help, 2 after a usage error; the message or
// help text has been printed, as JSON when --json was given).
int ParseCommandLine(int argc, char** argv, Invocation& invocation);

// The command table as shell completion sees it. Value kinds: "" (a flag), "text", "dir",
// "file", "package", "component", "stack", "item" (an installed component or a package).
struct CompletionOption {
    std::vector<std::string> names;  // "--catalog", "-h", ...
    std::string value;
};
struct CompletionCommand {
    std::string path;  // "rtplan" for the tool itself, "rtplan check install", ...
    std::vector<std::string> subcommands;
    std::vector<CompletionOption> options;
    std::string argument;  // the value kind of its positional arguments, "" for none
};
// Every visible command, the tool itself first; its options are the common ones.
std::vector<CompletionCommand> CompletionTable();

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_COMMAND_LINE_H
