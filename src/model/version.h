// SPDX-License-Identifier: Apache-2.0
// Version values: dotted version text with its parsed numeric parts, and the
// only three comparisons the system makes on them (equal, lower, not lower).
#ifndef RTPLAN_MODEL_VERSION_H
#define RTPLAN_MODEL_VERSION_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtplan::model {

// A version as written in a CDF attribute. The text is kept exactly as given
// (it is what is shown and written back); the components are what compare.
// Parsing splits the text at every "." and reads each part the way atol does
// (leading white space, one optional sign, decimal digits up to the first
// non-digit; no digits gives 0). Negative values are kept as their 32-bit
// two's-complement pattern (-1 is 4294967295). Trailing zero components are
// dropped, so "1.0.0" and "1" are equal and "", "0" and "0.0" have none.
//
// Out of range parts saturate: a positive part above 4294967295 is 4294967295,
// and a negative part below -2147483648 is -2147483648 (0x80000000). atol gives
// no defined result there; saturating keeps the order of numbers intact (a
// longer run of digits never becomes a smaller version, nor zero and thereby a
// trailing component that disappears, as wrapping would) and matches what
// strtol does on overflow.
class Version {
public:
    Version() = default;
    explicit Version(std::string_view text);

    // Parsed parts without trailing zeros.
    const std::vector<uint32_t>& components() const { return components_; }
    // The text the version was built from.
    const std::string& text() const { return text_; }

private:
    std::vector<uint32_t> components_;
    std::string text_;
};

// Same number of components and each one equal; texts are not compared.
bool Equal(const Version& a, const Version& b);
// Lexicographic order of the component lists (unsigned); a proper prefix is lower.
bool Lower(const Version& a, const Version& b);
// Defined as !Lower(a, b).
bool NotLower(const Version& a, const Version& b);

// One dotted part read the way atol reads it, stored as an unsigned 32-bit value
// (saturating as described above). Exposed for the tests and for readers that
// need the same number rule.
uint32_t ParseVersionPart(std::string_view part);

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_VERSION_H
