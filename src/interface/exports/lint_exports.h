// The lint document of one CDF file (rtplan_lint_file of rtplan_ext.h): what the reader
// passes over in it, as a JSON document.
#ifndef RTPLAN_INTERFACE_EXPORTS_LINT_EXPORTS_H
#define RTPLAN_INTERFACE_EXPORTS_LINT_EXPORTS_H

#include <string>

namespace rtplan::interface {

// The "lint" document for the CDF file at path: the reader's result code and its findings.
// Reading it adds nothing to the catalogue and changes no file. May throw std::bad_alloc.
std::string LintDocument(const std::string& path);

// Text as a JSON string holds it: valid UTF-8 as it is; otherwise every byte that is not
// part of a valid UTF-8 sequence becomes the code point of the same value. Sets valid.
std::string JsonText(const std::string& text, bool& valid);

}  // namespace rtplan::interface

#endif  // RTPLAN_INTERFACE_EXPORTS_LINT_EXPORTS_H
