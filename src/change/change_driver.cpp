// The change driver: carries out removals and installs on a configuration and
// writes the target output for them; and the removal of everything installed.
#include "change/change_driver.h"

#include <algorithm>
#include <utility>

#include "change/target_output.h"
#include "formats/ini_entry.h"
#include "model/software_stack.h"
#include "resolve/install_planning.h"
#include "resolve/removal_check.h"
#include "resolve/request_validation.h"
#include "target/configuration.h"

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

}  // namespace

ResultCode ChangeConfiguration(const catalogue::Catalogue& catalogue,
                               target::Configuration& configuration,
                               const model::ComponentList& uninstallList,
                               const model::PackageList& installList,
                               model::ConflictSet& uninstallConflicts,
                               model::ConflictSet& installConflicts, std::string* scriptPath,
                               std::unique_ptr<model::SoftwareStack> stack) {
    configuration.SetCurrentStack(std::move(stack));

    if (installList.empty()) {
        ResultCode r = resolve::UninstallComponents(catalogue, configuration, uninstallList,
                                                    uninstallConflicts);
        if (r != ResultCode::Success) return r;
        return Output(configuration, scriptPath);
    }
    if (uninstallList.empty()) {
        ResultCode r =
            resolve::InstallPackages(catalogue, configuration, installList, installConflicts);
        if (r != ResultCode::Success) return r;
        return Output(configuration, scriptPath);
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
    return Output(configuration, scriptPath);
}

ResultCode UninstallEverything(target::Configuration& configuration, std::string* scriptPath) {
    // Every delete goes to the front, so they end up in reverse table order.
    for (const auto& record : configuration.Files()) configuration.AddDelete(record->targetPath);
    for (const auto& component : configuration.Installed()) {
        configuration.RemoveIni(component->mergedIni);
    }
    configuration.ClearInstalled();
    configuration.SetSections({});
    return Output(configuration, scriptPath);
}

}  // namespace rtplan::change
