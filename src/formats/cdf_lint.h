// SPDX-License-Identifier: Apache-2.0
// What the CDF reader passes over in a file, told to a person: unterminated elements,
// unknown elements and attributes, versions that are not numbers, packages it skips,
// nesting it skips, INI files that are not there. Reading itself is not changed by it.
#ifndef RTPLAN_FORMATS_CDF_LINT_H
#define RTPLAN_FORMATS_CDF_LINT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rtplan::formats {

class MarkupIndex;

enum class FindingSeverity { Error, Warning, Note };

// One thing the reader passed over. line counts from 1; 0 stands for the whole file.
struct ReadFinding {
    std::size_t line = 0;
    FindingSeverity severity = FindingSeverity::Warning;
    std::string kind;  // a lower camel-case word: "unterminatedElement", "unknownAttribute", ...
    std::string message;
};

using ReadFindings = std::vector<ReadFinding>;

// Appends to findings, in document order, what the reader passes over in text (the loaded
// text of the CDF file at path, indexed by index). MERGEINI files are looked for beside
// path.
void LintCdfText(std::string_view text, const MarkupIndex& index, const std::string& path,
                 ReadFindings& findings);

// The words of a severity: "error", "warning", "note".
const char* SeverityWord(FindingSeverity severity);

}  // namespace rtplan::formats

#endif  // RTPLAN_FORMATS_CDF_LINT_H
