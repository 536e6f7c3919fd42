// SPDX-License-Identifier: Apache-2.0
// The byte-for-code-point mapping of texts that are not UTF-8, for the tool's JSON output.
#include "json_text.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace rtplan::tool {

namespace {

// The length of the valid UTF-8 sequence that starts at text[at], or 0 when there is none
// (overlong forms, surrogates and code points above U+10FFFF are not valid).
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    // The bytes are read as unsigned because plain char may be signed, and a byte such as 0xE9
    // would then compare as negative and pass for ASCII.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Only the second byte has a range that depends on the lead. After 0xE0 it starts at 0xA0, so
    // E0 80 80 is turned down as overlong; after 0xED it ends at 0x9F, which shuts out the
    // surrogates.
    unsigned char low = 0x80, high = 0xBF;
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
    // This test has to come before the reads below: a sequence cut off by the end of the text
    // counts as invalid, and its bytes are then mapped one by one.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

void MapValue(nlohmann::ordered_json& value) {
    if (value.is_string()) {
        bool changed = false;
        std::string mapped = MapToUtf8(value.get_ref<const std::string&>(), changed);
        if (changed) value = std::move(mapped);
        return;
    }
    if (value.is_array()) {
        for (auto& item : value) MapValue(item);
        return;
    }
    if (!value.is_object()) return;
    // The new members are gathered here and added after the loop, since growing the object during
    // the iteration would invalidate its iterators.
    std::vector<std::pair<std::string, std::string>> originals;
    for (auto& [key, member] : value.items()) {
        if (member.is_string()) {
            bool changed = false;
            const std::string& text = member.get_ref<const std::string&>();
            std::string mapped = MapToUtf8(text, changed);
            if (changed) {
                // The hex is taken before the assignment below, because text refers to the very
                // string that the assignment replaces.
                originals.emplace_back(key + "Bytes", HexBytes(text));
                member = std::move(mapped);
            }
        } else {
            MapValue(member);
        }
    }
    for (auto& [key, hex] : originals) value[key] = hex;
}

}  // namespace

std::string MapToUtf8(std::string_view text, bool& changed) {
    changed = false;
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = SequenceLength(text, at);
        if (length > 0) {
            out.append(text.substr(at, length));
            at += length;
            continue;
        }
        // Only a byte of 0x80 or more gets here, so two output bytes are enough: 0xE9 becomes C3
        // A9. One byte is consumed, and the next one is tried again as a possible start of a
        // sequence.
        unsigned char byte = static_cast<unsigned char>(text[at++]);
        out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
        out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        changed = true;
    }
    return out;
}

std::string HexBytes(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(text.size() * 2);
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0F]);
    }
    return hex;
}

void MapDocumentTexts(nlohmann::ordered_json& document) { MapValue(document); }

}  // namespace rtplan::tool
