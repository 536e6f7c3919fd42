// SPDX-License-Identifier: Apache-2.0
// The CDF element writers of a target configuration file (stack, section, package) and
// the read limit that the whole file must keep; target/configuration_file.h writes the file.
#ifndef RTPLAN_FORMATS_CDF_WRITER_H
#define RTPLAN_FORMATS_CDF_WRITER_H

#include <string>
#include <string_view>

#include "model/package.h"
#include "model/result_code.h"

namespace rtplan::model {
struct Component;
class SoftwareStack;
struct Section;
}  // namespace rtplan::model

namespace rtplan::formats {

// The element writers below append text with "\n" line ends; the file writer
// stores every "\n" as CR LF. Values are written verbatim (nothing is escaped):
// a value holding a double quote, or a "<" followed by a letter, does not read
// back as written; merged INI text holding a "<" is written as CDATA, which
// carries it unless it also holds "]]>" (IniTextCarried).

// True when `text`, stored with CR LF line ends, is no larger than the largest
// file the CDF reader loads (platform::kMaxTextFileSize). A configuration file
// larger than that could never be loaded again.
bool FitsReadLimit(std::string_view text);

// Appends one STACK element; nothing for a null stack. The stack's OS,
// processor and device-class lists and the listing's findings are not written.
void WriteStack(std::string& out, const model::SoftwareStack* stack);

// Appends one SECTION element with its features in the self-closing form.
void WriteSection(std::string& out, const model::Section& section);

// Whether the merged INI data reads back as written inside a MERGEINI element:
// always, unless its text holds both a "<" and "]]>".
bool IniTextCarried(const model::IniData& content);

// Appends one SOFTPKG element with one IMPLEMENTATION.
void WriteSoftpkg(std::string& out, const model::Package& package);

// The package written for an installed component: its ComponentBase fields,
// no folder and no RTS, a clone of each link's dependency, one Normal CODEBASE
// per file record (FILENAME = the record's target path, no TARGET, the
// record's version), and no file-naming MERGEINI (merged INI data is written inline).
model::Package PackageFromComponent(const model::Component& component);

}  // namespace rtplan::formats

#endif  // RTPLAN_FORMATS_CDF_WRITER_H
