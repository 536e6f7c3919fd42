// SPDX-License-Identifier: Apache-2.0
// The message table of the result codes and the copy rule of ErrorLookup.
#ifndef RTPLAN_INTERFACE_ERROR_LOOKUP_H
#define RTPLAN_INTERFACE_ERROR_LOOKUP_H

#include <cstdint>
#include <string_view>

namespace rtplan::interface {

// The message of code 0 to -15 (code 0 gives the empty text); null for every other code.
const char* ErrorMessage(int32_t code);

// Copies min(length, size) bytes of the message of code to buffer[0], with no terminator
// and no padding. A null buffer, size <= 0 or a code without a message leaves the buffer
// untouched.
void LookUpError(int32_t code, char* buffer, int32_t size);

}  // namespace rtplan::interface

#endif  // RTPLAN_INTERFACE_ERROR_LOOKUP_H
