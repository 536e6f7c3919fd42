// SPDX-License-Identifier: Apache-2.0
// Writes, reads and replays the undo journal of a target folder.
#include "undo_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "file_io.h"
#include "target_folder.h"

namespace rtplan::tool {

namespace fs = std::filesystem;

namespace {

// Begin writes this as the first journal line and ReadJournal refuses a file that starts with any
// other complete line, so the two stay in step through this one constant.
constexpr const char* kJournalHeader = "rtplan undo journal 1";
constexpr const char* kSavedFolderName = "files";

// Host paths are free text in the journal's header lines; line breaks and TABs would split
// them.
std::string OneLine(std::string text) {
    for (char& c : text) {
        // One character replaces one character, so "a<TAB>b" is stored as "a?b" and a header line
        // keeps exactly two fields.
        if (c == '\t' || c == '\n' || c == '\r') c = '?';
    }
    return text;
}

// Splits at TABs and keeps empty fields. The result has at least one element even for an empty
// line, so callers may read element 0 unchecked. "saved<TAB>1<TAB>a/b" gives three fields,
// "commit" gives one. The views point into line, which must outlive them.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// Looks at the path itself and does not follow a symbolic link, so a dangling link still counts as
// there. A lookup that fails counts as not there.
bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// A path of the journal below root; nothing of a damaged journal may lead out of it.
std::optional<fs::path> Below(const fs::path& root, std::string_view relative) {
    std::vector<std::string> components;
    std::string problem;
    // An empty component list is refused as well, because it would name root itself and a replayed
    // step must never act on that.
    if (!SplitTargetPath(relative, components, problem) || components.empty()) return std::nullopt;
    fs::path path = root;
    for (const std::string& component : components) path /= component;
    return path;
}

std::string Shown(std::string_view relative) { return "/" + std::string(relative); }

// The parsed journal: header fields go into change, and the remaining lines stay unparsed in
// entries, oldest first, for RecoverTarget to walk from the end.
struct JournalText {
    UnfinishedChange change;
    std::vector<std::string> entries;
};

bool ReadJournal(const fs::path& file, JournalText& journal, std::string& problem) {
    std::string text;
    if (!ReadFileText(file, text, problem)) return false;
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line cut short by a crash was never followed by its step.
        if (end == std::string::npos) break;
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (first) {
            // A different first line may mean a different line format, and replaying that could
            // move or delete the wrong files, so reading stops here.
            if (line != kJournalHeader) {
                problem = "the undo journal " + file.string() + " is not one this tool writes";
                return false;
            }
            first = false;
            continue;
        }
        std::vector<std::string_view> fields = Fields(line);
        // The fields are views into the local line, hence the copies into strings. A header line
        // with the wrong number of fields falls through to entries, where the replay reports it.
        if (fields[0] == "script" && fields.size() == 2) {
            journal.change.script = std::string(fields[1]);
        } else if (fields[0] == "plan" && fields.size() == 2) {
            journal.change.plan = std::string(fields[1]);
        } else if (fields[0] == "started" && fields.size() == 2) {
            journal.change.started = std::string(fields[1]);
        } else {
            journal.entries.push_back(line);
        }
    }
    journal.change.journal = true;
    return true;
}

}  // namespace

std::optional<UnfinishedChange> FindUnfinishedChange(const TargetRoot& root) {
    UnfinishedChange change;
    fs::path journal = root.Folder() / kUndoFolderName / kJournalFileName;
    // The folder alone is enough to count as unfinished: a run can stop after making it and before
    // the journal exists. If the journal can't be read, the script, plan and start time stay empty
    // but the change is still reported.
    if (Exists(root.Folder() / kUndoFolderName)) {
        JournalText text;
        std::string problem;
        if (ReadJournal(journal, text, problem)) change = text.change;
        change.journal = true;
    }
    change.configOld = FindTargetFile(root, kConfigurationBackupTargetPath).has_value();
    if (!change.journal && !change.configOld) return std::nullopt;
    return change;
}

