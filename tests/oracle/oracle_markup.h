// SPDX-License-Identifier: Apache-2.0
// Test-only reference copy of the straightforward markup scanner the CDF reader was first
// built on (a fresh search of the text for every look-up); the fast reader is compared with it.
#ifndef RTPLAN_TESTS_ORACLE_ORACLE_MARKUP_H
#define RTPLAN_TESTS_ORACLE_ORACLE_MARKUP_H

#include <optional>
#include <string>
#include <string_view>

namespace rtplan::oracle {

// The whole file at path as the reader loads it: CR LF pairs joined to LF, NUL bytes made
// spaces. Empty optional when it cannot be opened, is not a regular file or is larger than
// 1,048,576 bytes.
std::optional<std::string> ReadTextFile(const std::string& path);

// The next element `name` (any element when empty) at any depth, searched afresh from the
// start of text; the same contract as the library's scanner.
std::optional<std::string_view> FindElement(std::string_view text, std::string_view& name,
                                            std::string_view& attributes, std::string_view& content,
                                            bool capture);
std::optional<std::string_view> FindNamedElement(std::string_view text, std::string_view name,
                                                 std::string_view& attributes,
                                                 std::string_view& content);
bool GetAttribute(std::string_view attributes, std::string_view attrName, std::string_view& value);
std::string StripCdata(std::string_view text);
void FlattenLineBreaks(std::string& text);
void ToUpper(std::string& text);

}  // namespace rtplan::oracle

#endif  // RTPLAN_TESTS_ORACLE_ORACLE_MARKUP_H
