// SPDX-License-Identifier: Apache-2.0
// The lint walk over a CDF text: every element at every depth, checked against the
// elements and attributes the reader knows in that place, with the line it starts on.
#include "formats/cdf_lint.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/markup_index.h"
#include "model/path_rules.h"
#include "platform/host_paths.h"
#include "platform/host_services.h"

namespace rtplan::formats {
namespace {

using View = std::string_view;

// More findings than this for one file are summed up in a last note.
constexpr std::size_t kMaxFindings = 1000;
// Elements nested deeper than this are not checked.
constexpr std::size_t kMaxDepth = 64;

// Where an element stands, which decides what may stand inside it.
enum class Place {
    Top,             // the file, or an element the reader looks through
    Package,         // a SOFTPKG the package pass reads
    Reference,       // the SOFTPKG inside a DEPENDENCY or FEATURE
    Implementation,  // IMPLEMENTATION
    Os,              // OS
    Stack,           // STACK
    Section,         // SECTION
    Dependency,      // DEPENDENCY, FEATURE: a reference inside
    Text,            // TITLE, ABSTRACT, MERGEINI: text only
    Empty,           // the rest: nothing inside
};

struct Rule {
    View element;
    Place inside;                  // where the element may stand
    Place place;                   // what its content is
    std::vector<View> attributes;  // what it may carry
};

const std::vector<Rule>& Rules() {
    static const std::vector<Rule> rules = {
        {"?CDF", Place::Top, Place::Empty, {"VERSION"}},
        {"?xml", Place::Top, Place::Empty, {"version", "encoding", "standalone"}},
        {"INSTALLATION", Place::Top, Place::Top, {}},
        {"SOFTPKG",
         Place::Top,
         Place::Package,
         {"NAME", "VERSION", "TYPE", "HIDEVERSION", "COMPATIBILITY", "OLDESTCOMPATIBLEVERSION",
          "RTS"}},
        {"STACK", Place::Top, Place::Stack, {"NAME", "TYPE", "GROUP"}},
        {"SECTION", Place::Top, Place::Section, {"NAME", "VERSION", "TITLE"}},
        {"TITLE", Place::Package, Place::Text, {}},
        {"ABSTRACT", Place::Package, Place::Text, {}},
        {"IMPLEMENTATION", Place::Package, Place::Implementation, {}},
        {"CODEBASE",
         Place::Implementation,
         Place::Empty,
         {"FILENAME", "TARGET", "VERSION", "TYPE"}},
        {"DEPENDENCY", Place::Implementation, Place::Dependency, {"TYPE"}},
        {"FEATURE",
         Place::Implementation,
         Place::Dependency,
         {"SELECT", "NAME", "VERSION", "TITLE"}},
        {"MERGEINI", Place::Implementation, Place::Text, {"FILENAME", "TARGET"}},
        {"OS", Place::Implementation, Place::Os, {"VALUE"}},
        {"PROCESSOR", Place::Implementation, Place::Empty, {"VALUE"}},
        {"DEVICECLASS", Place::Implementation, Place::Empty, {"VALUE"}},
        {"OSVERSION", Place::Os, Place::Empty, {"VALUE"}},
        {"SOFTPKG", Place::Dependency, Place::Reference, {"NAME", "VERSION"}},
        {"TITLE", Place::Reference, Place::Text, {}},
        {"TITLE", Place::Stack, Place::Text, {}},
        {"ABSTRACT", Place::Stack, Place::Text, {}},
        {"OS", Place::Stack, Place::Os, {"VALUE"}},
        {"PROCESSOR", Place::Stack, Place::Empty, {"VALUE"}},
        {"DEVICECLASS", Place::Stack, Place::Empty, {"VALUE"}},
        {"STACKITEM",
         Place::Stack,
         Place::Text,
         {"NAME", "VERSION", "TITLE", "OLDESTCOMPATIBLEVERSION", "TYPE"}},
        {"FEATURE", Place::Section, Place::Dependency, {"SELECT", "NAME", "VERSION", "TITLE"}},
        {"ABSTRACT", Place::Section, Place::Text, {}},
    };
    return rules;
}

const Rule* FindRule(View element, Place inside) {
    for (const Rule& rule : Rules()) {
        if (rule.element == element && rule.inside == inside) return &rule;
    }
    return nullptr;
}

// What an element's attribute text says, read leniently: NAME="value", NAME=value or NAME.
struct Attribute {
    View name;
    View value;
    bool quoted = false;  // written NAME="value", the only form the reader takes
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\a'; }

std::vector<Attribute> ReadAttributes(View text) {
    std::vector<Attribute> attributes;
    std::size_t p = 0;
    auto skipSpace = [&] {
        while (p < text.size() && IsSpace(text[p])) ++p;
    };
    for (;;) {
        skipSpace();
        if (p >= text.size()) return attributes;
        const std::size_t start = p;
        while (p < text.size() && !IsSpace(text[p]) && text[p] != '=') ++p;
        Attribute attribute;
        attribute.name = text.substr(start, p - start);
        skipSpace();
        if (p < text.size() && text[p] == '=') {
            ++p;
            skipSpace();
            if (p < text.size() && text[p] == '"') {
                const std::size_t close = text.find('"', p + 1);
                const std::size_t end = close == View::npos ? text.size() : close;
                attribute.value = text.substr(p + 1, end - p - 1);
                attribute.quoted = true;
                p = close == View::npos ? text.size() : close + 1;
            } else {
                const std::size_t valueStart = p;
                while (p < text.size() && !IsSpace(text[p])) ++p;
                attribute.value = text.substr(valueStart, p - valueStart);
            }
        }
        if (!attribute.name.empty()) attributes.push_back(attribute);
        if (p == start) ++p;  // a lone "=" or quote
    }
}

const Attribute* FindAttribute(const std::vector<Attribute>& attributes, View name) {
    for (const Attribute& attribute : attributes) {
        if (attribute.name == name) return &attribute;
    }
    return nullptr;
}

bool IsNumericVersion(View value) {
    if (value.empty() || value.front() == '.' || value.back() == '.') return false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '.' ? value[i - 1] == '.' : (c < '0' || c > '9')) return false;
    }
    return true;
}

bool OneOf(View value, std::initializer_list<View> words) {
    return std::find(words.begin(), words.end(), value) != words.end();
}

std::string Quoted(View text) { return "\"" + std::string(text) + "\""; }

class Linter {
public:
    Linter(View text, const MarkupIndex& index, const std::string& path, ReadFindings& findings)
        : text_(text), index_(index), path_(path), findings_(findings) {
        for (std::size_t at = text.find('\n'); at != View::npos; at = text.find('\n', at + 1)) {
            lineEnds_.push_back(at);
        }
    }

