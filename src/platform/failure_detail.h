// SPDX-License-Identifier: Apache-2.0
// The words behind a failure: what the library was doing, on which path, the system's error
// text and the limit that was hit, noted where the failure happens and read by the interface
// when an export fails.
#ifndef RTPLAN_PLATFORM_FAILURE_DETAIL_H
#define RTPLAN_PLATFORM_FAILURE_DETAIL_H

#include <cstdint>
#include <optional>
#include <string>

namespace rtplan::platform {

struct LimitHit {
    std::string what;  // "configuration file size"
    std::uint64_t bytes = 0;
};

struct FailureDetail {
    std::string operation;    // "read the file", "create the temporary file"
    std::string path;         // may be empty
    std::string systemError;  // the system's text for the error, may be empty
    std::optional<LimitHit> limit;
};

// Notes the detail of a failure in this thread; a later note replaces it.
void NoteFailure(FailureDetail detail);
// Notes a failure of operation on path with the system's text for errorNumber (errno).
void NoteSystemFailure(const std::string& operation, const std::string& path, int errorNumber);
// The detail noted in this thread since the last ClearNotedFailure, or null.
const FailureDetail* NotedFailure();
void ClearNotedFailure();

// The detail in words, the same wherever the library reports it: "cannot write the
// configuration file /x/config.cdf: it exceeds the configuration file size limit of 1048576
// bytes (1 MiB)", "cannot create the temporary file /tmp/rtcfg1: No space left on device".
std::string FailureText(const FailureDetail& detail);

}  // namespace rtplan::platform

#endif  // RTPLAN_PLATFORM_FAILURE_DETAIL_H
