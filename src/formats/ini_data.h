// SPDX-License-Identifier: Apache-2.0
// INI documents (the value types of model/ini_document.h): parsing and writing the INI
// text layout, and merging one document into another or taking it out again.
#ifndef RTPLAN_FORMATS_INI_DATA_H
#define RTPLAN_FORMATS_INI_DATA_H

#include <string>
#include <string_view>
#include <vector>

#include "model/ini_document.h"
#include "model/result_code.h"

namespace rtplan::formats {

using model::IniData;
using model::IniKey;
using model::IniSection;

// Replaces the content of `data` by the sections parsed from `text`. There is no
// comment syntax and malformed text is never an error: text before the first
// "[" is ignored (unless its keys are Kept: a target file's own content), a "["
// without "]" ends the parse, lines without "=" are dropped, and a "[" anywhere
// (also inside a value) starts a new section header.
enum class LeadingKeys { Ignored, Kept };
void ParseIni(IniData& data, std::string_view text, LeadingKeys leading = LeadingKeys::Ignored);

// Parses the file at `path` (loaded as markup::ReadTextFile loads files) into
// `data`. Success, or FileIoError when the file cannot be loaded (missing,
// unreadable, larger than 1,048,576 bytes); then `data` is left as it was.
model::ResultCode LoadIniFile(IniData& data, const std::string& path);

// The INI text of `data`, with "\n" line ends: the leading keys, if any, then per
// section "[NAME]"; each as one line per key (NAME=v1;v2, plus a final ";" for an
// open key with values) and one empty line.
std::string WriteIni(const IniData& data);

// One key line as WriteIni writes it, without the line end: "NAME=v1;v2", with a final
// ";" for an open key with values.
std::string KeyLine(const IniKey& key);

// Whether a and b hold the same keys with the same values, before the sections and
// in sections of the same names, whatever their order.
bool SameSettings(const IniData& a, const IniData& b);

// Creates or truncates the file at `path` and writes WriteIni(data) into it with
// CR LF line ends. Success, or FileIoError when the file cannot be created or
// written.
model::ResultCode WriteIniFile(const IniData& data, const std::string& path);

// Merges `other` into `data`: a section `data` lacks is appended whole; a key the
// section lacks is appended; a closed key takes the other key's values and
// closed mark; an open key gets the other key's values appended and stays open.
// `other` may be `data` itself.
void AddIni(IniData& data, const IniData& other);

// Takes `other` out of `data`: for each key of `other` found (ignoring case) in
// the same section, the first exactly equal value is removed for each of its
// values; a key left without values is removed, then a section left without keys.
// `other` may be `data` itself.
void SubtractIni(IniData& data, const IniData& other);

}  // namespace rtplan::formats

#endif  // RTPLAN_FORMATS_INI_DATA_H
