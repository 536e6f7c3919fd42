// SPDX-License-Identifier: Apache-2.0
// Writes the bash completion script from the command table and lists the names to complete.
#include "completion.h"

#include <algorithm>

#include "library_calls.h"
#include "name_lookup.h"
#include "query_commands.h"
#include "tool_error.h"

namespace rtplan::tool {

namespace {

// A word as a bash single-quoted string.
std::string Quoted(const std::string& text) {
    // Nothing can be escaped inside bash single quotes, so each quote in the text closes the
    // string, adds a backslash-escaped quote and opens the string again: it's comes out as
    // 'it'\''s'. Empty text gives a pair of quotes, which is still a valid word.
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The script matches and splits the result at spaces, so a word that itself holds a space would be
// offered as two. An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// The script's fixed part: walks the words before the cursor through the tables, then
// offers subcommands, options, or the values of the option or argument at the cursor.
const char* const kBashFunctions = R"BASH(
# The kind of value option $2 of command $1 takes ("" for a flag or an unknown option).
# (Keys go through variables: zsh takes quotes inside a subscript literally.)
_rtplan_value_kind() {
    local key="$1|$2" common="rtplan|$2"
    local kind=${_rtplan_values[$key]}
    [[ -z $kind ]] && kind=${_rtplan_values[$common]}
    printf '%s' "$kind"
}

# Offers the values of kind $1 that start with $2.
_rtplan_offer() {
    local kind=$1 cur=$2 quote="" name
    case $kind in
        dir) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- "$cur")); return ;;
        file) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- "$cur")); return ;;
        package|component|stack|item) ;;
        *) return ;;
    esac
    if [[ $cur == [\"\']* ]]; then
        quote=${cur:0:1}
        cur=${cur:1}
    fi
    local IFS=$'\n'
    local -a names=($("${_rtplan_tool}" "${_rtplan_common[@]}" completion names "$kind" 2>/dev/null))
    # Names match ignoring case, as the tool matches them (-l: lower case, in bash and zsh).
    local -l lowerName lowerCur=$cur
    for name in "${names[@]}"; do
        lowerName=$name
        if [[ $lowerName == "$lowerCur"* ]]; then
            if [[ -n $quote ]]; then
                COMPREPLY+=("$quote$name$quote")
            else
                COMPREPLY+=("$(printf '%q' "$name")")
            fi
        fi
    done
}

# The words before the cursor name the command (cmd: "rtplan stack show"); no variable is
# called path, which zsh ties to PATH.
_rtplan() {
    COMPREPLY=()
    local cur=${COMP_WORDS[COMP_CWORD]} prev="" cmd=rtplan word kind i value key
    _rtplan_tool=${COMP_WORDS[0]}
    _rtplan_common=()
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == -?* ]]; then
            kind=$(_rtplan_value_kind "$cmd" "$word")
            if [[ -n $kind && $word != *=* ]]; then
                if ((i + 1 == COMP_CWORD)); then
                    prev=$word
                    break
                fi
                ((i++))
                # The catalogue and target options are handed on to the names lookup.
                key="rtplan|$word"
                if [[ -n ${_rtplan_values[$key]} ]]; then
                    value=${COMP_WORDS[i]}
                    value=${value#[\"\']}
                    value=${value%[\"\']}
                    [[ $value == "~/"* ]] && value=$HOME/${value:2}
                    _rtplan_common+=("$word" "$value")
                fi
            fi
        elif [[ " ${_rtplan_subcommands[$cmd]} " == *" $word "* ]]; then
            cmd="$cmd $word"
        fi
    done
    if [[ -n $prev ]]; then
        _rtplan_offer "$(_rtplan_value_kind "$cmd" "$prev")" "$cur"
    elif [[ $cur == -* ]]; then
        # The tool's own options are the common ones: every command takes them.
        local options=${_rtplan_options[rtplan]}
        [[ $cmd != rtplan ]] && options+=" ${_rtplan_options[$cmd]}"
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ -n ${_rtplan_subcommands[$cmd]} ]]; then
        COMPREPLY=($(compgen -W "${_rtplan_subcommands[$cmd]}" -- "$cur"))
    else
        _rtplan_offer "${_rtplan_arguments[$cmd]}" "$cur"
    fi
}
complete -F _rtplan rtplan
)BASH";

// The title is what the user gets to complete, with the name standing in where the title is empty.
// Order and duplicates are kept here; CompletionCommandRun sorts and thins out the combined list.
std::vector<std::string> NamesOf(const std::vector<RtComponent*>& handles) {
    std::vector<std::string> names;
    for (RtComponent* handle : handles) {
        IdentityText identity = LibrarySession::Info(handle).identity;
        names.push_back(identity.title.empty() ? identity.name : identity.title);
    }
    return names;
}

}  // namespace

