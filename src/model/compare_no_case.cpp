// SPDX-License-Identifier: Apache-2.0
// ASCII case-insensitive comparison of names with signed-byte order.
#include "model/compare_no_case.h"

namespace rtplan::model {

std::string ToUpperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = ToUpperAscii(c);
    }
    return result;
}

std::string ToLowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        // Bytes compare as signed 8-bit values, so 0x80..0xFF sort first.
        auto x = static_cast<signed char>(ToUpperAscii(a[i]));
        auto y = static_cast<signed char>(ToUpperAscii(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

}  // namespace rtplan::model
