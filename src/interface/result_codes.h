// SPDX-License-Identifier: Apache-2.0
// Where internal result codes become the int32_t results of the C interface: the only
// conversion of a model::ResultCode to an integer in the library.
#ifndef RTPLAN_INTERFACE_RESULT_CODES_H
#define RTPLAN_INTERFACE_RESULT_CODES_H

#include <cstdint>

#include "model/result_code.h"

namespace rtplan::interface {

inline int32_t ToInt(model::ResultCode code) { return static_cast<int32_t>(code); }

}  // namespace rtplan::interface

#endif  // RTPLAN_INTERFACE_RESULT_CODES_H
