// SPDX-License-Identifier: Apache-2.0
// The CDF element writers of a target configuration file, in the fixed layout the
// target keeps and the reader expects.
#include "formats/cdf_writer.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "formats/cdf_words.h"
#include "formats/ini_data.h"
#include "formats/ini_entry.h"
#include "model/component.h"
#include "model/dependency.h"
#include "model/file_record.h"
#include "model/section.h"
#include "model/software_stack.h"
#include "platform/host_services.h"

namespace rtplan::formats {

namespace {

bool HoldsMarkup(std::string_view text) { return text.find('<') != std::string_view::npos; }

// Appends the parts in order.
void Put(std::string& out, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) out.append(part.data(), part.size());
}

// The nested SOFTPKG of a FEATURE or DEPENDENCY, closed either with a TITLE
// element inside it or as a self-closing element.
void CloseNestedSoftpkg(std::string& out, const std::string& title) {
    if (title.empty()) {
        out += "/>\n";
    } else {
        Put(out, {">\n\t\t\t\t<TITLE>", title, "</TITLE>\n\t\t\t</SOFTPKG>\n"});
    }
}

}  // namespace

void WriteStack(std::string& out, const model::SoftwareStack* stack) {
    if (stack == nullptr) return;
    Put(out, {"\t<STACK NAME=\"", stack->name, "\" TYPE=\"", StackTypeWord(stack->type), "\""});
    if (!stack->group.empty()) Put(out, {" GROUP=\"", stack->group, "\""});
    out += ">\n";
    // The title is written even when empty; the reader then leaves it empty.
    Put(out, {"\t\t<TITLE>", stack->title, "</TITLE>\n"});
    if (!stack->abstract.empty()) Put(out, {"\t\t<ABSTRACT>", stack->abstract, "</ABSTRACT>\n"});
    for (const model::StackItem& item : stack->items) {
        Put(out, {"\t\t<STACKITEM TYPE=\"", StackItemKindWord(item.kind), "\" NAME=\"",
                  item.identity.name, "\" VERSION=\"", item.identity.version.text(),
                  "\" OLDESTCOMPATIBLEVERSION=\"", item.oldestCompatible.text(), "\" TITLE=\"",
                  item.identity.title, "\"/>\n"});
    }
    out += "</STACK>\n";
}

void WriteSection(std::string& out, const model::Section& section) {
    Put(out, {"<SECTION NAME=\"", section.identity.name, "\" VERSION=\"",
              section.identity.version.text(), "\" TITLE=\"", section.identity.title, "\">\n"});
    for (const model::Feature& feature : section.features) {
        Put(out, {"\t<FEATURE NAME=\"", feature.identity.name, "\" VERSION=\"",
                  feature.identity.version.text(), "\" TITLE=\"", feature.identity.title, "\" "});
        // A value outside the four SELECT words leaves the attribute out.
        if (const char* word = FeatureSelectWord(feature.select))
            Put(out, {"SELECT=\"", word, "\""});
        out += " />\n";
    }
    if (!section.abstract.empty()) Put(out, {"\t\t<ABSTRACT>", section.abstract, "</ABSTRACT>\n"});
    out += "</SECTION>\n";
}

