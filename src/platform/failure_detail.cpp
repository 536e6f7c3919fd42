// SPDX-License-Identifier: Apache-2.0
// The per-thread note of the latest failure's detail.
#include "platform/failure_detail.h"

#include <cstring>
#include <utility>

namespace rtplan::platform {

namespace {

thread_local std::optional<FailureDetail> noted;

}  // namespace

void NoteFailure(FailureDetail detail) {
    try {
        noted = std::move(detail);
    } catch (...) {
        // Without memory the detail is lost; the failure itself is still reported.
        noted.reset();
    }
}

void NoteSystemFailure(const std::string& operation, const std::string& path, int errorNumber) {
    try {
        FailureDetail detail;
        detail.operation = operation;
        detail.path = path;
        if (errorNumber != 0) detail.systemError = std::strerror(errorNumber);
        NoteFailure(std::move(detail));
    } catch (...) {
        noted.reset();
    }
}

const FailureDetail* NotedFailure() { return noted ? &*noted : nullptr; }

void ClearNotedFailure() { noted.reset(); }

std::string FailureText(const FailureDetail& detail) {
    std::string text = "cannot " + detail.operation;
    if (!detail.path.empty()) text += " " + detail.path;
    if (detail.limit) {
        constexpr std::uint64_t kMiB = 1024 * 1024;
        text += ": it exceeds the " + detail.limit->what + " limit of " +
                std::to_string(detail.limit->bytes) + " bytes";
        if (detail.limit->bytes % kMiB == 0)
            text += " (" + std::to_string(detail.limit->bytes / kMiB) + " MiB)";
    }
    if (!detail.systemError.empty()) text += ": " + detail.systemError;
    return text;
}

}  // namespace rtplan::platform
