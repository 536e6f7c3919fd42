// SPDX-License-Identifier: Apache-2.0
// The message table of the result codes and the copy rule of ErrorLookup.
#include "interface/error_lookup.h"

#include <algorithm>
#include <cstring>

namespace rtplan::interface {

namespace {

// Indexed by the negated code. Codes -16 (AddonNotInStack) and -17 (InternalError) have no
// message on purpose: a caller asking for them gets its buffer back unchanged.
constexpr const char* kMessages[16] = {
    "",
    "One or more arguments are invalid",
    "Can not uninstall because there are dependencies.",
    "Can't install multiple packages of the same component",
    "Can not install because other components are required.",
    "Component can not work on this device.",
    "Component does not work on this OS.",
    "OS update is required.",
    "File I/O error.",
    "Configuration file is corrupt.",
    "Internal buffer overflow.",
    "Unsupported format version.",
    "Invalid software stack given.",
    "Incomplete software stack defined",
    "Software stack misses some local packages",
    "Requested add-on is not valid for install",
};

}  // namespace

const char* ErrorMessage(int32_t code) {
    if (code > 0 || code < -15) return nullptr;
    return kMessages[-code];
}

void LookUpError(int32_t code, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) return;
    const char* message = ErrorMessage(code);
    if (message == nullptr) return;
    const size_t length = std::strlen(message);
    std::memcpy(buffer, message, std::min(length, static_cast<size_t>(size)));
}

}  // namespace rtplan::interface