void WriteSoftpkg(std::string& out, const model::Package& package) {
    const model::Identity& identity = package.identity;
    // An unknown visibility is written as an empty TYPE (the reader then drops the package).
    Put(out, {"<SOFTPKG NAME=\"", identity.name, "\" VERSION=\"", identity.version.text(),
              "\" TYPE=\"", VisibilityWord(package.visibility), "\""});
    if (package.hideVersion == 0 || package.hideVersion == 1) {
        Put(out, {" HIDEVERSION=\"", package.hideVersion == 1 ? "YES" : "NO", "\""});
    }
    if (!model::Equal(package.compatibility, identity.version)) {
        Put(out, {" COMPATIBILITY=\"", package.compatibility.text(), "\""});
    }
    if (!package.oldestCompatibleVersion.text().empty()) {
        Put(out, {" OLDESTCOMPATIBLEVERSION=\"", package.oldestCompatibleVersion.text(), "\""});
    }
    if (!package.rts.empty()) Put(out, {" RTS=\"", package.rts, "\""});
    out += ">\n";
    if (!identity.title.empty()) Put(out, {"\t<TITLE>", identity.title, "</TITLE>\n"});
    if (!package.abstract.empty()) Put(out, {"\t<ABSTRACT>", package.abstract, "</ABSTRACT>\n"});
    out += "\t<IMPLEMENTATION>\n";

    // One PROCESSOR per part of the joined text, empty parts included.
    if (!package.processors.empty()) {
        std::string_view rest = package.processors;
        while (true) {
            std::size_t comma = rest.find(',');
            Put(out, {"\t\t<PROCESSOR VALUE=\"", rest.substr(0, comma), "\"/>\n"});
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    for (const std::string& deviceClass : package.deviceClasses) {
        Put(out, {"\t\t<DEVICECLASS VALUE=\"", deviceClass, "\"/>\n"});
    }
    for (const model::Identity& os : package.osEntries) {
        Put(out, {"\t\t<OS VALUE=\"", os.name, "\""});
        if (!os.version.text().empty()) {
            Put(out, {"><OSVERSION VALUE=\"", os.version.text(), "\"/></OS>\n"});
        } else {
            out += "/>\n";
        }
    }
    for (const model::Codebase& codebase : package.codebases) {
        Put(out, {"\t\t<CODEBASE FILENAME=\"", codebase.fileName, "\""});
        if (!codebase.version.text().empty())
            Put(out, {" VERSION=\"", codebase.version.text(), "\""});
        if (!codebase.target.empty()) Put(out, {" TARGET=\"", codebase.target, "\""});
        if (const char* word = WordOf(kCodebaseKindWords, codebase.kind))
            Put(out, {" TYPE=\"", word, "\""});
        out += "/>\n";
    }
    for (const model::Feature& feature : package.features) {
        out += "\t\t<FEATURE";
        if (const char* word = FeatureSelectWord(feature.select))
            Put(out, {" SELECT=\"", word, "\""});
        out += ">\n";
        Put(out, {"\t\t\t<SOFTPKG NAME=\"", feature.identity.name, "\""});
        if (!feature.identity.version.text().empty()) {
            Put(out, {" VERSION=\"", feature.identity.version.text(), "\""});
        }
        CloseNestedSoftpkg(out, feature.identity.title);
        out += "\t\t</FEATURE>\n";
    }
    for (const auto& dependency : package.dependencies) {
        if (!dependency) continue;
        out += "\t\t<DEPENDENCY";
        // The derived class first: an exact dependency is also a strict one.
        if (dynamic_cast<const model::ExactVersionDependency*>(dependency.get()) != nullptr) {
            out += " TYPE=\"EXACT\"";
        } else if (dynamic_cast<const model::StrictDependency*>(dependency.get()) != nullptr) {
            out += " TYPE=\"STRICT\"";
        }
        out += ">\n";
        Put(out, {"\t\t\t<SOFTPKG NAME=\"", dependency->identity.name, "\" VERSION=\"",
                  dependency->identity.version.text(), "\""});
        CloseNestedSoftpkg(out, dependency->identity.title);
        out += "\t\t</DEPENDENCY>\n";
    }
    for (const model::MergeIniFile& file : package.mergeIniFiles) {
        Put(out,
            {"\t\t<MERGEINI FILENAME=\"", file.fileName, "\" TARGET=\"", file.target, "\"/>\n"});
    }
    for (const IniEntry& entry : package.mergedIni) {
        // The INI text starts right after the ">" and ends with its own blank line;
        // text holding markup goes into a CDATA section, which the reader takes as
        // it stands (the reader needs white space after its head, and the INI
        // parse skips what comes before the first "[").
        const std::string text = WriteIni(entry.content);
        const bool markup = HoldsMarkup(text);
        Put(out, {"\t\t<MERGEINI TARGET=\"", entry.name, "\">", markup ? "<![CDATA[\n" : "", text,
                  markup ? "]]>" : "", "\t\t</MERGEINI>\n"});
    }
    out += "\t</IMPLEMENTATION>\n";
    out += "</SOFTPKG>\n";
}

model::Package PackageFromComponent(const model::Component& component) {
    model::Package package(component.identity.name, component.identity.version.text(),
                           component.visibility, "", component.hideVersion);
    static_cast<model::ComponentBase&>(package) =
        static_cast<const model::ComponentBase&>(component);
    for (const model::DependencyLink& link : component.links) {
        if (link.dependency) package.dependencies.push_back(link.dependency->Clone());
    }
    for (const model::FileRecord* record : component.fileRecords) {
        if (record == nullptr) continue;
        model::Codebase codebase;
        codebase.fileName = record->targetPath;
        codebase.version = model::Version(record->version.text());
        codebase.kind = model::CodebaseKind::Normal;
        package.codebases.push_back(std::move(codebase));
    }
    return package;
}

bool IniTextCarried(const model::IniData& content) {
    const std::string text = WriteIni(content);
    return !HoldsMarkup(text) || text.find("]]>") == std::string::npos;
}

bool FitsReadLimit(std::string_view text) {
    // Every "\n" is stored as two bytes.
    auto lineEnds = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    return static_cast<std::uint64_t>(text.size()) + lineEnds <= platform::kMaxTextFileSize;
}

}  // namespace rtplan::formats
