// SPDX-License-Identifier: Apache-2.0
// Bodies of the validation exports: install, uninstall and change requests checked
// without changing the configuration.
#include <algorithm>
#include <cstdint>

#include "catalogue/catalogue.h"
#include "interface/buffer_conventions.h"
#include "interface/operations.h"
#include "interface/result_codes.h"
#include "model/conflict_set.h"
#include "resolve/request_validation.h"
#include "target/configuration.h"

namespace rtplan::interface {

namespace {

// The problems text goes into the buffer as the caller passed it; a list that
// does not fit is cut at the last whole line and not reported.
void WriteProblems(const model::ConflictSet& conflicts, char* problems, int32_t problemsSize) {
    if (problems == nullptr || problemsSize <= 0) return;
    (void)WritePairList(conflicts, problems, problemsSize);
}

}  // namespace

int32_t ValidateInstallExport(target::Configuration* configuration, const PackageList& packages,
                              char* problems, int32_t problemsSize) {
    model::ConflictSet uninstallConflicts;
    model::ConflictSet installConflicts;
    model::ResultCode result =
        resolve::ValidateRequest(catalogue::TheCatalogue(), *configuration, ComponentList{},
                                 packages, uninstallConflicts, installConflicts);
    WriteProblems(installConflicts, problems, problemsSize);
    return ToInt(result);
}

int32_t ValidateUnInstallExport(target::Configuration* configuration,
                                const ComponentList& components, RtComponent** blockers,
                                int32_t blockerCount) {
    model::ConflictSet uninstallConflicts;
    model::ConflictSet installConflicts;
    model::ResultCode result =
        resolve::ValidateRequest(catalogue::TheCatalogue(), *configuration, components,
                                 PackageList{}, uninstallConflicts, installConflicts);
    if (blockers != nullptr && blockerCount > 0) {
        // Each blocked request is reported once per blocking dependent, as the
        // requested component itself.
        HandleArrayWriter<RtComponent> writer(blockers, blockerCount);
        for (const model::ConflictEntry& entry : uninstallConflicts) {
            const model::Component* requested = configuration->FindInstalled(entry.identity.name);
            if (requested == nullptr) continue;
            if (!writer.Store(ToHandle(requested))) break;
        }
    }
    return ToInt(result);
}

int32_t ValidateChangeExport(target::Configuration* configuration, const ComponentList& uninstall,
                             const PackageList& install, int32_t installCount,
                             RtComponent** blockers, int32_t blockerCount, char* problems,
                             int32_t problemsSize) {
    model::ConflictSet uninstallConflicts;
    model::ConflictSet installConflicts;
    model::ResultCode result =
        resolve::ValidateRequest(catalogue::TheCatalogue(), *configuration, uninstall, install,
                                 uninstallConflicts, installConflicts);
    if (blockers != nullptr && blockerCount > 0) {
        // The blocked components go after the slots the caller's install count
        // names; each one stored is also listed in the problems text. Once the
        // array is full nothing more is stored or listed, as for the change
        // export itself.
        int32_t next = std::max<int32_t>(installCount, 0);
        for (const model::ConflictEntry& entry : uninstallConflicts) {
            if (next >= blockerCount) break;
            const model::Component* requested = configuration->FindInstalled(entry.identity.name);
            if (requested == nullptr) continue;
            installConflicts.Insert(requested, entry.identity);
            blockers[next++] = ToHandle(requested);
        }
    }
    WriteProblems(installConflicts, problems, problemsSize);
    return ToInt(result);
}

}  // namespace rtplan::interface
