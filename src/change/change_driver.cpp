// SPDX-License-Identifier: Apache-2.0
// The change driver: carries out removals and installs on a configuration and
// writes the target output for them; and the removal of everything installed.
#include "change/change_driver.h"

#include <algorithm>
#include <utility>

#include "change/target_output.h"
#include "formats/cdf_writer.h"
#include "formats/ini_entry.h"
#include "model/software_stack.h"
#include "resolve/install_planning.h"
#include "resolve/removal_check.h"
#include "resolve/request_validation.h"
#include "target/configuration.h"
#include "target/working_copy.h"

namespace rtplan::change {

namespace {

using model::ResultCode;

ResultCode Output(target::Configuration& configuration, std::string* scriptPath) {
    if (scriptPath == nullptr) return ResultCode::Success;
    return WriteTargetOutput(configuration, *scriptPath);
}

// Drops from list the components that are no longer installed. Only pointers
// are compared, nothing is dereferenced: a planning step may have destroyed a
// listed component (a Hidden one cascades away when its last dependent is
// replaced or removed), and handing such a pointer on would read freed memory.
void KeepInstalled(const target::Configuration& configuration, model::ComponentList& list) {
    auto gone = [&configuration](const model::Component* component) {
        return std::none_of(
            configuration.Installed().begin(), configuration.Installed().end(),
            [component](const auto& installed) { return installed.get() == component; });
    };
    list.erase(std::remove_if(list.begin(), list.end(), gone), list.end());
}

// The planning of a change (the steps of ChangeConfiguration before the output).
ResultCode PlanChange(const catalogue::Catalogue& catalogue, target::Configuration& configuration,
                      const model::ComponentList& uninstallList,
                      const model::PackageList& installList, model::ConflictSet& uninstallConflicts,
                      model::ConflictSet& installConflicts) {
    if (installList.empty()) {
        return resolve::UninstallComponents(catalogue, configuration, uninstallList,
                                            uninstallConflicts);
    }
    if (uninstallList.empty()) {
        return resolve::InstallPackages(catalogue, configuration, installList, installConflicts);
    }

    ResultCode r = resolve::ValidateRequest(catalogue, configuration, uninstallList, installList,
                                            uninstallConflicts, installConflicts);
    if (r != ResultCode::Success) return r;

    model::ComponentList removable;
    model::ComponentList blocked;
    resolve::SplitRemovable(configuration, uninstallList, removable, blocked);
    // The results of these three steps are not examined: validation has
    // accepted the change as a whole.
    (void)resolve::UninstallComponents(catalogue, configuration, removable, uninstallConflicts);
    // The blocked components are checked before the install too: an address
    // freed by the removal above could be taken by a component the install creates.
    KeepInstalled(configuration, blocked);
    (void)resolve::InstallPackages(catalogue, configuration, installList, installConflicts);
    // The install creates all its components before it destroys the replaced
    // ones, so a blocked component still listed in `installed` now is the same one.
    KeepInstalled(configuration, blocked);
    (void)resolve::UninstallComponents(catalogue, configuration, blocked, uninstallConflicts);
    return ResultCode::Success;
}

// Whether every installed component's merged INI data can be written into a
// configuration file that reads back as written.
bool IniTextsCarried(const target::Configuration& configuration) {
    for (const auto& component : configuration.Installed()) {
        for (const model::IniEntry& entry : component->mergedIni) {
            if (!formats::IniTextCarried(entry.content)) return false;
        }
    }
    return true;
}

}  // namespace

ResultCode ChangeConfiguration(const catalogue::Catalogue& catalogue,
                               target::Configuration& configuration,
                               const model::ComponentList& uninstallList,
                               const model::PackageList& installList,
                               model::ConflictSet& uninstallConflicts,
                               model::ConflictSet& installConflicts, std::string* scriptPath,
                               std::unique_ptr<model::SoftwareStack> stack) {
    // Planned and written on a copy; the configuration takes its state only at
    // the end, in steps that cannot fail. An exception (memory exhausted) on the
    // way leaves the configuration as it was and no output file behind.
    target::WorkingCopy working(configuration);
    target::Configuration& copy = working.Copy();
    copy.SetCurrentStack(std::move(stack));
    ResultCode r = PlanChange(catalogue, copy, working.CopiesOf(uninstallList), installList,
                              uninstallConflicts, installConflicts);
    working.NameOriginals(uninstallConflicts);
    working.NameOriginals(installConflicts);
    if (r == ResultCode::Success && !IniTextsCarried(copy)) {
        // No configuration file could carry the new software: refused before the
        // configuration changes, so that it stays writable.
        return ResultCode::FileIoError;
    }
    working.PrepareCommit();
    if (r == ResultCode::Success) r = Output(copy, scriptPath);
    working.Commit();
    return r;
}

ResultCode UninstallEverything(target::Configuration& configuration, std::string* scriptPath) {
    target::WorkingCopy working(configuration);
    target::Configuration& copy = working.Copy();
    // Every delete goes to the front, so they end up in reverse table order.
    for (const auto& record : copy.Files()) copy.AddDelete(record->targetPath);
    for (const auto& component : copy.Installed()) copy.RemoveIni(component->mergedIni);
    copy.ClearInstalled();
    copy.SetSections({});
    working.PrepareCommit();
    const ResultCode r = Output(copy, scriptPath);
    working.Commit();
    return r;
}

}  // namespace rtplan::change
