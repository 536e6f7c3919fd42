// SPDX-License-Identifier: Apache-2.0
// The target output of a change: the new configuration file, the changed INI
// files and the action script, written to the host's temporary directory.
#ifndef RTPLAN_CHANGE_TARGET_OUTPUT_H
#define RTPLAN_CHANGE_TARGET_OUTPUT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/result_code.h"

namespace rtplan::target {
class Configuration;
}

namespace rtplan::model {
struct ComponentBase;
}

namespace rtplan::change {

// The target's configuration file, and its backup while a script runs.
inline constexpr char kTargetConfigPath[] = "/vtx-rt/system/config.cdf";
inline constexpr char kTargetConfigBackupPath[] = "/vtx-rt/system/config.old";

// Prefixes of the temporary files: configuration file, INI documents, script.
inline constexpr char kConfigFilePrefix[] = "rtcfg";
inline constexpr char kIniFilePrefix[] = "rtini";
inline constexpr char kScriptFilePrefix[] = "rtftp";

// One changed INI document: the host file holding it and its target path. An
// empty host file means the document became empty and the target file is deleted.
struct IniOutput {
    std::string hostFile;
    std::string targetPath;
};
using IniOutputList = std::vector<IniOutput>;

// A new empty file in the host's temporary directory ($TMPDIR when set and not
// empty, else "/tmp"), created exclusively with mode 0600, whose name begins
// with prefix; its path. Empty when it cannot be created, or when the
// directory's path holds a TAB, CR or LF (it would break script lines).
std::optional<std::string> MakeTempFileName(std::string_view prefix);

// Fills outputs (cleared first) with one entry per INI document of the
// configuration whose changed mark is set, in the configuration's order: a
// document with sections is written to a new "rtini" file, an empty one gets
// an empty host file. Success, or FileIoError when a file cannot be created or
// written; then the files this call made are removed again and outputs is empty.
model::ResultCode CollectIniOutputs(const target::Configuration& configuration,
                                    IniOutputList& outputs);

// Writes the configuration file, the changed INI documents and the action
// script into the temporary directory. The script holds, in this order: the
// mkdir lines, the rename of the target's configuration file to its backup,
// the configuration send, the actions the configuration had queued, a send and
// host delete per changed INI document (or a delete of an emptied one), the
// backup's delete, the host delete of the configuration file, the rmdir lines
// and the host delete of the script itself.
//
// On success scriptPath holds the script's host path and the configuration's
// pending actions are empty. On failure (FileIoError: a file cannot be created
// or written, the temporary directory is unusable, the configuration file would
// be larger than the reader loads, the configuration file would not load back
// as the configuration's components, stack and sections, or an action's fields
// would break the line format) the pending actions are exactly as they were, scriptPath is
// unchanged and the files this call made are removed again. The configuration's
// components, files and INI documents (their changed marks included) are never
// changed here.
model::ResultCode WriteTargetOutput(target::Configuration& configuration, std::string& scriptPath);

// The lower-cased target paths of the INI documents that the given packages or
// components merge data into (file-naming MERGEINI entries of packages, and
// the merged INI data of both), sorted by bytes, each once. Null entries are skipped.
std::vector<std::string> IniFileNames(const std::vector<const model::ComponentBase*>& items);

}  // namespace rtplan::change

#endif  // RTPLAN_CHANGE_TARGET_OUTPUT_H
