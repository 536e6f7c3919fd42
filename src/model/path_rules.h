// SPDX-License-Identifier: Apache-2.0
// Host path rules for paths that come from CDF data: the absolute-path test
// and the conversion of either separator to the host's own.
#ifndef RTPLAN_MODEL_PATH_RULES_H
#define RTPLAN_MODEL_PATH_RULES_H

#include <string>
#include <string_view>

namespace rtplan::model {

// True when the first character is "\" or "/", or the second character is ":"
// (a drive letter). Such a path is used as it is, not joined to a folder.
bool IsAbsolutePath(std::string_view path);

// A copy of path with every "\" turned into "/" on POSIX, every "/" into "\" on
// Windows (CODEBASE and MERGEINI file names and the RTS attribute are written with
// either separator).
std::string ToHostPath(std::string_view path);

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_PATH_RULES_H
