// SPDX-License-Identifier: Apache-2.0
// Shared pieces of the fuzz targets: a private temporary folder per process, emptied after
// every input, the small fixed catalogue the stateful targets work on, and the checks of
// what the library writes (action scripts and configuration files).
#ifndef RTPLAN_FUZZ_FUZZ_SUPPORT_H
#define RTPLAN_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rtplan.h"

namespace rtplan::fuzz {

// Makes the process's private folder (under /dev/shm, else /tmp) with a "work" folder that becomes
// $TMPDIR (every target output lands there) and a "catalogue" folder for the fixed package files;
// clears the start-up conversion's environment switch. Runs once; later calls do nothing.
// The folder is removed when the process exits.
void SetUpProcess();

const std::string& WorkFolder();
const std::string& CatalogueFolder();

// Writes bytes into a file of the work folder and returns its path.
std::string WriteWorkFile(std::string_view name, std::string_view bytes);

// Deletes every file of the work folder (the library makes no subfolders there).
void EmptyWorkFolder();

// The whole file, bytes as stored; empty when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Ends the run as a finding: prints what failed (and the detail) and aborts.
[[noreturn]] void Fail(std::string_view what, std::string_view detail = {});
inline void Check(bool ok, std::string_view what, std::string_view detail = {}) {
    if (!ok) Fail(what, detail);
}

// Why an action script's text is malformed, or empty when it is well formed: every line ends
// in CR LF, no line is empty, a comment is "#" and free text, and every other line is one of
// the six action words with exactly its number of TAB-separated fields; host files
// that the script deletes ("ldel") lie in the work folder.
std::string ScriptProblem(std::string_view text);

// The host path of the configuration file a script sends to the target, or empty.
std::string ConfigurationSource(std::string_view script);

// The configuration file text with its "?CDF" version line taken out (that line names a
// format version chosen from listing findings that the file does not carry).
std::string WithoutVersionLine(std::string_view cdfText);

// The fixed catalogue: CDF text of packages (dependency chains, replacements, a cycle, a
// System package, hardware and OS conditions, INI data), stacks and sections. Added once per
// process; the handles of its packages are returned on every call.
const std::vector<RtComponent*>& FixedCataloguePackages();

// The fixed catalogue's package of that name and version text (exact, case-sensitive).
RtComponent* FixedPackage(std::string_view name, std::string_view version);

// The target descriptions the stateful targets choose from.
struct TargetKind {
    const char* processor;
    const char* osName;
    const char* osVersion;
};
extern const TargetKind kTargets[];
extern const std::size_t kTargetCount;

}  // namespace rtplan::fuzz

#endif  // RTPLAN_FUZZ_FUZZ_SUPPORT_H
