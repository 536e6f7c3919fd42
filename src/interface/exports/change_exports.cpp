// SPDX-License-Identifier: Apache-2.0
// Bodies of the change exports: install, uninstall, change and uninstall-all with their
// target output, and the INI file listing.
#include <algorithm>
#include <string>

#include "catalogue/catalogue.h"
#include "change/change_driver.h"
#include "change/target_output.h"
#include "interface/buffer_conventions.h"
#include "interface/operations.h"
#include "interface/result_codes.h"
#include "model/conflict_set.h"
#include "model/result_code.h"
#include "target/configuration.h"

namespace rtplan::interface {

using model::ResultCode;

namespace {

// Success: the script's path goes to the caller as raw text (a path that does
// not fit turns the result into BufferOverflow; the change stays done).
int32_t ReturnScriptPath(ResultCode r, const std::string& path, char* script, int32_t scriptSize) {
    if (r != ResultCode::Success) return ToInt(r);
    return ToInt(WriteRawText(path, script, scriptSize));
}

// The problems of a refused change, as a pair list into the buffer as the
// caller passed it; a list that does not fit is cut at the last whole line.
void WriteProblems(ResultCode r, const model::ConflictSet& conflicts, char* problems,
                   int32_t problemsSize) {
    if (r == ResultCode::Success || r == ResultCode::InvalidArguments ||
        r == ResultCode::BufferOverflow)
        return;
    if (problems == nullptr || problemsSize <= 0) return;
    (void)WritePairList(conflicts, problems, problemsSize);
}

}  // namespace

int32_t InstallExport(target::Configuration* configuration, const PackageList& packages,
                      char* script, int32_t scriptSize, char* problems, int32_t problemsSize) {
    model::ConflictSet uninstallConflicts;
    model::ConflictSet installConflicts;
    std::string path;
    ResultCode r =
        change::ChangeConfiguration(catalogue::TheCatalogue(), *configuration, ComponentList{},
                                    packages, uninstallConflicts, installConflicts, &path, nullptr);
    WriteProblems(r, installConflicts, problems, problemsSize);
    return ReturnScriptPath(r, path, script, scriptSize);
}

int32_t UninstallExport(target::Configuration* configuration, const ComponentList& components,
                        char* script, int32_t scriptSize, RtComponent** blockers,
                        int32_t blockerCount) {
    model::ConflictSet uninstallConflicts;
    model::ConflictSet installConflicts;
    std::string path;
    ResultCode r = change::ChangeConfiguration(catalogue::TheCatalogue(), *configuration,
                                               components, PackageList{}, uninstallConflicts,
                                               installConflicts, &path, nullptr);
    if (r != ResultCode::Success && r != ResultCode::InvalidArguments && blockers != nullptr &&
        blockerCount > 0) {
        // The blocking component of each pair, in set order, as many as fit.
        HandleArrayWriter<RtComponent> writer(blockers, blockerCount);
        for (const model::ConflictEntry& entry : uninstallConflicts) {
            if (!writer.Store(ToHandle(entry.item))) break;
        }
    }
    return ReturnScriptPath(r, path, script, scriptSize);
}

int32_t ChangeExport(target::Configuration* configuration, const ComponentList& uninstall,
                     const PackageList& install, int32_t installCount, RtComponent** blockers,
                     int32_t blockerCount, char* problems, int32_t problemsSize, char* script,
                     int32_t scriptSize) {
    model::ConflictSet uninstallConflicts;
    model::ConflictSet installConflicts;
    std::string path;
    ResultCode r =
        change::ChangeConfiguration(catalogue::TheCatalogue(), *configuration, uninstall, install,
                                    uninstallConflicts, installConflicts, &path, nullptr);
    if (r != ResultCode::Success && r != ResultCode::InvalidArguments && blockers != nullptr &&
        blockerCount >= 1) {
        // The blockers go after the slots of the caller's install count (null
        // entries counted). Each one stored is also listed among the problems;
        // once the array is full, the remaining pairs are neither stored nor listed.
        int32_t next = std::max<int32_t>(installCount, 0);
        for (const model::ConflictEntry& entry : uninstallConflicts) {
            if (next >= blockerCount) break;
            blockers[next++] = ToHandle(entry.item);
            installConflicts.Insert(entry);
        }
    }
    WriteProblems(r, installConflicts, problems, problemsSize);
    return ReturnScriptPath(r, path, script, scriptSize);
}

int32_t UninstallAllExport(target::Configuration* configuration, char* script, int32_t scriptSize) {
    std::string path;
    ResultCode r = change::UninstallEverything(*configuration, &path);
    return ReturnScriptPath(r, path, script, scriptSize);
}

int32_t ListINIFilesExport(const ItemList& components, char* buffer, int32_t size) {
    // One name a line: a name is copied only when it fits with a byte to spare;
    // the names before one that does not fit stay and the call overflows.
    LineWriter writer(buffer, size);
    for (const std::string& name : change::IniFileNames(components)) {
        if (!writer.Append(name)) return ToInt(ResultCode::BufferOverflow);
    }
    return ToInt(ResultCode::Success);
}

}  // namespace rtplan::interface