// One pass over the table fills four bash associative arrays, which the fixed functions look up by
// command path. The paths must therefore be spelled as _rtplan builds them, starting with rtplan
// and adding one subcommand after another with single spaces, as in "rtplan stack show". The
// options of the plain rtplan entry serve as the common ones of every command.
std::string BashCompletionScript(const std::vector<CompletionCommand>& table) {
    std::string script =
        "# bash completion of rtplan, written by `rtplan completion bash` from its command "
        "table.\n"
        "# Package, component and stack names come from `rtplan completion names`, run on the\n"
        "# catalogue and target options of the line being completed.\n";
    // The -g keeps the arrays global when the script is sourced from inside a function, as
    // completion loaders do; a plain declare would make them local there, and they would be gone
    // at the first completion.
    std::string subcommands = "declare -gA _rtplan_subcommands=(\n";
    std::string options = "declare -gA _rtplan_options=(\n";
    std::string values = "declare -gA _rtplan_values=(\n";
    std::string arguments = "declare -gA _rtplan_arguments=(\n";
    for (const CompletionCommand& command : table) {
        std::string key = "[" + Quoted(command.path) + "]=";
        // A command without subcommands gets no entry: the script takes an empty lookup as the
        // sign to complete the command's argument instead.
        if (!command.subcommands.empty())
            subcommands += "    " + key + Quoted(Joined(command.subcommands)) + "\n";
        std::vector<std::string> names;
        for (const CompletionOption& option : command.options) {
            for (const std::string& name : option.names) {
                names.push_back(name);
                // Each spelling of an option gets its own entry, keyed like "rtplan show|--name".
                // A flag gets none, so the script finds an empty kind and does not skip the word
                // after it as a value.
                if (!option.value.empty())
                    values +=
                        "    [" + Quoted(command.path + "|" + name) + "]=" + option.value + "\n";
            }
        }
        options += "    " + key + Quoted(Joined(names)) + "\n";
        // The argument kind, like the option kinds above, is written without quotes, so it has to
        // be a plain shell word such as stack or dir, one that _rtplan_offer knows.
        if (!command.argument.empty()) arguments += "    " + key + command.argument + "\n";
    }
    // The opening line of each array is already in its string, so only the closing parentheses are
    // added here. A table without commands still gives four valid, empty arrays.
    return script + subcommands + ")\n" + options + ")\n" + values + ")\n" + arguments + ")\n" +
           kBashFunctions;
}

// The #compdef line has to come first, since compinit looks only there. bashcompinit must run
// before the bash part, because it defines the complete command which that part ends with. When
// zsh autoloads the file as the function _rtplan, the first call only defines things, so the last
// line also answers that pending completion; under eval the function name differs and the line
// does nothing.
std::string ZshCompletionScript(const std::vector<CompletionCommand>& table) {
    return "#compdef rtplan\n"
           "# zsh completion of rtplan: its bash completion through zsh's bashcompinit.\n"
           "autoload -U +X bashcompinit && bashcompinit\n" +
           BashCompletionScript(table) +
           "# Loaded by the completion system for a first completion: make that one too.\n"
           "[[ ${funcstack[1]-} == _rtplan ]] && _bash_complete -F _rtplan\n";
}

// RunCommand asks this before it opens the library, so writing a script needs no catalogue. Only
// the first word counts: names without a kind still gets a session and is then turned down by
// CompletionCommandRun.
bool CompletionNeedsSession(const CommandArgs& args) {
    return !args.names.empty() && args.names.front() == "names";
}

int CompletionCommandRun(CommandContext& context) {
    const std::vector<std::string>& what = context.Args().names;
    if (what.size() == 1 && what.front() == "bash") {
        context.out << BashCompletionScript(CompletionTable());
        return kExitSuccess;
    }
    if (what.size() == 1 && what.front() == "zsh") {
        context.out << ZshCompletionScript(CompletionTable());
        return kExitSuccess;
    }
    // This check comes before Session(), which throws when there is none: a wrong word such as
    // fish arrives without a session and should get this usage message, not the one about the
    // planner.
    if (what.size() != 2 || what.front() != "names")
        throw ToolError(kExitUsage, "completion wants: bash, zsh, or names KIND");
    LibrarySession& session = context.Session();
    const std::string& kind = what[1];
    std::vector<std::string> names;
    // The kind item takes both this branch and the next, so it offers packages and installed
    // components together. An unknown kind takes no branch, prints nothing and still succeeds.
    if (kind == "package" || kind == "item") {
        // When no package fits, all of them are offered rather than an empty list.
        std::vector<RtComponent*> packages =
            session.FittingPackages().empty() ? session.AllPackages() : session.FittingPackages();
        names = NamesOf(packages);
    }
    if (kind == "component" || kind == "item") {
        std::vector<std::string> installed = NamesOf(session.Installed());
        names.insert(names.end(), installed.begin(), installed.end());
    }
    if (kind == "stack") {
        for (RtStack* stack : ListStacks(session, true, nullptr))
            names.push_back(StackTitle(LibrarySession::StackInfoOf(stack)));
    }
    // std::unique drops only neighbouring duplicates, so the sort has to come first: B, A, B
    // becomes A, B, B and then A, B. Duplicates arise when a package is also installed, or when
    // several entries share a title.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // The script splits this output at line ends only, so names with spaces stay whole.
    for (const std::string& name : names) context.out << name << '\n';
    return kExitSuccess;
}

}  // namespace rtplan::tool
