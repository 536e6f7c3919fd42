// SPDX-License-Identifier: Apache-2.0
// The per-thread record of the last failing export and its document.
#include "interface/last_error.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "interface/error_lookup.h"
#include "interface/result_codes.h"
#include "model/result_code.h"
#include "platform/failure_detail.h"
#include "stacks/explain_json.h"

namespace rtplan::interface {

namespace {

struct Record {
    std::string function;
    int32_t code = 0;
    std::optional<platform::FailureDetail> detail;
};

thread_local std::optional<Record> last;

std::string DetailText(const Record& record) {
    std::string text = record.function + ": ";
    if (!record.detail) {
        if (record.code == ToInt(model::ResultCode::InvalidArguments))
            return text +
                   "an argument was rejected (a null or unknown handle, a null buffer, or "
                   "a size or count out of range)";
        if (record.code == ToInt(model::ResultCode::InternalError))
            return text + "an internal failure (memory exhausted)";
        const char* message = ErrorMessage(record.code);
        return text + (message != nullptr && message[0] != '\0' ? message : "the call failed");
    }
    return text + platform::FailureText(*record.detail);
}

}  // namespace

void RecordExportFailure(const char* function, int32_t code) {
    try {
        Record record;
        record.function = function;
        record.code = code;
        if (const platform::FailureDetail* noted = platform::NotedFailure()) record.detail = *noted;
        last = std::move(record);
    } catch (...) {
        last.reset();  // without memory nothing better can be kept
    }
}

std::string LastErrorDocument() {
    stacks::Json doc = stacks::DocumentHead("lastError");
    const int32_t code = last ? last->code : 0;
    const char* message = ErrorMessage(code);
    doc["function"] = last ? stacks::Json(last->function) : stacks::Json(nullptr);
    doc["code"] = code;
    doc["codeName"] = stacks::CodeName(static_cast<model::ResultCode>(code));
    doc["message"] = message != nullptr ? message : "";
    const platform::FailureDetail* detail = last && last->detail ? &*last->detail : nullptr;
    auto text = [](const std::string& value) {
        return value.empty() ? stacks::Json(nullptr) : stacks::Json(value);
    };
    doc["operation"] = detail != nullptr ? text(detail->operation) : stacks::Json(nullptr);
    doc["path"] = detail != nullptr ? text(detail->path) : stacks::Json(nullptr);
    doc["systemError"] = detail != nullptr ? text(detail->systemError) : stacks::Json(nullptr);
    doc["limit"] =
        detail != nullptr && detail->limit
            ? stacks::Json{{"what", detail->limit->what}, {"bytes", detail->limit->bytes}}
            : stacks::Json(nullptr);
    doc["text"] = last ? DetailText(*last) : std::string("no call has failed in this thread");
    return stacks::DumpDocument(std::move(doc));
}

}  // namespace rtplan::interface
