// SPDX-License-Identifier: Apache-2.0
// Result codes used inside the library; the C interface sees them as int32_t
// (interface/result_codes.h converts them).
// Zero is success, listings return counts, failures are the negative values below.
#ifndef RTPLAN_MODEL_RESULT_CODE_H
#define RTPLAN_MODEL_RESULT_CODE_H

#include <cstdint>

namespace rtplan::model {

enum class ResultCode : int32_t {
    Success = 0,
    InvalidArguments = -1,
    HasDependents = -2,
    DuplicateComponent = -3,
    MissingRequired = -4,
    WrongDevice = -5,
    WrongOs = -6,
    OsUpdateRequired = -7,
    FileIoError = -8,
    CorruptConfiguration = -9,
    BufferOverflow = -10,
    UnsupportedFormatVersion = -11,
    InvalidStack = -12,
    IncompleteStack = -13,
    StackMissingPackages = -14,
    AddonNotValid = -15,
    AddonNotInStack = -16,
    // Memory exhausted or another failure inside the library that has no code of its own.
    InternalError = -17,
};

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_RESULT_CODE_H