    void Run() {
        struct Pending {
            View view;
            Place place;
            View owner;  // the element whose content the view is; empty for the file
            std::size_t depth;
        };
        std::vector<Pending> pending{{text_, Place::Top, View(), 0}};
        while (!pending.empty()) {
            const Pending current = pending.back();
            pending.pop_back();
            std::vector<Pending> inner;  // kept in document order
            View position = current.view;
            for (;;) {
                View name;
                View attributes;
                View content;
                const std::optional<View> next =
                    index_.FindElement(position, name, attributes, content, true);
                if (name.empty()) break;
                const std::size_t line = LineOf(name.data());
                const Place place = Element(name, attributes, current.place, current.owner, line);
                if (!next) {
                    Add(line, FindingSeverity::Error, "unterminatedElement",
                        content.empty() && attributes.data() + attributes.size() ==
                                               current.view.data() + current.view.size()
                            ? "the start tag of <" + std::string(name) + "> has no \">\""
                            : "<" + std::string(name) + "> has no end tag </" + std::string(name) +
                                  ">: it is closed at the end of " + Enclosing(current.owner));
                }
                if (!content.empty() && place != Place::Text && place != Place::Empty) {
                    if (current.depth + 1 >= kMaxDepth) {
                        Add(line, FindingSeverity::Note, "deepNesting",
                            "elements nested deeper than " + std::to_string(kMaxDepth) +
                                " levels are not checked");
                    } else {
                        inner.push_back({content, place, name, current.depth + 1});
                    }
                } else if (!content.empty() && place == Place::Empty) {
                    Add(line, FindingSeverity::Warning, "unexpectedContent",
                        "the content of <" + std::string(name) + "> is not read");
                }
                if (!next) break;
                position = *next;
            }
            for (auto it = inner.rbegin(); it != inner.rend(); ++it) pending.push_back(*it);
        }
        std::stable_sort(
            findings_.begin() + static_cast<std::ptrdiff_t>(first_), findings_.end(),
            [](const ReadFinding& a, const ReadFinding& b) { return a.line < b.line; });
        if (dropped_ > 0) {
            Add(0, FindingSeverity::Note, "moreFindings",
                std::to_string(dropped_) + " more findings are not listed");
        }
    }

private:
    std::size_t LineOf(const char* at) const {
        const auto position = static_cast<std::size_t>(at - text_.data());
        return 1 + static_cast<std::size_t>(
                       std::lower_bound(lineEnds_.begin(), lineEnds_.end(), position) -
                       lineEnds_.begin());
    }

