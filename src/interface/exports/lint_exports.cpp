// The lint document of one CDF file, and the C entry rtplan_lint_file.
#include "interface/exports/lint_exports.h"

#include <cstdint>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>

#include "formats/cdf_lint.h"
#include "formats/cdf_reader.h"
#include "interface/result_codes.h"
#include "interface/startup.h"
#include "model/result_code.h"
#include "rtplan_ext.h"

namespace rtplan::interface {
namespace {

using Json = nlohmann::json;

// The name a document gives a result code of the reader.
const char* CodeName(model::ResultCode code) {
    switch (code) {
        case model::ResultCode::Success:
            return "Ok";
        case model::ResultCode::FileIoError:
            return "FileIoError";
        case model::ResultCode::UnsupportedFormatVersion:
            return "UnsupportedFormatVersion";
        default:
            return "InternalError";
    }
}

// The length of the UTF-8 sequence starting at text[i], or 0 when none starts there.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

// Puts text under member, with "<member>Bytes" beside it when it is not valid UTF-8.
void PutText(Json& object, const char* member, const std::string& text) {
    bool valid = true;
    object[member] = JsonText(text, valid);
    if (valid) return;
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += kHex[c >> 4];
        hex += kHex[c & 15];
    }
    object[std::string(member) + "Bytes"] = hex;
}

}  // namespace

std::string JsonText(const std::string& text, bool& valid) {
    valid = true;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, i);
        if (length > 0) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        valid = false;
        const auto c = static_cast<unsigned char>(text[i++]);
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string LintDocument(const std::string& path) {
    formats::CdfContent content;
    formats::ReadFindings findings;
    const model::ResultCode code = formats::ReadCdfFile(path, content, &findings);
    Json document = {{"document", "lint"}, {"schemaVersion", 1}};
    PutText(document, "file", path);
    document["code"] = ToInt(code);
    document["codeName"] = CodeName(code);
    Json list = Json::array();
    for (const formats::ReadFinding& finding : findings) {
        Json item = Json::object();
        PutText(item, "file", path);
        item["line"] = finding.line == 0 ? Json(nullptr) : Json(finding.line);
        item["severity"] = formats::SeverityWord(finding.severity);
        item["kind"] = finding.kind;
        PutText(item, "message", finding.message);
        list.push_back(std::move(item));
    }
    document["findings"] = std::move(list);
    return document.dump(2);
}

}  // namespace rtplan::interface

int32_t rtplan_lint_file(const char* path, char* out, int32_t size) {
    using rtplan::interface::ToInt;
    rtplan::interface::EnsureStartupDone();
    if (path == nullptr || path[0] == '\0' || size < 0 || (out == nullptr && size > 0)) {
        return ToInt(rtplan::model::ResultCode::InvalidArguments);
    }
    try {
        const std::string document = rtplan::interface::LintDocument(path);
        if (document.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
            return ToInt(rtplan::model::ResultCode::InternalError);
        }
        const auto length = static_cast<int32_t>(document.size());
        if (length < size) {
            document.copy(out, document.size());
            out[length] = '\0';
        }
        return length;
    } catch (...) {
        return ToInt(rtplan::model::ResultCode::InternalError);
    }
}
