// SPDX-License-Identifier: Apache-2.0
// One target file that installed components own: an entry of a configuration's
// file table, which the components that brought the file point to.
#ifndef RTPLAN_MODEL_FILE_RECORD_H
#define RTPLAN_MODEL_FILE_RECORD_H

#include <cstdint>
#include <string>

#include "model/version.h"

namespace rtplan::model {

struct FileRecord {
    std::string targetPath;  // as written in the CODEBASE TARGET attribute
    Version version;         // the highest version a recording brought
    int32_t owners = 0;      // how many recordings (installed components) carry the file
};

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_FILE_RECORD_H