    void Add(std::size_t line, FindingSeverity severity, const char* kind, std::string message) {
        if (findings_.size() - first_ >= kMaxFindings && std::string_view(kind) != "moreFindings") {
            ++dropped_;
            return;
        }
        findings_.push_back(ReadFinding{line, severity, kind, std::move(message)});
    }

    static std::string Enclosing(View owner) {
        return owner.empty() ? std::string("the file") : "<" + std::string(owner) + ">";
    }

    // Checks one element; returns what its content is.
    Place Element(View name, View attributeText, Place inside, View owner, std::size_t line) {
        const std::string element(name);
        const Rule* rule = FindRule(name, inside);
        if (rule == nullptr) {
            if (inside == Place::Package && name == "SOFTPKG") {
                Add(line, FindingSeverity::Warning, "nestingSkipped",
                    "<SOFTPKG> inside <SOFTPKG> is not read as a package of its own");
                return Place::Package;
            }
            if (inside == Place::Implementation && name == "IMPLEMENTATION") {
                Add(line, FindingSeverity::Warning, "nestingSkipped",
                    "<IMPLEMENTATION> inside <IMPLEMENTATION> is not read as one of its own");
                return Place::Implementation;
            }
            if (inside == Place::Text || inside == Place::Empty) {
                Add(line, FindingSeverity::Warning, "unexpectedElement",
                    "<" + element + "> inside " + Enclosing(owner) + " is read as text");
                return Place::Text;
            }
            Add(line, FindingSeverity::Warning, "unknownElement",
                "<" + element + "> is not known inside " + Enclosing(owner) +
                    (inside == Place::Top ? "; the reader looks through it" : "; passed over"));
            return inside == Place::Top ? Place::Top : Place::Text;
        }
        const std::vector<Attribute> attributes = ReadAttributes(
            name.front() == '?' && !attributeText.empty() && attributeText.back() == '?'
                ? attributeText.substr(0, attributeText.size() - 1)
                : attributeText);
        for (const Attribute& attribute : attributes) {
            if (std::find(rule->attributes.begin(), rule->attributes.end(), attribute.name) ==
                rule->attributes.end()) {
                Add(line, FindingSeverity::Warning, "unknownAttribute",
                    "<" + element + "> has an attribute " + std::string(attribute.name) +
                        " that is not known; it is passed over");
            } else if (!attribute.quoted) {
                Add(line, FindingSeverity::Error, "unquotedAttribute",
                    "<" + element + "> attribute " + std::string(attribute.name) +
                        " is not written as NAME=\"value\"; the reader does not see it");
            }
        }
        CheckValues(element, attributes, rule->place, line);
        return rule->place;
    }

    void CheckVersion(const std::string& element, const std::vector<Attribute>& attributes,
                      View name, std::size_t line) {
        const Attribute* attribute = FindAttribute(attributes, name);
        if (attribute != nullptr && attribute->quoted && !IsNumericVersion(attribute->value)) {
            Add(line, FindingSeverity::Error, "badVersion",
                "<" + element + "> " + std::string(name) + "=" + Quoted(attribute->value) +
                    " is not a version number (digits and dots); it is read as " +
                    (attribute->value.empty() ? "no version" : "the numbers found in it"));
        }
    }

    void CheckWord(const std::string& element, const std::vector<Attribute>& attributes, View name,
                   std::initializer_list<View> words, FindingSeverity severity,
                   const char* consequence, std::size_t line) {
        const Attribute* attribute = FindAttribute(attributes, name);
        if (attribute != nullptr && attribute->quoted && !OneOf(attribute->value, words)) {
            Add(line, severity, "badValue",
                "<" + element + "> " + std::string(name) + "=" + Quoted(attribute->value) +
                    " is not known: " + consequence);
        }
    }

    void CheckPath(const std::string& element, const std::vector<Attribute>& attributes, View name,
                   std::size_t line) {
        const Attribute* attribute = FindAttribute(attributes, name);
        if (attribute != nullptr && attribute->value.find_first_of("\t\r\n") != View::npos) {
            Add(line, FindingSeverity::Error, "unsafePath",
                "<" + element + "> " + std::string(name) +
                    " holds a TAB or line break: the whole package is passed over");
        }
    }

