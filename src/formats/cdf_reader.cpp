// SPDX-License-Identifier: Apache-2.0
// Reads a CDF file: the version check, then one pass each over the STACK, SOFTPKG and
// SECTION elements, every search answered from the tag index of the loaded text.
#include "formats/cdf_reader.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/cdf_words.h"
#include "formats/ini_data.h"
#include "formats/ini_entry.h"
#include "formats/markup.h"
#include "formats/markup_index.h"
#include "model/constants.h"
#include "model/dependency.h"
#include "model/handle_registry.h"
#include "model/path_rules.h"
#include "model/result_code.h"
#include "platform/host_paths.h"
#include "platform/host_services.h"
#include "platform/line_ends.h"

namespace rtplan::formats {

namespace {

using model::Identity;
using model::Version;
using platform::HoldsLineBreakOrTab;
using std::string_view;

constexpr string_view kDefaultIniTarget = "/vtx-rt.ini";

// When a loop still takes the last element found without its end tag: the search
// returned no position but filled in some of its texts.
enum class LastElement {
    IfAttributesOrContent,  // STACK, SOFTPKG, SECTION
    IfContent,              // IMPLEMENTATION, STACKITEM, DEPENDENCY
    IfAttributes,           // OS, DEVICECLASS, PROCESSOR, CODEBASE
    Never,                  // FEATURE, MERGEINI
};

// Calls visit(attributes, content) for each element `name` in `text`, each
// search starting after the previous element. visit returns false to stop.
// Returns false when visit stopped the walk.
template <typename Visit>
bool ForEachElement(const MarkupIndex& index, string_view text, string_view name, LastElement last,
                    Visit&& visit) {
    string_view position = text;
    for (;;) {
        string_view attributes;
        string_view content;
        std::optional<string_view> next =
            index.FindNamedElement(position, name, attributes, content);
        if (!next) {
            bool take = false;
            switch (last) {
                case LastElement::IfAttributesOrContent:
                    take = !attributes.empty() || !content.empty();
                    break;
                case LastElement::IfContent:
                    take = !content.empty();
                    break;
                case LastElement::IfAttributes:
                    take = !attributes.empty();
                    break;
                case LastElement::Never:
                    break;
            }
            return take ? visit(attributes, content) : true;
        }
        if (!visit(attributes, content)) return false;
        position = *next;
    }
}

// The attribute's value when it is present (an empty value counts as present).
std::optional<std::string> Attribute(string_view attributes, string_view name) {
    string_view value;
    if (!GetAttribute(attributes, name, value)) return std::nullopt;
    return std::string(value);
}

// The attribute's value, empty when it is absent.
std::string AttributeOrEmpty(string_view attributes, string_view name) {
    string_view value;
    GetAttribute(attributes, name, value);
    return std::string(value);
}

// GUID names ("{...}") are kept upper-cased however the file writes them.
void ApplyBraceRule(std::string& value) {
    if (!value.empty() && value.front() == '{' && value.back() == '}') ToUpper(value);
}

std::string Flattened(string_view text) {
    std::string result(text);
    FlattenLineBreaks(result);
    return result;
}

// The content of the first element `name` in text (empty when there is none).
string_view FirstContent(const MarkupIndex& index, string_view text, string_view name) {
    string_view attributes;
    string_view content;
    index.FindNamedElement(text, name, attributes, content);
    return content;
}

// The attribute text of the first element `name` in text (empty when there is none).
string_view FirstAttributes(const MarkupIndex& index, string_view text, string_view name) {
    string_view attributes;
    string_view content;
    index.FindNamedElement(text, name, attributes, content);
    return attributes;
}

// One OS element: name = VALUE, version = VALUE of its first OSVERSION.
Identity ReadOsEntry(const MarkupIndex& index, string_view attributes, string_view content) {
    Identity entry;
    entry.name = AttributeOrEmpty(attributes, "VALUE");
    string_view versionAttributes = FirstAttributes(index, content, "OSVERSION");
    if (!versionAttributes.empty())
        entry.version = Version(AttributeOrEmpty(versionAttributes, "VALUE"));
    return entry;
}

// A PROCESSOR or DEVICECLASS VALUE, upper-cased; empty when it has none.
std::string ReadUpperValue(string_view attributes) {
    std::string value = AttributeOrEmpty(attributes, "VALUE");
    ToUpper(value);
    return value;
}

// The OS, DEVICECLASS and PROCESSOR elements of a STACK or IMPLEMENTATION
// content. Empty DEVICECLASS and PROCESSOR values are dropped; each processor is
// handed to addProcessor upper-cased, in document order.
template <typename AddProcessor>
void ReadTargetRequirements(const MarkupIndex& index, string_view content,
                            std::vector<Identity>& osEntries,
                            std::vector<std::string>& deviceClasses, AddProcessor&& addProcessor) {
    ForEachElement(index, content, "OS", LastElement::IfAttributes,
                   [&](string_view a, string_view c) {
                       osEntries.push_back(ReadOsEntry(index, a, c));
                       return true;
                   });
    ForEachElement(index, content, "DEVICECLASS", LastElement::IfAttributes,
                   [&](string_view a, string_view) {
                       std::string value = ReadUpperValue(a);
                       if (!value.empty()) deviceClasses.push_back(std::move(value));
                       return true;
                   });
    ForEachElement(index, content, "PROCESSOR", LastElement::IfAttributes,
                   [&](string_view a, string_view) {
                       std::string value = ReadUpperValue(a);
                       if (!value.empty()) addProcessor(std::move(value));
                       return true;
                   });
}

// The SOFTPKG nested in a DEPENDENCY or FEATURE: NAME (brace rule), VERSION and
// the content of its first TITLE element.
struct NestedPackage {
    std::string name;
    std::string version;
    std::string title;
};

NestedPackage ReadNestedPackage(const MarkupIndex& index, string_view text) {
    string_view attributes;
    string_view content;
    index.FindNamedElement(text, "SOFTPKG", attributes, content);
    NestedPackage nested;
    nested.name = AttributeOrEmpty(attributes, "NAME");
    ApplyBraceRule(nested.name);
    nested.version = AttributeOrEmpty(attributes, "VERSION");
    nested.title = std::string(FirstContent(index, content, "TITLE"));
    return nested;
}

model::FeatureSelect ReadSelect(string_view attributes) {
    return ValueOfWord(kFeatureSelectWords, AttributeOrEmpty(attributes, "SELECT"))
        .value_or(model::FeatureSelect::Yes);
}

// The FEATURE elements of an IMPLEMENTATION or SECTION content. An empty FEATURE
// carries its reference in its own attributes; otherwise a nested SOFTPKG does.
std::vector<model::Feature> ReadFeatures(const MarkupIndex& index, string_view text) {
    std::vector<model::Feature> features;
    ForEachElement(
        index, text, "FEATURE", LastElement::Never,
        [&](string_view attributes, string_view content) {
            model::Feature feature;
            feature.select = ReadSelect(attributes);
            std::string name;
            std::string version;
            std::string title;
            if (content.empty()) {
                name = AttributeOrEmpty(attributes, "NAME");
                version = AttributeOrEmpty(attributes, "VERSION");
                title = AttributeOrEmpty(attributes, "TITLE");
            } else {
                NestedPackage nested = ReadNestedPackage(index, content);
                name = std::move(nested.name);
                version = std::move(nested.version);
                title = std::move(nested.title);
            }
            FlattenLineBreaks(title);
            if (!name.empty()) {
                feature.identity = Identity{std::move(name), Version(version), std::move(title)};
                features.push_back(std::move(feature));
            }
            return true;
        });
    return features;
}

// ---- stack pass -------------------------------------------------------------------------

void ReadStackContent(const MarkupIndex& index, model::SoftwareStack& stack, string_view content) {
    string_view title = FirstContent(index, content, "TITLE");
    if (!title.empty()) stack.title = Flattened(title);
    string_view abstract = FirstContent(index, content, "ABSTRACT");
    if (!abstract.empty()) stack.abstract = Flattened(abstract);

    ReadTargetRequirements(
        index, content, stack.osEntries, stack.deviceClasses,
        [&](std::string processor) { stack.processors.push_back(std::move(processor)); });
    ForEachElement(
        index, content, "STACKITEM", LastElement::IfContent, [&](string_view a, string_view) {
            model::StackItem item;
            item.identity.name = AttributeOrEmpty(a, "NAME");
            ApplyBraceRule(item.identity.name);
            item.identity.version = Version(AttributeOrEmpty(a, "VERSION"));
            if (std::optional<std::string> itemTitle = Attribute(a, "TITLE")) {
                item.identity.title = Flattened(*itemTitle);
            }
            item.oldestCompatible = Version(Attribute(a, "OLDESTCOMPATIBLEVERSION").value_or("0"));
            item.kind = ValueOfWord(kStackItemKindWords, AttributeOrEmpty(a, "TYPE"))
                            .value_or(model::StackItemKind::Required);
            stack.items.push_back(std::move(item));
            return true;
        });
}

void ReadStacks(const MarkupIndex& index, string_view text,
                std::deque<model::SoftwareStack>& stacks) {
    ForEachElement(index, text, "STACK", LastElement::IfAttributesOrContent,
                   [&](string_view a, string_view c) {
                       stacks.emplace_back(model::NullGuid);
                       model::SoftwareStack& stack = stacks.back();
                       if (std::optional<std::string> name = Attribute(a, "NAME")) {
                           ApplyBraceRule(*name);
                           stack.name = std::move(*name);
                       }
                       if (std::optional<std::string> type = Attribute(a, "TYPE")) {
                           std::optional<model::StackType> known =
                               ValueOfWord(kStackTypeWords, *type);
                           // An unknown type keeps only the name; the pass goes on.
                           if (!known) return true;
                           stack.type = *known;
                       }
                       if (std::optional<std::string> group = Attribute(a, "GROUP")) {
                           ApplyBraceRule(*group);
                           stack.group = std::move(*group);
                       }
                       ReadStackContent(index, stack, c);
                       return true;
                   });
}

// ---- package pass -----------------------------------------------------------------------

// What the SOFTPKG attributes and its first TITLE and ABSTRACT give every package
// made from its implementations.
struct PackageHead {
    std::string name;
    std::string version;
    std::string rts;
    std::string compatibility;
    Version oldestCompatibleVersion;
    model::Visibility visibility = model::Visibility::Visible;
    int32_t hideVersion = 0;
    std::string title;
    std::string abstract;
};

// Fills one package from its IMPLEMENTATION content. Sets `unsafe` when a host or
// target file name holds a TAB, CR or LF.
void ReadImplementation(const MarkupIndex& index, model::Package& package, string_view content,
                        bool& unsafe) {
    ForEachElement(
        index, content, "CODEBASE", LastElement::IfAttributes, [&](string_view a, string_view) {
            model::Codebase codebase;
            std::string fileName = AttributeOrEmpty(a, "FILENAME");
            std::optional<std::string> target = Attribute(a, "TARGET");
            if (HoldsLineBreakOrTab(fileName) || (target && HoldsLineBreakOrTab(*target)))
                unsafe = true;
            // The target is a path on the remote target and stays as written; the
            // file name is a host path.
            codebase.target = target ? std::move(*target) : fileName;
            codebase.fileName = model::ToHostPath(fileName);
            codebase.version = Version(AttributeOrEmpty(a, "VERSION"));
            codebase.kind = ValueOfWord(kCodebaseKindWords, AttributeOrEmpty(a, "TYPE"))
                                .value_or(model::CodebaseKind::Normal);
            package.codebases.push_back(std::move(codebase));
            return true;
        });

    ForEachElement(
        index, content, "DEPENDENCY", LastElement::IfContent, [&](string_view a, string_view c) {
            std::string type = AttributeOrEmpty(a, "TYPE");
            NestedPackage nested = ReadNestedPackage(index, c);
            Identity identity{std::move(nested.name), Version(nested.version),
                              Flattened(nested.title)};
            if (type == "EXACT") {
                package.dependencies.push_back(
                    std::make_unique<model::ExactVersionDependency>(std::move(identity)));
            } else if (type == "STRICT") {
                package.dependencies.push_back(
                    std::make_unique<model::StrictDependency>(std::move(identity)));
            } else {
                package.dependencies.push_back(
                    std::make_unique<model::LooseDependency>(std::move(identity)));
            }
            return true;
        });

    // A package keeps its processors as one comma-joined text.
    ReadTargetRequirements(index, content, package.osEntries, package.deviceClasses,
                           [&](const std::string& processor) {
                               if (!package.processors.empty()) package.processors += ',';
                               package.processors += processor;
                           });

    package.features = ReadFeatures(index, content);

    ForEachElement(index, content, "MERGEINI", LastElement::Never,
                   [&](string_view a, string_view c) {
                       std::string target(kDefaultIniTarget);
                       if (!a.empty()) {
                           std::string fileName = AttributeOrEmpty(a, "FILENAME");
                           std::string givenTarget = AttributeOrEmpty(a, "TARGET");
                           if (!givenTarget.empty()) target = std::move(givenTarget);
                           if (HoldsLineBreakOrTab(fileName) || HoldsLineBreakOrTab(target))
                               unsafe = true;
                           if (!fileName.empty()) {
                               package.mergeIniFiles.push_back(
                                   model::MergeIniFile{model::ToHostPath(fileName), target});
                           }
                       }
                       if (!c.empty()) {
                           IniData data;
                           ParseIni(data, StripCdata(c));
                           RecordIni(package.mergedIni, target, data);
                       }
                       return true;
                   });
}

// Reads the SOFTPKG attributes. False when the element is passed over.
bool ReadPackageHead(const MarkupIndex& index, string_view attributes, string_view content,
                     PackageHead& head) {
    std::optional<std::string> name = Attribute(attributes, "NAME");
    std::optional<std::string> version = Attribute(attributes, "VERSION");
    if (!name || !version) return false;
    head.name = std::move(*name);
    head.version = std::move(*version);
    head.compatibility = Attribute(attributes, "COMPATIBILITY").value_or(head.version);
    if (std::optional<std::string> oldest = Attribute(attributes, "OLDESTCOMPATIBLEVERSION")) {
        head.oldestCompatibleVersion = Version(*oldest);
    }
    ApplyBraceRule(head.name);

    if (std::optional<std::string> type = Attribute(attributes, "TYPE")) {
        std::optional<model::Visibility> known = ValueOfWord(kVisibilityWords, *type);
        if (!known) return false;
        head.visibility = *known;
    }
    if (std::optional<std::string> hide = Attribute(attributes, "HIDEVERSION")) {
        if (*hide == "YES") {
            head.hideVersion = 1;
        } else if (*hide == "NO") {
            head.hideVersion = 0;
        } else {
            return false;
        }
    }
    head.title = Flattened(FirstContent(index, content, "TITLE"));
    head.abstract = Flattened(FirstContent(index, content, "ABSTRACT"));
    return true;
}

// The folder part of a host path, with its final separator; "./" (".\" on Windows)
// when it has none.
std::string FolderPartOf(const std::string& path) {
    std::string::size_type slash = path.find_last_of(platform::kPathSeparators);
    if (slash == std::string::npos) return std::string(".") + platform::kPathSeparator;
    return path.substr(0, slash + 1);
}

// True when the stack image named by RTS is gone. RTS is a host path, taken
// relative to the CDF file's folder; an empty RTS names no image.
bool StackImageMissing(const std::string& rts, const std::string& cdfPath) {
    if (rts.empty()) return false;
    std::string image = model::ToHostPath(rts);
    if (!model::IsAbsolutePath(image)) image = FolderPartOf(cdfPath) + image;
    return !platform::Host().PathExists(image);
}

// One package from one IMPLEMENTATION of a SOFTPKG described by head.
model::Package MakePackage(const MarkupIndex& index, const PackageHead& head,
                           string_view implementation, bool& unsafe) {
    model::Package package(head.name, head.version, head.visibility, head.rts, head.hideVersion);
    package.compatibility = Version(head.compatibility);
    package.oldestCompatibleVersion = head.oldestCompatibleVersion;
    if (!head.title.empty()) package.identity.title = head.title;
    if (!head.abstract.empty()) package.abstract = head.abstract;
    ReadImplementation(index, package, implementation, unsafe);
    return package;
}

// Appends the packages of one SOFTPKG element (one per IMPLEMENTATION). False
// when it names a stack image that is gone, which ends the read.
bool ReadSoftpkg(const MarkupIndex& index, string_view attributes, string_view content,
                 const std::string& path, StackImages images,
                 std::deque<model::Package>& packages) {
    if (!Attribute(attributes, "NAME") || !Attribute(attributes, "VERSION")) return true;
    PackageHead head;
    head.rts = AttributeOrEmpty(attributes, "RTS");
    if (images == StackImages::Checked && StackImageMissing(head.rts, path)) return false;
    if (!ReadPackageHead(index, attributes, content, head)) return true;

    const std::size_t before = packages.size();
    bool unsafe = false;
    ForEachElement(index, content, "IMPLEMENTATION", LastElement::IfContent,
                   [&](string_view, string_view implementation) {
                       packages.push_back(MakePackage(index, head, implementation, unsafe));
                       return true;
                   });
    // A file name that could smuggle lines into an action script passes the
    // whole SOFTPKG over.
    if (unsafe) {
        while (packages.size() > before) packages.pop_back();
    }
    return true;
}

// Returns false when a missing stack image ended the read.
bool ReadPackages(const MarkupIndex& index, string_view text, const std::string& path,
                  StackImages images, std::deque<model::Package>& packages) {
    return ForEachElement(index, text, "SOFTPKG", LastElement::IfAttributesOrContent,
                          [&](string_view attributes, string_view content) {
                              return ReadSoftpkg(index, attributes, content, path, images,
                                                 packages);
                          });
}

// ---- section pass -----------------------------------------------------------------------

void ReadSections(const MarkupIndex& index, string_view text,
                  std::deque<model::Section>& sections) {
    ForEachElement(index, text, "SECTION", LastElement::IfAttributesOrContent,
                   [&](string_view a, string_view c) {
                       std::optional<std::string> name = Attribute(a, "NAME");
                       std::optional<std::string> version = Attribute(a, "VERSION");
                       if (!name || !version) return true;
                       sections.emplace_back();
                       model::Section& section = sections.back();
                       section.identity = Identity{std::move(*name), Version(*version),
                                                   AttributeOrEmpty(a, "TITLE")};
                       section.features = ReadFeatures(index, c);
                       string_view abstract = FirstContent(index, c, "ABSTRACT");
                       if (!abstract.empty()) section.abstract = Flattened(abstract);
                       return true;
                   });
}

// Why the file at path could not be loaded, as a finding.
ReadFinding LoadFailure(const std::string& path) {
    platform::HostServices& host = platform::Host();
    std::string why = "cannot be read";
    if (!host.PathExists(path)) {
        why = "does not exist";
    } else if (!host.FileExists(path)) {
        why = "is not a regular file";
    } else if (std::optional<std::uint64_t> size = host.FileSize(path);
               size && *size > platform::kMaxTextFileSize) {
        why = "holds " + std::to_string(*size) + " bytes, more than the limit of " +
              std::to_string(platform::kMaxTextFileSize) + ": nothing is read";
    } else {
        why = "cannot be opened or read (or memory ran out)";
    }
    return ReadFinding{0, FindingSeverity::Error, "io", "the file " + why};
}

}  // namespace

model::ResultCode ReadCdfFile(const std::string& path, CdfContent& content, ReadFindings* findings,
                              StackImages images) {
    // What is read here is copied or given an owner by the caller before it is handed out;
    // the intermediate objects stay out of the handle registry.
    model::UnregisteredHandles unregistered;
    std::optional<std::string> loaded = ReadTextFile(path);
    if (!loaded) {
        if (findings != nullptr) findings->push_back(LoadFailure(path));
        return model::ResultCode::FileIoError;
    }
    const string_view text = *loaded;
    // Every look-up below is answered from one pass over the text.
    MarkupIndex index;
    index.Build(text);

    // Only files of a format version below 4.0 are understood; a file without a
    // version line has the empty version and is read.
    string_view versionLine = FirstAttributes(index, text, "?CDF");
    if (!model::Lower(Version(AttributeOrEmpty(versionLine, "VERSION")), Version("4.0"))) {
        if (findings != nullptr) {
            findings->push_back(
                ReadFinding{0, FindingSeverity::Error, "unsupportedVersion",
                            "format version " + AttributeOrEmpty(versionLine, "VERSION") +
                                " is not read (only versions below 4.0 are): nothing is taken"});
        }
        return model::ResultCode::UnsupportedFormatVersion;
    }
    if (findings != nullptr) LintCdfText(text, index, path, *findings);

    ReadStacks(index, text, content.stacks);
    if (!ReadPackages(index, text, path, images, content.packages)) {
        content.missingStackImage = true;
        return model::ResultCode::Success;
    }
    // Sections are read into a deque too, and handed over into a list of the right size.
    std::deque<model::Section> sections;
    ReadSections(index, text, sections);
    content.sections.reserve(content.sections.size() + sections.size());
    for (model::Section& section : sections) content.sections.push_back(std::move(section));
    if (findings != nullptr && content.NothingToTake()) {
        // The lint walk has said why; the note sums it up.
        findings->push_back(ReadFinding{0, FindingSeverity::Warning, "nothingRead",
                                        "the file gives no package, stack or section"});
    }
    return model::ResultCode::Success;
}

}  // namespace rtplan::formats
