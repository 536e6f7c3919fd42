// SPDX-License-Identifier: Apache-2.0
// Parsing of dotted version texts and the equal / lower / not-lower comparisons.
#include "model/version.h"

#include <algorithm>

namespace rtplan::model {

namespace {

bool IsAtolSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

uint32_t ParseVersionPart(std::string_view part) {
    std::size_t pos = 0;
    while (pos < part.size() && IsAtolSpace(part[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < part.size() && (part[pos] == '+' || part[pos] == '-')) {
        negative = part[pos] == '-';
        ++pos;
    }
    // The magnitude is capped just above the largest value that matters, so a
    // long run of digits cannot overflow the accumulator.
    constexpr uint64_t kCap = uint64_t{1} << 33;
    uint64_t magnitude = 0;
    while (pos < part.size() && part[pos] >= '0' && part[pos] <= '9') {
        magnitude = std::min(kCap, magnitude * 10 + static_cast<uint64_t>(part[pos] - '0'));
        ++pos;
    }
    if (!negative) {
        return magnitude > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(magnitude);
    }
    constexpr uint64_t kLowestNegative = uint64_t{1} << 31;  // magnitude of -2147483648
    if (magnitude > kLowestNegative) {
        magnitude = kLowestNegative;
    }
    // Two's-complement pattern of -magnitude in 32 bits.
    return static_cast<uint32_t>((uint64_t{1} << 32) - magnitude);
}

Version::Version(std::string_view text) : text_(text) {
    components_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '.')) + 1);
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        std::string_view part = text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        components_.push_back(ParseVersionPart(part));
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    while (!components_.empty() && components_.back() == 0) {
        components_.pop_back();
    }
}

bool Equal(const Version& a, const Version& b) { return a.components() == b.components(); }

bool Lower(const Version& a, const Version& b) {
    const std::vector<uint32_t>& x = a.components();
    const std::vector<uint32_t>& y = b.components();
    std::size_t common = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (x[i] != y[i]) {
            return x[i] < y[i];
        }
    }
    return x.size() < y.size();
}

bool NotLower(const Version& a, const Version& b) { return !Lower(a, b); }

}  // namespace rtplan::model