    void CheckValues(const std::string& element, const std::vector<Attribute>& attributes,
                     Place place, std::size_t line) {
        for (View version : {"VERSION", "COMPATIBILITY", "OLDESTCOMPATIBLEVERSION"}) {
            CheckVersion(element, attributes, version, line);
        }
        if (element == "OSVERSION") CheckVersion(element, attributes, "VALUE", line);
        // The reader sees only attributes written NAME="value".
        auto given = [&](View name) {
            const Attribute* attribute = FindAttribute(attributes, name);
            return attribute != nullptr && attribute->quoted;
        };
        const bool named = given("NAME");
        const bool versioned = given("VERSION");
        if (place == Place::Package || element == "SECTION") {
            if (!named || !versioned) {
                Add(line, FindingSeverity::Error, "missingAttribute",
                    "<" + element + "> without " +
                        (!named && !versioned ? "NAME and VERSION"
                         : !named             ? "NAME"
                                              : "VERSION") +
                        " is passed over");
            }
        }
        if (place == Place::Package) {
            CheckWord(element, attributes, "TYPE", {"HIDDEN", "VISIBLE", "SYSTEM"},
                      FindingSeverity::Error, "the package is passed over", line);
            CheckWord(element, attributes, "HIDEVERSION", {"YES", "NO"}, FindingSeverity::Error,
                      "the package is passed over", line);
            const Attribute* rts = FindAttribute(attributes, "RTS");
            if (rts != nullptr && !rts->value.empty() && !Exists(rts->value)) {
                Add(line, FindingSeverity::Warning, "missingStackImage",
                    "the stack image " + Quoted(rts->value) +
                        " is gone: nothing is taken from this file");
            }
        } else if (element == "STACK") {
            CheckWord(element, attributes, "TYPE", {"GOLD", "PREDEFINED", "USERDEFINED"},
                      FindingSeverity::Error, "the stack keeps only its name", line);
        } else if (element == "STACKITEM") {
            CheckWord(element, attributes, "TYPE", {"ADDON", "ADDONDEP", "REQUIRED"},
                      FindingSeverity::Warning, "the item is taken as required", line);
        } else if (element == "DEPENDENCY") {
            CheckWord(element, attributes, "TYPE", {"EXACT", "STRICT", "LOOSE"},
                      FindingSeverity::Warning, "the dependency is taken as loose", line);
        } else if (element == "CODEBASE") {
            CheckWord(element, attributes, "TYPE", {"OPTIONAL", "SYSTEM", "NORMAL"},
                      FindingSeverity::Warning, "the file is taken as a normal one", line);
            CheckPath(element, attributes, "FILENAME", line);
            CheckPath(element, attributes, "TARGET", line);
        } else if (element == "FEATURE") {
            CheckWord(element, attributes, "SELECT", {"YES", "NO", "TARGET", "YESDEPS"},
                      FindingSeverity::Warning, "the feature is taken as selected", line);
        } else if (element == "MERGEINI") {
            CheckPath(element, attributes, "FILENAME", line);
            CheckPath(element, attributes, "TARGET", line);
            const Attribute* file = FindAttribute(attributes, "FILENAME");
            if (file != nullptr && !file->value.empty() && !Exists(file->value)) {
                Add(line, FindingSeverity::Error, "missingFile",
                    "the INI file " + Quoted(file->value) + " of <MERGEINI> is not there");
            }
        }
    }

    // Whether a file named in the CDF file (relative to its folder unless absolute) exists.
    bool Exists(View name) const {
        std::string file = model::ToHostPath(name);
        if (!model::IsAbsolutePath(file)) {
            const std::size_t slash = path_.find_last_of(platform::kPathSeparators);
            file = (slash == std::string::npos ? std::string() : path_.substr(0, slash + 1)) + file;
        }
        return platform::Host().PathExists(file);
    }

    View text_;
    const MarkupIndex& index_;
    const std::string& path_;
    ReadFindings& findings_;
    std::size_t first_ = findings_.size();
    std::size_t dropped_ = 0;
    std::vector<std::size_t> lineEnds_;
};

}  // namespace

void LintCdfText(View text, const MarkupIndex& index, const std::string& path,
                 ReadFindings& findings) {
    Linter(text, index, path, findings).Run();
}

const char* SeverityWord(FindingSeverity severity) {
    switch (severity) {
        case FindingSeverity::Error:
            return "error";
        case FindingSeverity::Warning:
            return "warning";
        case FindingSeverity::Note:
            break;
    }
    return "note";
}

}  // namespace rtplan::formats
