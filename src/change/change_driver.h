// SPDX-License-Identifier: Apache-2.0
// The change driver: carries out removals and installs on a configuration and
// writes the target output for them; and the removal of everything installed.
#ifndef RTPLAN_CHANGE_CHANGE_DRIVER_H
#define RTPLAN_CHANGE_CHANGE_DRIVER_H

#include <memory>
#include <string>

#include "model/component.h"
#include "model/conflict_set.h"
#include "model/package.h"
#include "model/result_code.h"

namespace rtplan::model {
class SoftwareStack;
}

namespace rtplan::catalogue {
class Catalogue;
}

namespace rtplan::target {
class Configuration;
}

namespace rtplan::change {

// Carries out a change on configuration and, when scriptPath is given, writes
// its target output (the script's host path goes into *scriptPath).
//  1. stack becomes the configuration's current stack (the previous one is
//     destroyed; null leaves it without one), whatever follows.
//  2. No installs: the removals (an empty list too), then the output.
//  3. No removals: the installs, then the output.
//  4. Both: the change is validated first (nothing changes when it is refused);
//     then the removable components go, the packages come in, the components
//     that blocked before the install go, and the output is written.
// Returns 0, or the code of the removal, install, validation or output that
// failed; the conflict sets receive what the planning reports, naming the
// configuration's own components. A failed output leaves the configuration
// changed and its queued actions pending for the next output. Merged INI data
// that no configuration file could carry (formats::IniTextCarried) gives
// FileIoError before the configuration changes. The whole change is planned
// and written on a working copy (target::WorkingCopy) that the configuration
// takes over at the end in steps that cannot fail, so an exception (memory
// exhausted) leaves the configuration exactly as it was, its current stack
// included, and no output file behind.
model::ResultCode ChangeConfiguration(const catalogue::Catalogue& catalogue,
                                      target::Configuration& configuration,
                                      const model::ComponentList& uninstallList,
                                      const model::PackageList& installList,
                                      model::ConflictSet& uninstallConflicts,
                                      model::ConflictSet& installConflicts, std::string* scriptPath,
                                      std::unique_ptr<model::SoftwareStack> stack);

// Queues a delete for every file of the file table (reverse table order, ahead
// of everything pending), takes each installed component's merged INI data out
// of the configuration's INI documents, then forgets every component, file
// record and section. The current stack, OS, processor and device group stay;
// no dependency is consulted. When scriptPath is given the output is written
// (0 or its code); otherwise 0. Done on a working copy as ChangeConfiguration
// does it.
model::ResultCode UninstallEverything(target::Configuration& configuration,
                                      std::string* scriptPath);

}  // namespace rtplan::change

#endif  // RTPLAN_CHANGE_CHANGE_DRIVER_H
