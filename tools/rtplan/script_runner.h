// SPDX-License-Identifier: Apache-2.0
// Executes an action script (send, rename, del, ldel, mkdir, rmdir and comment lines)
// against a local folder that stands for the target's file system.
#ifndef RTPLAN_TOOLS_RTPLAN_SCRIPT_RUNNER_H
#define RTPLAN_TOOLS_RTPLAN_SCRIPT_RUNNER_H

#include <filesystem>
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

// How a script is run.
struct RunOptions {
    // The folder the library wrote this script's output into (the plan folder, or the
    // script's own folder). An ldel line may delete only a file directly inside it whose
    // name IsOutputFileName; with an empty folder every ldel line is refused.
    std::filesystem::path outputFolder;
    // Keep an undo journal in the target folder until the change is complete; the script
    // and plan texts are recorded in it.
    bool undo = false;
    std::string scriptText;
    std::string planText;
};

// Checks a whole script before anything is done: every target path must stay inside the
// root and away from the tool's own files there, the root itself may only be named by
// mkdir, every send source must be an existing regular host file and every ldel must name
// an output file of options.outputFolder.
bool CheckActionScript(const std::vector<ScriptAction>& actions, const TargetRoot& root,
                       const RunOptions& options, ScriptError& error);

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
    // When not ok: false when the check refused the script before anything was done
    // (error.line names the offending line), true when a line failed (error.line).
    bool started = false;
    ScriptError error;
    std::vector<StepOutcome> steps;
    // After a failed line: the lines not carried out, in script order, and whether the
    // undo journal stays in the target folder (something was changed; recovery undoes it).
    std::vector<const ScriptAction*> notDone;
    bool unfinished = false;
    // The change was committed (the configuration backup deleted) before the failed line.
    bool committed = false;
};

using StepListener = std::function<void(const StepOutcome&)>;

// Checks the script (CheckActionScript) and, when it passes, carries out its actions in
// order, telling listener (may be empty) about each one as it is done. A rename or del of
// a target file that does not exist, an rmdir of a missing or non-empty folder and an ldel
// of a missing host file are passed over (Skipped). Any other failure stops the run at
// that line. Paths are mapped again right before each action, so a link that an earlier
// action moved into place cannot lead out either.
//
// A send writes beside its destination and renames into place, so a failed send never
// damages the file it would replace; the file gets the mode of the one it replaces, else
// 0644. The ldel lines are carried out last, once every other line succeeded, so that a
// failed run keeps the files a retry needs. With options.undo, every file the run
// overwrites or deletes is moved into the undo folder until the commit: the del of the
// configuration backup (or the end of a script without one), which removes the undo
// folder. A failed run leaves the journal for RecoverTarget.
ScriptRun RunActionScript(const std::vector<ScriptAction>& actions, const TargetRoot& root,
                          const RunOptions& options, const StepListener& listener);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_SCRIPT_RUNNER_H
