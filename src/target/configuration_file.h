// SPDX-License-Identifier: Apache-2.0
// The target configuration file: the CDF text of a whole configuration (current
// stack, sections, installed components) that the configuration loader reads back.
#ifndef RTPLAN_TARGET_CONFIGURATION_FILE_H
#define RTPLAN_TARGET_CONFIGURATION_FILE_H

#include <string>

#include "model/result_code.h"

namespace rtplan::target {

class Configuration;

// The whole configuration file of `configuration`: the XML declaration, the
// "?CDF" line with ChooseCdfVersion, INSTALLATION around the current stack (if
// any), every section and every installed component (as PackageFromComponent,
// less the dependencies that no installed component satisfies, such as one met
// by a System package: the loader would refuse the whole file for them).
std::string CdfFileText(const Configuration& configuration);

// Creates or truncates the file at `path` and writes CdfFileText(configuration)
// into it with CR LF line ends. Success; FileIoError when the file cannot be
// created or written, and when the text would exceed the read limit (then
// nothing is created or changed at `path`).
model::ResultCode WriteCdfFile(const Configuration& configuration, const std::string& path);

// "3.0" when the current stack has valid add-ons, else "2.0" when an installed
// component has an OLDESTCOMPATIBLEVERSION text, else "1.4".
std::string ChooseCdfVersion(const Configuration& configuration);

}  // namespace rtplan::target

#endif  // RTPLAN_TARGET_CONFIGURATION_FILE_H
