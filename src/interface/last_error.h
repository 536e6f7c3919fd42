// SPDX-License-Identifier: Apache-2.0
// The last-error record of each thread: which export failed, with which code, and the
// detail in words that the lower layers noted while it ran.
#ifndef RTPLAN_INTERFACE_LAST_ERROR_H
#define RTPLAN_INTERFACE_LAST_ERROR_H

#include <cstdint>
#include <string>

namespace rtplan::interface {

// Records that function failed with code, taking the detail the lower layers noted during
// the call (platform::NotedFailure); without one, the detail says what the code means.
void RecordExportFailure(const char* function, int32_t code);

// The record of this thread as a "lastError" document.
std::string LastErrorDocument();

}  // namespace rtplan::interface

#endif  // RTPLAN_INTERFACE_LAST_ERROR_H
