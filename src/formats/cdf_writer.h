// Writes a target configuration file: the CDF description of a whole
// configuration (stack, sections, installed components) that the CDF reader loads back.
#ifndef RTPLAN_FORMATS_CDF_WRITER_H
#define RTPLAN_FORMATS_CDF_WRITER_H

#include <string>
#include <string_view>

#include "model/package.h"
#include "model/result_code.h"

namespace rtplan::interface {
class Configuration;
}

namespace rtplan::model {
struct Component;
class SoftwareStack;
struct Section;
}  // namespace rtplan::model

namespace rtplan::formats {

// The element writers below append text with "\n" line ends; the file writer
// stores every "\n" as CR LF. Values are written verbatim (nothing is escaped):
// a value holding a double quote, or a "<" followed by a letter, does not read
// back as written.

// The whole configuration file of `configuration`: the XML declaration, the
// "?CDF" line with ChooseCdfVersion, INSTALLATION around the current stack (if
// any), every section and every installed component (as PackageFromComponent,
// less the dependencies that no installed component satisfies, such as one met
// by a System package: the loader would refuse the whole file for them).
std::string CdfFileText(const interface::Configuration& configuration);

// True when `text`, stored with CR LF line ends, is no larger than the largest
// file the CDF reader loads (platform::kMaxTextFileSize). A configuration file
// larger than that could never be loaded again.
bool FitsReadLimit(std::string_view text);

// Creates or truncates the file at `path` and writes CdfFileText(configuration)
// into it with CR LF line ends. Success; FileIoError when the file cannot be
// created or written, and when the text would exceed the read limit (then
// nothing is created or changed at `path`).
model::ResultCode WriteCdfFile(const interface::Configuration& configuration,
                               const std::string& path);

// "3.0" when the current stack has valid add-ons, else "2.0" when an installed
// component has an OLDESTCOMPATIBLEVERSION text, else "1.4".
std::string ChooseCdfVersion(const interface::Configuration& configuration);

// Appends one STACK element; nothing for a null stack. The stack's OS,
// processor and device-class lists and the listing's findings are not written.
void WriteStack(std::string& out, const model::SoftwareStack* stack);

// Appends one SECTION element with its features in the self-closing form.
void WriteSection(std::string& out, const model::Section& section);

// Appends one SOFTPKG element with one IMPLEMENTATION.
void WriteSoftpkg(std::string& out, const model::Package& package);

// The package written for an installed component: its ComponentBase fields,
// no folder and no RTS, a clone of each link's dependency, one Normal CODEBASE
// per file record (FILENAME = the record's target path, no TARGET, the
// record's version), and no file-naming MERGEINI (merged INI data is written inline).
model::Package PackageFromComponent(const model::Component& component);

}  // namespace rtplan::formats

#endif  // RTPLAN_FORMATS_CDF_WRITER_H
