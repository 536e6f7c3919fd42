// SPDX-License-Identifier: Apache-2.0
// The bodies of the rtplan_ extension exports behind c_api.cpp: each builds its document
// and copies it by the snprintf rule of rtplan_ext.h.
#include "interface/explain_exports.h"

#include <cstring>
#include <limits>
#include <optional>

#include "catalogue/catalogue.h"
#include "formats/cdf_lint.h"
#include "formats/cdf_reader.h"
#include "interface/error_lookup.h"
#include "interface/last_error.h"
#include "interface/result_codes.h"
#include "model/result_code.h"
#include "platform/failure_detail.h"
#include "platform/host_services.h"
#include "stacks/change_plan.h"
#include "stacks/explain_json.h"
#include "stacks/explain_queries.h"
#include "stacks/package_document.h"
#include "target/configuration.h"

namespace rtplan::interface {

using model::ResultCode;

namespace {

// The codes and messages of a document: every object naming a result code by its
// codeName gains the code and, where it has a message member, the message.
void AddCodes(stacks::Json& value) {
    if (value.is_array()) {
        for (stacks::Json& item : value) AddCodes(item);
        return;
    }
    if (!value.is_object()) return;
    for (auto& [key, member] : value.items()) AddCodes(member);
    auto name = value.find("codeName");
    if (name == value.end() || !name->is_string()) return;
    for (int32_t code = 0; code >= ToInt(ResultCode::InternalError); --code) {
        if (*name != stacks::CodeName(static_cast<ResultCode>(code))) continue;
        value["code"] = code;
        if (value.contains("message")) {
            const char* message = ErrorMessage(code);
            value["message"] = message != nullptr ? message : "";
        }
        return;
    }
}

std::string Finished(stacks::Json document) {
    AddCodes(document);
    return stacks::DumpDocument(std::move(document));
}

// Leaves only the output failure the document reports as the call's noted failure, for
// the interface to record (failures noted on the way and recovered from are not kept).
void KeepFailure(const std::optional<platform::FailureDetail>& failure) {
    platform::ClearNotedFailure();
    if (failure) platform::NoteFailure(*failure);
}

}  // namespace

int32_t CopyDocument(const std::string& text, char* out, int32_t size) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return ToInt(ResultCode::InternalError);
    const auto length = static_cast<int32_t>(text.size());
    if (out != nullptr && length < size) {
        std::memcpy(out, text.data(), text.size());
        out[length] = '\0';
    }
    return length;
}

int32_t PlanChangeExport(const Configuration& configuration, const stacks::PlanRequest& request,
                         char* out, int32_t size) {
    stacks::PlanResult plan =
        stacks::PlanChange(catalogue::TheCatalogue(), configuration, request, true);
    KeepFailure(plan.failure);
    return CopyDocument(Finished(std::move(plan.document)), out, size);
}

int32_t WhyExport(const Configuration& configuration, const model::ComponentBase& item,
                  bool isPackage, char* out, int32_t size) {
    return CopyDocument(Finished(stacks::WhyDocument(configuration, item, isPackage)), out, size);
}

int32_t WhyNotExport(const Configuration& configuration, const model::Package& package, char* out,
                     int32_t size) {
    std::optional<platform::FailureDetail> failure;
    stacks::Json document =
        stacks::WhyNotDocument(catalogue::TheCatalogue(), configuration, package, &failure);
    KeepFailure(failure);
    return CopyDocument(Finished(std::move(document)), out, size);
}

int32_t WhatBreaksExport(const Configuration& configuration, const model::Component& component,
                         char* out, int32_t size) {
    std::optional<platform::FailureDetail> failure;
    stacks::Json document =
        stacks::WhatBreaksDocument(catalogue::TheCatalogue(), configuration, component, &failure);
    KeepFailure(failure);
    return CopyDocument(Finished(std::move(document)), out, size);
}

int32_t LastErrorExport(char* out, int32_t size) {
    return CopyDocument(LastErrorDocument(), out, size);
}

int32_t PackageExport(const model::ComponentBase& item, char* out, int32_t size) {
    return CopyDocument(Finished(stacks::PackageDocument(item)), out, size);
}

int32_t LintFileExport(const std::string& path, char* out, int32_t size) {
    // The reader's own findings; reading adds nothing to the catalogue.
    formats::CdfContent content;
    formats::ReadFindings found;
    const ResultCode code = formats::ReadCdfFile(path, content, &found);
    stacks::Json document = stacks::DocumentHead("lint");
    document["file"] = path;
    stacks::Json findings = stacks::Json::array();
    for (const formats::ReadFinding& finding : found) {
        findings.push_back(stacks::Json{
            {"file", path},
            {"line", finding.line == 0 ? stacks::Json(nullptr) : stacks::Json(finding.line)},
            {"severity", formats::SeverityWord(finding.severity)},
            {"kind", finding.kind},
            {"message", finding.message}});
    }
    document["codeName"] = stacks::CodeName(code);
    document["findings"] = findings;
    return CopyDocument(Finished(std::move(document)), out, size);
}

}  // namespace rtplan::interface
