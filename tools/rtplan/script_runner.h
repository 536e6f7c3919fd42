// Executes an action script (send, rename, del, ldel, mkdir, rmdir and comment lines)
// against a local folder that stands for the target's file system.
#ifndef RTPLAN_TOOLS_RTPLAN_SCRIPT_RUNNER_H
#define RTPLAN_TOOLS_RTPLAN_SCRIPT_RUNNER_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "target_path.h"

namespace rtplan::tool {

enum class ActionKind { Send, Rename, Delete, HostDelete, MakeDir, RemoveDir, Comment };

// The first word of a script line of that kind ("send", "ldel", "#").
const char* ActionWord(ActionKind kind);

// One line of a script. first/second are the TAB-separated fields: for send the host
// source and the target path, for rename the old and the new target path, for the other
// kinds first alone; for a comment, first is the text after the "#".
struct ScriptAction {
    int line = 0;
    ActionKind kind = ActionKind::Comment;
    std::string first;
    std::string second;
};

// Where and why a script was refused or stopped; line 0 means the script as a whole.
struct ScriptError {
    int line = 0;
    std::string message;
};

// Splits script text into actions. CR LF and LF line ends are both accepted; a final line
// end is optional. Refused with the line number: an empty line, an unknown first word, a
// wrong number of fields, an empty field.
bool ParseActionScript(std::string_view text, std::vector<ScriptAction>& actions,
                       ScriptError& error);

// True for a host file the library writes for a target output: a file whose name begins
// with "rtcfg", "rtini" or "rtftp". Only such files may be deleted by an ldel line.
bool IsOutputFileName(std::string_view fileName);

// Checks a whole script before anything is done: every target path must stay inside the
// root, the root itself may only be named by mkdir, every send source must be an existing
// regular host file and every ldel must name an output file (IsOutputFileName).
bool CheckActionScript(const std::vector<ScriptAction>& actions, const TargetRoot& root,
                       ScriptError& error);

enum class StepStatus { Done, Skipped, Comment };

// What happened with one action.
struct StepOutcome {
    const ScriptAction* action = nullptr;
    StepStatus status = StepStatus::Done;
    // For a skipped step, why it was passed over.
    std::string note;
};

struct ScriptRun {
    bool ok = false;
    // When not ok: the line that stopped the run (0 when the check refused the script
    // before anything was done, then error.line names the offending line).
    bool started = false;
    ScriptError error;
    std::vector<StepOutcome> steps;
};

using StepListener = std::function<void(const StepOutcome&)>;

// Checks the script (CheckActionScript) and, when it passes, carries out its actions in
// order, telling listener (may be empty) about each one as it is done. A rename or del of
// a target file that does not exist, an rmdir of a missing or non-empty folder and an ldel
// of a missing host file are passed over (Skipped). Any other failure stops the run at
// that line; what was done before stays done. Paths are mapped again right before each
// action, so a link that an earlier action moved into place cannot lead out either.
ScriptRun RunActionScript(const std::vector<ScriptAction>& actions, const TargetRoot& root,
                          const StepListener& listener);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_SCRIPT_RUNNER_H
