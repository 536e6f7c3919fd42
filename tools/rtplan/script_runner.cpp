// SPDX-License-Identifier: Apache-2.0
// Parses, checks and carries out action scripts against a local target folder.
#include "script_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

#include "file_io.h"
#include "undo_journal.h"

namespace rtplan::tool {

namespace fs = std::filesystem;

namespace {

// Turns action scripts into changes of a target folder in three stages: ParseActionScript makes
// records of the lines, CheckActionScript tests them all before anything changes, and
// RunActionScript carries them out through Runner. When undo is asked for, the journal learns of a
// change before it is made; deleting the configuration backup instead commits the journal.
// Deletions on the host come last, after the target's actions and the commit. Action helpers
// report by text, where an empty one means success, and a step that had nothing to do is marked
// Skipped and does not stop the run.
struct KindInfo {
    const char* word;
    ActionKind kind;
    std::size_t fields;  // the fields after the first word
};

// Both directions use this table: the parser matches the words exactly, in lower case, and
// ActionWord turns a kind back into its word. A new action needs a row here, a larger array size,
// and a case in CheckActionScript and in Runner::Act. Comments have no row because they are known
// by their first character.
constexpr std::array<KindInfo, 6> kKinds = {{
    {"send", ActionKind::Send, 2},
    {"rename", ActionKind::Rename, 2},
    {"del", ActionKind::Delete, 1},
    {"ldel", ActionKind::HostDelete, 1},
    {"mkdir", ActionKind::MakeDir, 1},
    {"rmdir", ActionKind::RemoveDir, 1},
}};

// Keeps empty fields: n tabs give n + 1 fields, so two tabs in a row put an empty one between
// them, which the parser refuses later. Even an empty line gives one field, so fields[0] can be
// read without a test. The views point into the line's text and must not outlive it.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

bool Fail(ScriptError& error, int line, std::string message) {
    error.line = line;
    error.message = std::move(message);
    return false;
}

// The settings, lock and undo folder at the top of a target folder, and the files a send
// writes beside its destination, are the tool's; no script line may touch them.
bool NamesToolFile(const fs::path& relative) {
    auto lower = [](std::string text) {
        for (char& c : text) {
            // Lowers ASCII letters alone, whatever the locale, so that a name spelled in capitals
            // is caught as well, as matters on file systems that ignore letter case.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return text;
    };
    bool first = true;
    for (const fs::path& component : relative) {
        std::string name = lower(component.string());
        // The prefix counts for the topmost name alone: ".RTPLANx/file" is refused, "data/.rtplan"
        // is not. The suffix test below holds at any depth, for folders too, because Send puts its
        // temporary files beside each destination.
        if (first && name.rfind(".rtplan", 0) == 0) return true;
        const std::string part = ".rtplan-part";
        if (name.size() >= part.size() &&
            name.compare(name.size() - part.size(), part.size(), part) == 0)
            return true;
        first = false;
    }
    return false;
}

// Maps a target path for an action that must not name the root folder itself.
bool MapInside(const TargetRoot& root, const ScriptAction& action, const std::string& path,
               bool rootAllowed, MappedPath& mapped, ScriptError& error) {
    // mapped is overwritten even when the result is false, so its hostPath may be used after a
    // true result only. The tests run from the mapping's own refusal to the root to the tool's
    // files, and the first that fails gives the message.
    mapped = root.Map(path);
    if (!mapped.ok) {
        return Fail(
            error, action.line,
            std::string(ActionWord(action.kind)) + " " + path + " refused: " + mapped.problem);
    }
    if (mapped.isRoot && !rootAllowed) {
        return Fail(error, action.line,
                    std::string(ActionWord(action.kind)) + " " + path +
                        " refused: it names the target folder itself");
    }
    // The path is made relative to the root so that the first name is the topmost one inside the
    // target. When the root itself is allowed, the relative path is "." and passes.
    if (NamesToolFile(mapped.hostPath.lexically_relative(root.Folder()))) {
        return Fail(error, action.line,
                    std::string(ActionWord(action.kind)) + " " + path +
                        " refused: it names the tool's own files in the target folder");
    }
    return true;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    // Does not follow links, so a link whose target is missing still counts as something in the
    // way. A path that cannot be looked up counts as missing.
    return fs::exists(fs::symlink_status(path, ec));
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    // Follows links, so a link to a folder passes as a folder. Code about to delete uses
    // symlink_status instead, where such a link is not a folder.
    return fs::is_directory(fs::status(path, ec));
}

// The folder a target file goes into must be there already: the script's mkdir lines
// come first, as on a real target.
bool ParentIsFolder(const fs::path& hostPath) { return IsFolder(hostPath.parent_path()); }

std::string ParentText(const std::string& targetPath) {
    // Takes either kind of slash, as a target path may be written with both. "/app/lib/x.so" gives
    // "/app/lib/", and a name without a slash gives "/". The result is used in messages only.
    std::size_t slash = targetPath.find_last_of("/\\");
    return slash == std::string::npos ? std::string("/") : targetPath.substr(0, slash + 1);
}

// Deletes the file of a del or ldel line (word), named shown in the script. A missing
// file is passed over with a note naming it as what; a folder in its place or a failed
// removal gives the message that stops the run (the empty text when all went well).
std::string DeleteOneFile(const fs::path& path, const char* word, const std::string& shown,
                          const char* what, StepOutcome& outcome) {
    if (!Exists(path)) {
        outcome.status = StepStatus::Skipped;
        outcome.note = std::string(what) + " " + shown + " does not exist";
        return std::string();
    }
    std::error_code ec;
    // Judges the name itself and not what a link points to, so a link to a folder is removed as a
    // link and the folder behind it stays.
    if (fs::is_directory(fs::symlink_status(path, ec))) {
        return std::string(word) + " " + shown + ": it is a folder";
    }
    // Nothing is journalled here: this serves host files, which lie outside what the undo journal
    // covers.
    if (::unlink(path.c_str()) != 0)
        return std::string(word) + " " + shown + ": " + IoFailure("delete", path, errno);
    return std::string();
}

}  // namespace

const char* ActionWord(ActionKind kind) {
    for (const KindInfo& info : kKinds) {
        if (info.kind == kind) return info.word;
    }
    // Comment is the kind without a row, and this is the character its lines begin with.
    return "#";
}

bool ParseActionScript(std::string_view text, std::vector<ScriptAction>& actions,
                       ScriptError& error) {
    // The output is emptied first and filled as lines are accepted, so after a failure it holds
    // the actions before the bad line; use it only when the result is true. An empty text is a
    // valid script without actions.
    actions.clear();
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A newline at the very end does not start another line, since start then equals the
        // text's size, and a last line without a newline is still read. Two newlines in a row do
        // make an empty line, which is refused.
        start = end == std::string_view::npos ? text.size() : end + 1;
        ++number;
        // One carriage return is dropped, so scripts with CRLF line ends parse alike. A line
        // holding nothing else becomes empty and is refused as such.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) return Fail(error, number, "empty line");

        ScriptAction action;
        action.line = number;
        if (line.front() == '#') {
            action.kind = ActionKind::Comment;
            action.first = std::string(line.substr(1));
            actions.push_back(std::move(action));
            continue;
        }
        std::vector<std::string_view> fields = SplitTabs(line);
        const KindInfo* info = nullptr;
        for (const KindInfo& candidate : kKinds) {
            if (fields[0] == candidate.word) info = &candidate;
        }
        if (info == nullptr) {
            return Fail(error, number, "unknown line kind \"" + std::string(fields[0]) + "\"");
        }
        // The word itself is a field, hence the 1: send needs 3 in all. "send" with one path has
        // 2, and the message says it takes 2 fields and the line has 1.
        if (fields.size() != info->fields + 1) {
            return Fail(error, number,
                        std::string(info->word) + " takes " + std::to_string(info->fields) +
                            (info->fields == 1 ? " field" : " fields") + ", the line has " +
                            std::to_string(fields.size() - 1));
        }
        for (std::size_t i = 1; i < fields.size(); ++i) {
            if (fields[i].empty())
                return Fail(error, number, std::string(info->word) + " with an empty field");
        }
        // The views are copied into strings, so the actions do not depend on the script text
        // staying alive. For send, first is the host file and second the target path; actions with
        // one field leave second empty.
        action.kind = info->kind;
        action.first = std::string(fields[1]);
        if (fields.size() > 2) action.second = std::string(fields[2]);
        actions.push_back(std::move(action));
    }
    return true;
}

bool IsOutputFileName(std::string_view fileName) {
    for (std::string_view prefix : {"rtcfg", "rtini", "rtftp"}) {
        // Letter case counts, and the prefix must stand at the start: "rtini7.txt" passes,
        // "myrtini" does not. For a name shorter than the prefix, substr gives what there is,
        // which then does not match.
        if (fileName.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

bool CheckActionScript(const std::vector<ScriptAction>& actions, const TargetRoot& root,
                       const RunOptions& options, ScriptError& error) {
    MappedPath mapped;
    std::error_code ec;
    // The folder is resolved once, links included, so that it can be compared with the resolved
    // folder of each ldel line. A failure gives an empty path, which refuses the ldel lines just
    // as a missing output folder does.
    fs::path outputFolder =
        options.outputFolder.empty() ? fs::path() : fs::weakly_canonical(options.outputFolder, ec);
    // The whole script is tested before the first change, so a refused line late in the script
    // leaves the target as it was. Whether a parent folder exists is left to Runner::Act, because
    // an earlier mkdir line of the same script may be what makes it.
    for (const ScriptAction& action : actions) {
        switch (action.kind) {
            case ActionKind::Comment:
                break;
            case ActionKind::Send: {
                fs::file_status status = fs::status(action.first, ec);
                if (!fs::exists(status)) {
                    return Fail(error, action.line,
                                "host file " + action.first + " does not exist");
                }
                if (!fs::is_regular_file(status)) {
                    return Fail(error, action.line,
                                "host file " + action.first + " is not a regular file");
                }
                if (!MapInside(root, action, action.second, false, mapped, error)) return false;
                break;
            }
            case ActionKind::Rename:
                if (!MapInside(root, action, action.first, false, mapped, error)) return false;
                if (!MapInside(root, action, action.second, false, mapped, error)) return false;
                break;
            case ActionKind::Delete:
            case ActionKind::RemoveDir:
                if (!MapInside(root, action, action.first, false, mapped, error)) return false;
                break;
            case ActionKind::MakeDir:
                // mkdir is the one action that may name the root: the folder is there already, and
                // Runner::Act then has nothing to do.
                if (!MapInside(root, action, action.first, true, mapped, error)) return false;
                break;
            case ActionKind::HostDelete: {
                // The one action whose path is a host path and is not mapped into the target, so
                // it has rules of its own: the file name must have one of the planner's prefixes
                // and the file must lie directly in the plan's output folder.
                fs::path file(action.first);
                if (!IsOutputFileName(file.filename().string())) {
                    return Fail(error, action.line,
                                "ldel " + action.first +
                                    " refused: only the planner's own output files (rtcfg, rtini, "
                                    "rtftp) are deleted on the host");
                }
                // Making the path absolute first gives a bare file name the current folder as its
                // parent instead of an empty one. The parent is resolved and not the file, so a
                // link counts by the folder it lies in, which is also where unlink would remove
                // it.
                fs::path folder = fs::weakly_canonical(fs::absolute(file, ec).parent_path(), ec);
                if (outputFolder.empty() || ec || folder != outputFolder) {
                    return Fail(
                        error, action.line,
                        "ldel " + action.first +
                            " refused: it is not in this plan's output folder " +
                            (outputFolder.empty() ? std::string("(none)") : outputFolder.string()));
                }
                break;
            }
        }
    }
    return true;
}

namespace {

// Carries out the actions of one checked script; journal is active until the commit.
class Runner {
public:
    Runner(const TargetRoot& root, ScriptRun& run, UndoJournal& journal)
        : root_(root), run_(run), journal_(journal) {
        // Mapped once so that Delete can recognise the backup by comparing host paths, however the
        // script spells the target path.
        backup_ = root_.Map(kConfigurationBackupTargetPath).hostPath;
    }

    // Carries out one action; the empty text, or the message that stops the run.
    std::string Act(const ScriptAction& action, StepOutcome& outcome) {
        // The paths are mapped again because CheckActionScript keeps none of its results. A failed
        // mapping writes run_.error, and returning its message makes RunActionScript stop at this
        // line.
        MappedPath from;
        MappedPath to;
        std::string problem;
        switch (action.kind) {
            case ActionKind::Comment:
                outcome.status = StepStatus::Comment;
                return std::string();
            case ActionKind::HostDelete:
                // RunActionScript sets the ldel lines aside before calling Act, so nothing is
                // deleted at this point.
                return std::string();
            case ActionKind::Send:
                if (!MapInside(root_, action, action.second, false, to, run_.error))
                    return run_.error.message;
                if (!ParentIsFolder(to.hostPath)) {
                    return "send " + action.second + ": folder " + ParentText(action.second) +
                           " does not exist on the target";
                }
                // A file cannot be renamed over a folder, so this is refused before anything is
                // copied or journalled.
                if (IsFolder(to.hostPath)) {
                    return "send " + action.second + ": a folder of that name exists";
                }
                if (!Send(action.first, to.hostPath, problem))
                    return "send " + action.second + ": " + problem;
                return std::string();
            case ActionKind::Rename:
                if (!MapInside(root_, action, action.first, false, from, run_.error) ||
                    !MapInside(root_, action, action.second, false, to, run_.error))
                    return run_.error.message;
                // A missing source is no error, but it is tested before the destination: on a
                // first install the line is skipped even when the destination folder is missing.
                if (!Exists(from.hostPath)) {
                    outcome.status = StepStatus::Skipped;
                    outcome.note = "no " + action.first + " yet, as on a first install";
                    return std::string();
                }
                if (!ParentIsFolder(to.hostPath)) {
                    return "rename " + action.first + ": folder " + ParentText(action.second) +
                           " does not exist on the target";
                }
                // A file must not take the place of a folder. Folder to folder goes on to
                // rename(), which on POSIX accepts an empty folder as the destination and fails
                // for a filled one.
                if (IsFolder(to.hostPath) && !IsFolder(from.hostPath)) {
                    return "rename " + action.first + ": a folder named " + action.second +
                           " exists";
                }
                if (!Rename(from.hostPath, to.hostPath, problem))
                    return "rename " + action.first + " to " + action.second + ": " + problem;
                return std::string();
            case ActionKind::Delete:
                if (!MapInside(root_, action, action.first, false, to, run_.error))
                    return run_.error.message;
                return Delete(action, to.hostPath, outcome);
            case ActionKind::MakeDir:
                if (!MapInside(root_, action, action.first, true, to, run_.error))
                    return run_.error.message;
                // A folder that is there already counts as done and not as Skipped, and it is not
                // journalled, so an undo has no reason to remove a folder the run did not make.
                if (to.isRoot || IsFolder(to.hostPath)) return std::string();
                if (Exists(to.hostPath))
                    return "mkdir " + action.first + ": a file of that name exists";
                if (!ParentIsFolder(to.hostPath)) {
                    return "mkdir " + action.first + ": folder " + ParentText(action.first) +
                           " does not exist on the target";
                }
                // Recorded before it is made: should the run stop in between, the journal names a
                // folder that is not there, which is better than a new folder the journal knows
                // nothing of.
                if (journal_.Active() && !journal_.RecordMadeFolder(to.hostPath, problem))
                    return "mkdir " + action.first + ": " + problem;
                if (::mkdir(to.hostPath.c_str(), 0755) != 0)
                    return "mkdir " + action.first + ": " + IoFailure("mkdir", to.hostPath, errno);
                // The new name is an entry of the parent folder, so it is the parent that has to
                // be synced.
                if (!SyncFolder(to.hostPath.parent_path(), problem))
                    return "mkdir " + action.first + ": " + problem;
                return std::string();
            case ActionKind::RemoveDir: {
                if (!MapInside(root_, action, action.first, false, to, run_.error))
                    return run_.error.message;
                std::error_code ec;
                if (!Exists(to.hostPath)) {
                    outcome.status = StepStatus::Skipped;
                    outcome.note = "folder " + action.first + " does not exist";
                    return std::string();
                }
                // A link to a folder is refused here, since rmdir() does not remove links.
                if (!fs::is_directory(fs::symlink_status(to.hostPath, ec)))
                    return "rmdir " + action.first + ": it is not a folder";
                // Other components may still keep files there; the folder then stays.
                if (!fs::is_empty(to.hostPath, ec)) {
                    outcome.status = StepStatus::Skipped;
                    outcome.note = "folder " + action.first + " is not empty";
                    return std::string();
                }
                // Comes after the tests for existence and emptiness, so skipped folders leave no
                // entry in the journal, and before the removal, as with mkdir.
                if (journal_.Active() && !journal_.RecordRemovedFolder(to.hostPath, problem))
                    return "rmdir " + action.first + ": " + problem;
                if (::rmdir(to.hostPath.c_str()) != 0)
                    return "rmdir " + action.first + ": " + IoFailure("rmdir", to.hostPath, errno);
                if (!SyncFolder(to.hostPath.parent_path(), problem))
                    return "rmdir " + action.first + ": " + problem;
                return std::string();
            }
        }
        return std::string();
    }

private:
    // Writes the source beside the destination, flushes it and renames it into place.
    bool Send(const std::string& source, const fs::path& destination, std::string& problem) {
        // Lying in the same folder, the temporary file is on the same file system as its
        // destination, which the later rename needs. "lib/a.so" is written as
        // "lib/.a.so.rtplan-part", a name NamesToolFile keeps script lines away from.
        fs::path temporary =
            destination.parent_path() / ("." + destination.filename().string() + ".rtplan-part");
        struct stat old {};
        bool replaces = ::lstat(destination.c_str(), &old) == 0;
        // A regular file that is replaced hands its permission bits on to the new one, so a
        // program stays executable. A new file, or one taking the place of a link, gets 0644.
        mode_t mode = replaces && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0644;
        // The journal learns of the temporary file before it is created, so a run cut short during
        // the copy leaves a file the journal knows.
        if (journal_.Active() && !journal_.RecordTemporary(temporary, problem)) return false;
        int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            problem = IoFailure("open", source, errno);
            return false;
        }
        // O_TRUNC reuses a file left over from an earlier run, and O_NOFOLLOW makes the open fail
        // if the name is a link, so that nothing is written through it elsewhere.
        int out =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
        if (out < 0) {
            problem = IoFailure("create", temporary, errno);
            ::close(in);
            return false;
        }
        // open() takes the umask off the mode and ignores the mode for a file that exists. With
        // umask 022 a wanted 0664 would come out as 0644; fchmod sets it in full.
        bool ok = ::fchmod(out, mode) == 0;
        if (!ok) problem = IoFailure("chmod", temporary, errno);
        ok = ok && CopyDescriptor(in, source, out, destination, problem);
        ::close(in);
        // Closing can report a write error that came late, so its result counts. The call stands
        // before the ok test so that the descriptor is closed in either case, and an earlier
        // problem text is not overwritten.
        if (::close(out) != 0 && ok) {
            problem = IoFailure("close", destination, errno);
            ok = false;
        }
        // Waits until the copy is complete, so a failed copy leaves the old file where it was. It
        // has to come before the rename, which would destroy the old content before the journal
        // could keep it.
        if (ok && replaces) {
            ok = journal_.Active() ? journal_.SaveAside(destination, problem) : true;
        } else if (ok && journal_.Active()) {
            ok = journal_.RecordAdded(destination, problem);
        }
        if (ok && ::rename(temporary.c_str(), destination.c_str()) != 0) {
            problem = IoFailure("rename into place", destination, errno);
            ok = false;
        }
        // Removes the temporary file alone; entries the journal has taken stay there for an undo.
        if (!ok) {
            ::unlink(temporary.c_str());
            return false;
        }
        // A false result from here means the new file is already in place but its folder could not
        // be synced.
        return SyncFolder(destination.parent_path(), problem);
    }

    bool Rename(const fs::path& from, const fs::path& to, std::string& problem) {
        if (journal_.Active()) {
            // rename() replaces an existing file without a word, so that file is saved first and
            // the move recorded second. Without a journal the old file is lost.
            if (Exists(to) && !IsFolder(to) && !journal_.SaveAside(to, problem)) return false;
            if (!journal_.RecordMoved(from, to, problem)) return false;
        }
        if (::rename(from.c_str(), to.c_str()) != 0) {
            problem = IoFailure("rename", from, errno);
            return false;
        }
        // The move changes entries in two folders, so both are synced; when source and destination
        // share a folder, one sync covers both.
        return SyncFolder(to.parent_path(), problem) &&
               (from.parent_path() == to.parent_path() || SyncFolder(from.parent_path(), problem));
    }

    std::string Delete(const ScriptAction& action, const fs::path& path, StepOutcome& outcome) {
        if (!Exists(path)) {
            outcome.status = StepStatus::Skipped;
            outcome.note = "target file " + action.first + " does not exist";
            return std::string();
        }
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(path, ec)))
            return "del " + action.first + ": it is a folder";
        std::string problem;
        // Deleting the backup of the configuration completes the change: the journal
        // records the commit, and the undo folder goes with the backup.
        if (journal_.Active() && path == backup_) {
            // A backup that vanished since the test above is fine, because its absence is what was
            // wanted. It is unlinked and not saved aside, as there is nothing to go back to after
            // the commit.
            if (::unlink(path.c_str()) != 0 && errno != ENOENT)
                return "del " + action.first + ": " + IoFailure("delete", path, errno);
            if (!journal_.Commit(problem)) return "del " + action.first + ": " + problem;
            // Tells the caller that the change counts as complete even if a later line fails. From
            // here on the journal is no longer active, so later lines change the target without a
            // way back.
            run_.committed = true;
            return std::string();
        }
        if (journal_.Active()) {
            // There is no unlink in this branch: SaveAside is relied on to take the file away from
            // its path while keeping its content for an undo.
            if (!journal_.SaveAside(path, problem)) return "del " + action.first + ": " + problem;
            return std::string();
        }
        if (::unlink(path.c_str()) != 0)
            return "del " + action.first + ": " + IoFailure("delete", path, errno);
        if (!SyncFolder(path.parent_path(), problem)) return "del " + action.first + ": " + problem;
        return std::string();
    }

    const TargetRoot& root_;
    ScriptRun& run_;
    UndoJournal& journal_;
    fs::path backup_;
};

}  // namespace

ScriptRun RunActionScript(const std::vector<ScriptAction>& actions, const TargetRoot& root,
                          const RunOptions& options, const StepListener& listener) {
    ScriptRun run;
    // A refused script returns with started unset and the error naming the line, which tells it
    // from a run that began and then stopped.
    if (!CheckActionScript(actions, root, options, run.error)) return run;
    run.started = true;
    UndoJournal journal;
    std::string problem;
    if (options.undo && !journal.Begin(root, options.scriptText, options.planText, problem)) {
        run.error = ScriptError{0, problem};
        // Nothing was carried out, so all actions but the comments are listed. notDone and the
        // steps hold pointers into actions, so the caller must keep that vector alive and
        // unchanged as long as the result is used.
        for (const ScriptAction& action : actions) {
            if (action.kind != ActionKind::Comment) run.notDone.push_back(&action);
        }
        return run;
    }
    Runner runner(root, run, journal);
    // The ldel lines wait until everything else is done.
    std::vector<const ScriptAction*> hostDeletes;
    std::size_t index = 0;
    for (; index < actions.size(); ++index) {
        const ScriptAction& action = actions[index];
        if (action.kind == ActionKind::HostDelete) {
            // Merely collected at this point: the host files may be the sources of send lines, and
            // a run that stops must not have deleted them.
            hostDeletes.push_back(&action);
            continue;
        }
        StepOutcome outcome;
        outcome.action = &action;
        std::string message = runner.Act(action, outcome);
        if (!message.empty()) {
            run.error = ScriptError{action.line, std::move(message)};
            // Leaves index on the failed action, and the test after the loop tells a stopped run
            // from a finished one by that. The failed action is not added to the steps.
            break;
        }
        run.steps.push_back(outcome);
        if (listener) listener(run.steps.back());
    }
    if (index < actions.size()) {
        for (const ScriptAction* hostDelete : hostDeletes) run.notDone.push_back(hostDelete);
        for (std::size_t i = index; i < actions.size(); ++i) {
            if (actions[i].kind != ActionKind::Comment) run.notDone.push_back(&actions[i]);
        }
        std::sort(run.notDone.begin(), run.notDone.end(),
                  [](const ScriptAction* a, const ScriptAction* b) { return a->line < b->line; });
        // A run that stopped before it changed anything leaves no journal behind.
        if (journal.Active() && journal.Steps() == 0) journal.Discard();
        // Read after the discard above, so a run that stopped before its first recorded step is
        // not reported as unfinished.
        run.unfinished = journal.Active();
        return run;
    }
    // Serves scripts that do not delete the configuration backup; where one did, Runner::Delete
    // has committed and the journal is no longer active. A failed commit returns before the host
    // files are touched.
    if (journal.Active() && !journal.Commit(problem)) {
        run.error = ScriptError{0, problem};
        run.unfinished = true;
        return run;
    }
    // The target is complete by now, so a failure in this loop leaves ok unset without marking the
    // run unfinished. These steps come last in run.steps, wherever the ldel lines stand in the
    // script.
    for (const ScriptAction* action : hostDeletes) {
        StepOutcome outcome;
        outcome.action = action;
        std::string message =
            DeleteOneFile(fs::path(action->first), "ldel", action->first, "host file", outcome);
        if (!message.empty()) {
            run.error = ScriptError{action->line, std::move(message)};
            return run;
        }
        run.steps.push_back(outcome);
        if (listener) listener(run.steps.back());
    }
    // Set in this one place, so each early return above reports a run that did not fully succeed.
    run.ok = true;
    return run;
}

}  // namespace rtplan::tool