std::string UnfinishedChangeText(const UnfinishedChange& change, const TargetRoot& root) {
    std::string text = "target folder " + root.Folder().string() + " holds an unfinished change";
    if (change.journal) {
        text += " (undo journal " + (root.Folder() / kUndoFolderName / kJournalFileName).string();
        // Script and start time are left out when empty, which is the case when the journal could
        // not be read.
        if (!change.script.empty()) text += ", run of " + change.script;
        if (!change.started.empty()) text += " started " + change.started;
        text += ")";
    } else {
        text += std::string(" (") + kConfigurationBackupTargetPath +
                " is there: the last complete configuration)";
    }
    return text + "; put it back with: rtplan recover " + root.Folder().string();
}

// Only closes the descriptor. The undo folder stays on disk, so a run that ends without Commit or
// Discard can still be recovered.
UndoJournal::~UndoJournal() {
    if (fd_ >= 0) ::close(fd_);
}

std::string UndoJournal::Relative(const fs::path& hostPath) const {
    // Works on the text of the paths without touching the disk, so it also serves for paths that
    // do not exist yet. With root /t, /t/a/b becomes a/b.
    return hostPath.lexically_relative(root_).generic_string();
}

bool UndoJournal::Begin(const TargetRoot& root, const std::string& script, const std::string& plan,
                        std::string& problem) {
    root_ = root.Folder();
    folder_ = root_ / kUndoFolderName;
    // mkdir fails when the folder exists, which keeps a new run from overwriting the journal of an
    // unfinished one. This return leaves the existing folder untouched.
    if (::mkdir(folder_.c_str(), 0755) != 0) {
        problem = IoFailure("make undo folder", folder_, errno);
        return false;
    }
    fs::path saved = folder_ / kSavedFolderName;
    fs::path journal = folder_ / kJournalFileName;
    int fd = -1;
    if (::mkdir(saved.c_str(), 0755) != 0) {
        problem = IoFailure("make undo folder", saved, errno);
    } else if ((fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC,
                            0644)) < 0) {
        problem = IoFailure("create", journal, errno);
    }
    // fd is still -1 if either the saved folder or the journal could not be made. The undo folder
    // was made by this call, so removing it loses no earlier journal.
    if (fd < 0) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        return false;
    }
    fd_ = fd;
    std::string header = std::string(kJournalHeader) + "\nscript\t" + OneLine(script) + "\nplan\t" +
                         OneLine(plan) + "\nstarted\t" + UtcTimestamp();
    // The header goes out as one Append. Flushing the journal does not cover the directory entries
    // that lead to it, so the undo folder and then the target folder are synced too, before any
    // step may be taken.
    if (!Append(header, problem) || !SyncFolder(folder_, problem) || !SyncFolder(root_, problem)) {
        Discard();
        return false;
    }
    // Append counted the header as a step; counting starts afresh for the run's own steps.
    steps_ = 0;
    return true;
}

