// SPDX-License-Identifier: Apache-2.0
// Name comparison ignoring ASCII letter case, used by every lookup of a
// component, package or dependency by name, and the ASCII upper-casing helpers.
#ifndef RTPLAN_MODEL_COMPARE_NO_CASE_H
#define RTPLAN_MODEL_COMPARE_NO_CASE_H

#include <string>
#include <string_view>

namespace rtplan::model {

// Upper-cases one byte as the "C" locale does: only 'a' to 'z' change.
inline char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A copy of text with 'a' to 'z' upper-cased; every other byte unchanged.
std::string ToUpperAscii(std::string_view text);

// A copy of text with 'A' to 'Z' lower-cased, as the "C" locale does; every other
// byte unchanged.
std::string ToLowerAscii(std::string_view text);

// Compares byte by byte after ASCII upper-casing, bytes taken as signed 8-bit
// values (so 0x80..0xFF sort before 0x00..0x7F). Returns -1, 0 or 1; a string
// that ends first is the smaller.
int CompareNoCase(std::string_view a, std::string_view b);

// CompareNoCase(a, b) == 0.
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_COMPARE_NO_CASE_H
