// SPDX-License-Identifier: Apache-2.0
// Validation of install, uninstall and change requests, shared by the
// validation exports, the change driver and the stack verification; a change
// is tried out on a working copy of the configuration.
#ifndef RTPLAN_RESOLVE_REQUEST_VALIDATION_H
#define RTPLAN_RESOLVE_REQUEST_VALIDATION_H

#include "model/conflict_set.h"
#include "model/result_code.h"
#include "resolve/dependency_closure.h"
#include "resolve/removal_check.h"

namespace rtplan::catalogue {
class Catalogue;
}

namespace rtplan::target {
class Configuration;
}

namespace rtplan::resolve {

// Whether the request may be carried out; the configuration, its components
// and the catalogue are not changed. Checks in this order:
// 1. Nothing to install: Success when ValidateUninstall accepts the uninstall
//    list (an empty one included), else HasDependents; uninstallConflicts
//    filled, installConflicts left alone.
// 2. Nothing to uninstall: ResolveInstallRequest on a copy of the install list
//    (reinstall = IsReinstall) into installConflicts: Success, MissingRequired
//    or OsUpdateRequired. No duplicate, hardware or OS-name check on this path.
// 3. Both (a change), on a working copy W (CopyConfiguration; its
//    InvalidArguments, for an uninstall entry that is not an installed
//    component, is returned at once): SplitRemovable; the removable ones are
//    uninstalled; the install list is installed (InstallPackages). When that
//    fails, its conflicts (E, X) are translated into installConflicts: (c, X)
//    with c the caller's installed component of E's name when the install list
//    holds a package of that name, else (the best catalogue package that a
//    StrictDependency on E's identity accepts, X), else (c, X) when c exists;
//    and its code is returned. Otherwise the blocked ones still installed in W
//    are uninstalled; a blocking dependent F of a requested X gives (R, X) in
//    installConflicts when the install list holds a package R of X's name, else
//    (R, identity of the caller's installed component of X's name) in
//    uninstallConflicts when the install list holds a package R of F's name;
//    the result is that uninstall's (Success or HasDependents).
// Every subject written into the conflict sets is one of the caller's installed
// components or a catalogue package, never one of the working copy's.
model::ResultCode ValidateRequest(const catalogue::Catalogue& catalogue,
                                  const target::Configuration& configuration,
                                  const ComponentList& uninstall, const PackageList& install,
                                  model::ConflictSet& uninstallConflicts,
                                  model::ConflictSet& installConflicts);

// Fills copy (a new, empty configuration) with source's os, processor and
// device group and a copy of every installed component (its ComponentBase
// fields; no file records), in order, with links and dependents re-pointed to
// the copies (dependencies cloned; an unresolved link stays unresolved, as
// does one pointing outside source's installed components). mapped receives
// the copy of each entry of uninstall, in order. Returns InvalidArguments when
// an entry of uninstall is not one of source's installed components, else
// Success. copy's file table, actions, INI documents, sections and stack stay
// empty. The copy shares nothing with source: every component and dependency
// is a new object, so what is done to the copy cannot reach the caller's
// configuration (the price is one copy of the installed list per change
// validated).
model::ResultCode CopyConfiguration(const target::Configuration& source,
                                    target::Configuration& copy, const ComponentList& uninstall,
                                    ComponentList& mapped);

}  // namespace rtplan::resolve

#endif  // RTPLAN_RESOLVE_REQUEST_VALIDATION_H