// Returns true only once the whole line is flushed, which is what lets callers take the step
// afterwards. The final newline marks the line as complete for ReadJournal.
bool UndoJournal::Append(const std::string& line, std::string& problem) {
    std::string text = line + "\n";
    fs::path journal = folder_ / kJournalFileName;
    // write may take only part of the text or be interrupted by a signal, so the loop carries on
    // from the first byte not yet written.
    for (std::size_t done = 0; done < text.size();) {
        ssize_t put = ::write(fd_, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            problem = IoFailure("write", journal, errno);
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    if (::fdatasync(fd_) != 0) {
        problem = IoFailure("fsync", journal, errno);
        return false;
    }
    ++steps_;
    return true;
}

bool UndoJournal::RecordMadeFolder(const fs::path& hostPath, std::string& problem) {
    return Append("madedir\t" + Relative(hostPath), problem);
}

bool UndoJournal::RecordRemovedFolder(const fs::path& hostPath, std::string& problem) {
    return Append("removeddir\t" + Relative(hostPath), problem);
}

bool UndoJournal::RecordTemporary(const fs::path& hostPath, std::string& problem) {
    return Append("temp\t" + Relative(hostPath), problem);
}

bool UndoJournal::RecordAdded(const fs::path& hostPath, std::string& problem) {
    return Append("added\t" + Relative(hostPath), problem);
}

bool UndoJournal::RecordMoved(const fs::path& from, const fs::path& to, std::string& problem) {
    // The old place comes first and the new one second; the replay relies on this order to rename
    // back.
    return Append("moved\t" + Relative(from) + "\t" + Relative(to), problem);
}

bool UndoJournal::SaveAside(const fs::path& hostPath, std::string& problem) {
    // Saved files get running numbers as names, so files of the same name from different folders
    // do not collide. The first is files/1.
    std::string number = std::to_string(++saved_);
    // Recorded before the rename: a crash in between leaves a line without a saved file, which the
    // replay skips. The other order could leave a saved file whose origin nobody knows.
    if (!Append("saved\t" + number + "\t" + Relative(hostPath), problem)) return false;
    fs::path saved = folder_ / kSavedFolderName / number;
    if (::rename(hostPath.c_str(), saved.c_str()) != 0) {
        problem = IoFailure("move into the undo folder", hostPath, errno);
        return false;
    }
    // The rename changed two directories, so both are synced.
    return SyncFolder(saved.parent_path(), problem) && SyncFolder(hostPath.parent_path(), problem);
}

bool UndoJournal::Commit(std::string& problem) {
    // Written before anything is removed: while the journal ends with this line, RecoverTarget
    // undoes no step and only cleans up. If it can't be written, the undo folder stays.
    if (!Append("commit", problem)) return false;
    ::close(fd_);
    // Keeps the destructor from closing the descriptor again and makes Active return false.
    fd_ = -1;
    std::error_code ec;
    fs::remove_all(folder_, ec);
    if (ec) {
        problem = IoFailure("remove undo folder", folder_, ec.value());
        return false;
    }
    return SyncFolder(root_, problem);
}

void UndoJournal::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    std::error_code ec;
    fs::remove_all(folder_, ec);
    // Errors go to a separate string, so Begin's caller still sees the problem that led here.
    std::string ignored;
    SyncFolder(root_, ignored);
}

Recovery RecoverTarget(const TargetRoot& root) {
    Recovery recovery;
    const fs::path& base = root.Folder();
    std::optional<UnfinishedChange> found = FindUnfinishedChange(root);
    if (!found) {
        recovery.ok = true;
        recovery.nothingToDo = true;
        return recovery;
    }
    recovery.change = *found;
    fs::path undo = base / kUndoFolderName;
    JournalText journal;
    // An undo folder without a journal file has no recorded steps, so the replay loop has nothing
    // to do and recovery goes on to the backup and the clean-up.
    if (found->journal && Exists(undo / kJournalFileName) &&
        !ReadJournal(undo / kJournalFileName, journal, recovery.problem)) {
        return recovery;
    }
    // Keeps the first problem only. The replay goes on after a failure to put back as much as it
    // can.
    auto fail = [&](std::string problem) {
        if (recovery.problem.empty()) recovery.problem = std::move(problem);
    };
    bool committed = !journal.entries.empty() && journal.entries.back() == "commit";
    recovery.wasComplete = committed;
    // Newest step first. If a file was saved aside and a new one then added in its place, the new
    // one is deleted before the old one returns. Each branch checks the disk first, as a step may
    // have been recorded but not taken, or undone by an earlier recovery.
    for (auto it = journal.entries.rbegin(); !committed && it != journal.entries.rend(); ++it) {
        std::vector<std::string_view> f = Fields(*it);
        std::string_view kind = f[0];
        std::string_view first = f.size() > 1 ? f[1] : std::string_view();
        std::optional<fs::path> path = Below(base, first);
        if (!path) {
            fail("the undo journal has a line that is not understood: " + *it);
            continue;
        }
        std::error_code ec;
        if (kind == "madedir") {
            // Only an empty folder is removed; one that still holds something is left without
            // counting as a failure.
            if (fs::is_directory(fs::symlink_status(*path, ec)) && fs::is_empty(*path, ec)) {
                if (::rmdir(path->c_str()) != 0) {
                    fail(IoFailure("remove folder", *path, errno));
                } else {
                    recovery.steps.push_back("removed folder " + Shown(first));
                }
            }
        } else if (kind == "removeddir") {
            if (!Exists(*path)) {
                if (::mkdir(path->c_str(), 0755) != 0) {
                    fail(IoFailure("make folder", *path, errno));
                } else {
                    recovery.steps.push_back("made folder " + Shown(first) + " again");
                }
            }
        } else if (kind == "temp" || kind == "added") {
            // A temporary file already renamed into place is no longer found here, and that is no
            // failure.
            if (Exists(*path) && !fs::is_directory(fs::symlink_status(*path, ec))) {
                if (::unlink(path->c_str()) != 0) {
                    fail(IoFailure("remove", *path, errno));
                } else if (kind == "added") {
                    recovery.steps.push_back("removed " + Shown(first) + " (sent by the run)");
                }
            }
        } else if (kind == "saved" && f.size() == 3) {
            fs::path saved = undo / kSavedFolderName / std::string(first);
            std::optional<fs::path> original = Below(base, f[2]);
            // first is the number SaveAside gave; a slash in it would lead to something other than
            // a direct entry of the saved folder.
            if (!original || first.find('/') != std::string_view::npos) {
                fail("the undo journal has a line that is not understood: " + *it);
            } else if (Exists(saved)) {
                if (::rename(saved.c_str(), original->c_str()) != 0) {
                    fail(IoFailure("restore", *original, errno));
                } else {
                    recovery.steps.push_back("restored " + Shown(f[2]));
                }
            }
        } else if (kind == "moved" && f.size() == 3) {
            std::optional<fs::path> to = Below(base, f[2]);
            if (!to) {
                // For "moved a b", b there and a gone means the rename happened. If a is still
                // there, nothing is renamed, so a is not overwritten.
                fail("the undo journal has a line that is not understood: " + *it);
            } else if (Exists(*to) && !Exists(*path)) {
                if (::rename(to->c_str(), path->c_str()) != 0) {
                    fail(IoFailure("rename back", *to, errno));
                } else {
                    recovery.steps.push_back("renamed " + Shown(f[2]) + " back to " + Shown(first));
                }
            }
        } else {
            fail("the undo journal has a line that is not understood: " + *it);
        }
    }
    // After any failure the backup and the undo folder stay as they are, so a later recovery can
    // replay the same journal.
    if (!recovery.problem.empty()) return recovery;

    // Without a journal (or after a complete run) the backup is still the last complete
    // configuration; the file beside it may be the half-sent new one.
    if (std::optional<FoundTargetFile> backup =
            FindTargetFile(root, kConfigurationBackupTargetPath)) {
        fs::path configuration = backup->hostPath.parent_path() / "config.cdf";
        // After a complete run the new configuration is valid and the backup is surplus; otherwise
        // the backup replaces config.cdf in a single rename.
        if (committed) {
            if (::unlink(backup->hostPath.c_str()) != 0) {
                recovery.problem = IoFailure("remove", backup->hostPath, errno);
                return recovery;
            }
            recovery.steps.push_back("removed " + backup->targetPath + " (the run was complete)");
        } else if (::rename(backup->hostPath.c_str(), configuration.c_str()) != 0) {
            recovery.problem = IoFailure("rename back", backup->hostPath, errno);
            return recovery;
        } else {
            recovery.steps.push_back("put " + backup->targetPath + " back as config.cdf");
        }
    }
    std::error_code ec;
    // Removed last, since the journal is needed for a retry until everything is back. A folder
    // that does not exist is no error here, which covers recovery from the backup alone.
    fs::remove_all(undo, ec);
    if (ec) {
        recovery.problem = IoFailure("remove undo folder", undo, ec.value());
        return recovery;
    }
    if (!SyncFolder(base, recovery.problem)) return recovery;
    recovery.ok = true;
    return recovery;
}

}  // namespace rtplan::tool
