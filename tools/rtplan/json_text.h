// SPDX-License-Identifier: Apache-2.0
// Texts in the tool's JSON output: bytes that are not UTF-8 are mapped to the code point of
// the same value, with the original bytes in hex beside them (the rule of rtplan_ext.h).
#ifndef RTPLAN_TOOLS_RTPLAN_JSON_TEXT_H
#define RTPLAN_TOOLS_RTPLAN_JSON_TEXT_H

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace rtplan::tool {

// text as valid UTF-8: each byte that does not belong to a valid UTF-8 sequence becomes the
// code point of its value. changed tells whether any byte was mapped.
std::string MapToUtf8(std::string_view text, bool& changed);

// Lower-case hex digits of every byte of text, two a byte.
std::string HexBytes(std::string_view text);

// Applies MapToUtf8 to every string of document. A member "m" whose text changed gains the
// member "mBytes" with the original bytes; a text directly inside an array is mapped only.
void MapDocumentTexts(nlohmann::ordered_json& document);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_JSON_TEXT_H
