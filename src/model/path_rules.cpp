// SPDX-License-Identifier: Apache-2.0
// Host path rules for file names taken from CDF data.
#include "model/path_rules.h"

#include "platform/host_paths.h"

namespace rtplan::model {

bool IsAbsolutePath(std::string_view path) {
    if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
        return true;
    }
    return path.size() >= 2 && path[1] == ':';
}

std::string ToHostPath(std::string_view path) {
    std::string result(path);
    for (char& c : result) {
        if (c == platform::kForeignSeparator) {
            c = platform::kPathSeparator;
        }
    }
    return result;
}

}  // namespace rtplan::model
