// SPDX-License-Identifier: Apache-2.0
// Consistency checks of a configuration's in-memory model for the fuzz targets: links,
// dependents and file records point only at what the configuration still holds.
#ifndef RTPLAN_FUZZ_MODEL_CHECKS_H
#define RTPLAN_FUZZ_MODEL_CHECKS_H

#include <string>

#include "rtplan.h"

namespace rtplan::target {
class Configuration;
}

namespace rtplan::fuzz {

// Why the configuration's model is inconsistent, or empty when it is sound: every resolved
// link and every dependent is an installed component of this configuration, a resolved link
// is mirrored in the dependents of what it points at, and every file record a component
// holds is in the file table with at least as many owners as components hold it.
std::string ModelProblem(const target::Configuration& configuration);

// A text that changes whenever anything a change may touch changes: the installed components
// (identity, links, dependents, files), the file table, the queued actions, the INI
// documents, the sections, the OS identity and, when includeStack, the current stack.
std::string Fingerprint(RtConfiguration* handle, bool includeStack);

// The configuration behind a handle the library issued.
const target::Configuration& ConfigurationOf(RtConfiguration* handle);

// The configuration file text the library would write for the configuration now.
std::string CurrentCdfText(RtConfiguration* handle);

// Checks what a successful change wrote, given the script path it returned: the script is
// well formed, and the configuration file it sends loads back (with the target description
// of `changed`) without error into a configuration that writes the same file again, the
// version line aside. Returns why not, or empty.
std::string WrittenOutputProblem(RtConfiguration* changed, const std::string& scriptPath);

}  // namespace rtplan::fuzz

#endif  // RTPLAN_FUZZ_MODEL_CHECKS_H
