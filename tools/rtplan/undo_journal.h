// SPDX-License-Identifier: Apache-2.0
// The undo folder a script run keeps inside the target folder until the change is complete:
// every target file the run overwrites or deletes is moved there, and a journal records
// each step before it is taken, so that an interrupted run can be put back exactly.
#ifndef RTPLAN_TOOLS_RTPLAN_UNDO_JOURNAL_H
#define RTPLAN_TOOLS_RTPLAN_UNDO_JOURNAL_H

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "target_path.h"

namespace rtplan::tool {

// The undo folder inside a target folder, its journal and the folder of saved files.
inline constexpr const char* kUndoFolderName = ".rtplan-undo";
inline constexpr const char* kJournalFileName = "journal";

// The backup of the configuration file while a change is carried out.
inline constexpr const char* kConfigurationBackupTargetPath = "/vtx-rt/system/config.old";

// What an earlier change that did not finish left in a target folder.
struct UnfinishedChange {
    bool journal = false;    // the undo journal is there
    bool configOld = false;  // the configuration backup is there
    std::string script;      // from the journal: the script that was run
    std::string plan;        // ... its plan folder (empty for a script without one)
    std::string started;     // ... when the run started (UTC)
};

// The unfinished change of root, if any.
std::optional<UnfinishedChange> FindUnfinishedChange(const TargetRoot& root);

// Text for a person: what the unfinished change is and the command that undoes it.
std::string UnfinishedChangeText(const UnfinishedChange& change, const TargetRoot& root);

// The journal of one run. Every Record call appends a line and flushes it to disk before
// the caller takes the step it describes; a failed record means the step must not be taken.
class UndoJournal {
public:
    UndoJournal() = default;
    ~UndoJournal();
    UndoJournal(const UndoJournal&) = delete;
    UndoJournal& operator=(const UndoJournal&) = delete;

    // Makes the undo folder and the journal in root for a run of script (plan: its plan
    // folder or empty). Fails when an undo folder is there already.
    bool Begin(const TargetRoot& root, const std::string& script, const std::string& plan,
               std::string& problem);
    bool Active() const { return fd_ >= 0; }
    // The number of steps recorded so far.
    int Steps() const { return steps_; }

    bool RecordMadeFolder(const std::filesystem::path& hostPath, std::string& problem);
    bool RecordRemovedFolder(const std::filesystem::path& hostPath, std::string& problem);
    // A file written beside its destination, renamed into place afterwards.
    bool RecordTemporary(const std::filesystem::path& hostPath, std::string& problem);
    // A file that did not exist before the run.
    bool RecordAdded(const std::filesystem::path& hostPath, std::string& problem);
    bool RecordMoved(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::string& problem);
    // Moves the file at hostPath into the undo folder (recorded first).
    bool SaveAside(const std::filesystem::path& hostPath, std::string& problem);

    // The change is complete: records that, then removes the undo folder.
    bool Commit(std::string& problem);
    // Nothing was changed yet: removes the undo folder without a trace.
    void Discard();

private:
    bool Append(const std::string& line, std::string& problem);
    std::string Relative(const std::filesystem::path& hostPath) const;

    std::filesystem::path root_;
    std::filesystem::path folder_;
    int fd_ = -1;
    int steps_ = 0;
    int saved_ = 0;
};

// The outcome of putting a target folder back as it was before an unfinished run.
struct Recovery {
    bool ok = false;
    bool nothingToDo = false;
    // The run had been complete (its commit was recorded); only the clean-up was finished.
    bool wasComplete = false;
    std::vector<std::string> steps;  // what was done, in order
    std::string problem;             // when not ok
    UnfinishedChange change;
};

// Replays the journal of root backwards: files moved aside come back, files and folders
// the run added go, removed folders come back, and the configuration backup is put back
// as the configuration file. Without a journal, only the configuration backup is put back.
// The undo folder is removed when everything went back; otherwise it stays for a retry.
Recovery RecoverTarget(const TargetRoot& root);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_UNDO_JOURNAL_H
