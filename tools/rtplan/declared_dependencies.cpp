// SPDX-License-Identifier: Apache-2.0
// Reads the DEPENDENCY elements of CDF files with a small markup scanner.
#include "declared_dependencies.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

namespace rtplan::tool {

namespace fs = std::filesystem;

namespace {

// Changes ASCII letters only, whatever the locale, so the 8-bit code page bytes in CDF texts pass
// through unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperText(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = Upper(c);
    return upper;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One tag: its upper-cased name, whether it ends an element or closes itself, and the
// value of the attributes the reader wants.
struct Tag {
    std::string name;
    bool end = false;
    bool selfClosing = false;
    // Attribute values keep the letter case of the file, unlike the tag name, and stay empty when
    // the attribute is missing.
    std::string nameAttribute;
    std::string version;
    std::string type;
};

// Reads the tag that starts at text[at] == '<'; at moves past it. Nothing for markup that
// is not an element tag (passed over) or does not parse (at becomes npos).
std::optional<Tag> NextTag(std::string_view text, std::size_t& at) {
    // The order matters: "<!" also matches the start of a comment or CDATA section and would end
    // it at the first '>', cutting <!-- a > b --> short, so it comes last.
    static const std::pair<std::string_view, std::string_view> kSkipped[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
    for (const auto& [open, close] : kSkipped) {
        if (text.substr(at, open.size()) == open) {
            std::size_t end = text.find(close, at + open.size());
            // Markup that is never closed leaves at as npos, which ends the whole reading.
            at = end == std::string_view::npos ? end : end + close.size();
            return std::nullopt;
        }
    }
    Tag tag;
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '/') {
        tag.end = true;
        ++i;
    }
    std::size_t nameStart = i;
    while (i < text.size() && !IsSpace(text[i]) && text[i] != '>' && text[i] != '/') ++i;
    tag.name = UpperText(text.substr(nameStart, i - nameStart));
    // Each pass takes one thing: the closing '>', a '/', or an attribute with its optional value.
    // Running out of text leaves the loop for the failure return below.
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        if (i >= text.size()) break;
        if (text[i] == '>') {
            at = i + 1;
            return tag;
        }
        if (text[i] == '/') {
            tag.selfClosing = true;
            ++i;
            continue;
        }
        std::size_t keyStart = i;
        while (i < text.size() && !IsSpace(text[i]) && text[i] != '=' && text[i] != '>') ++i;
        std::string key = UpperText(text.substr(keyStart, i - keyStart));
        while (i < text.size() && IsSpace(text[i])) ++i;
        std::string value;
        if (i < text.size() && text[i] == '=') {
            ++i;
            while (i < text.size() && IsSpace(text[i])) ++i;
            if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                // Only the same kind of quote closes the value, so it may contain the other kind,
                // spaces or a '>'. Without a closing quote the tag does not parse.
                std::size_t close = text.find(text[i], i + 1);
                if (close == std::string_view::npos) break;
                value = std::string(text.substr(i + 1, close - i - 1));
                i = close + 1;
            } else {
                std::size_t valueStart = i;
                while (i < text.size() && !IsSpace(text[i]) && text[i] != '>') ++i;
                value = std::string(text.substr(valueStart, i - valueStart));
            }
        }
        // Keys are upper-cased, so they match in any letter case. When an attribute is repeated,
        // the last value wins.
        if (key == "NAME") tag.nameAttribute = value;
        if (key == "VERSION") tag.version = value;
        if (key == "TYPE") tag.type = value;
    }
    at = std::string_view::npos;
    return std::nullopt;
}

// A GUID name ("{...}") is compared upper-cased, as the catalogue keeps it.
std::string CatalogueName(const std::string& name) {
    // Other names keep their letter case: {ab-1} becomes {AB-1}, while Tools stays Tools.
    return !name.empty() && name.front() == '{' ? UpperText(name) : name;
}

bool EndsWithCdf(const fs::path& path) {
    std::string name = path.filename().string();
    // The length test keeps substr in range and also leaves out a file called just .cdf, which has
    // no name before the extension.
    return name.size() > 4 && UpperText(name.substr(name.size() - 4)) == ".CDF";
}

void ReadFileInto(const fs::path& file, std::vector<DeclaredDependency>& into) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    // An empty file sets the stream's fail bit here, which does no harm: the text stays empty and
    // yields no dependencies.
    text << in.rdbuf();
    std::vector<DeclaredDependency> found = ReadDeclaredDependencies(text.str());
    into.insert(into.end(), found.begin(), found.end());
}

}  // namespace

// Two optionals hold the reader's place: package is set inside an outer SOFTPKG, and dependency
// inside a DEPENDENCY of it. For package A 1.0 holding a DEPENDENCY of TYPE "STRICT" around
// SOFTPKG B 2.0, the entry starts as a copy of A, takes B and 2.0 from the inner tag, and is
// stored at the DEPENDENCY end tag as A 1.0 asking strictly for B 2.0.
std::vector<DeclaredDependency> ReadDeclaredDependencies(std::string_view text) {
    std::vector<DeclaredDependency> found;
    // The package SOFTPKG being read, and the DEPENDENCY in it with its SOFTPKG.
    std::optional<DeclaredDependency> package;
    std::optional<DeclaredDependency> dependency;
    std::size_t at = text.find('<');
    while (at != std::string_view::npos) {
        std::optional<Tag> tag = NextTag(text, at);
        if (tag && tag->end) {
            if (tag->name == "DEPENDENCY" && dependency) {
                // A DEPENDENCY in which no SOFTPKG gave a name is dropped.
                if (!dependency->name.empty()) found.push_back(*dependency);
                dependency.reset();
            } else if (tag->name == "SOFTPKG" && !dependency) {
                package.reset();
            }
        } else if (tag && tag->name == "SOFTPKG" && dependency) {
            // While a dependency is open, a SOFTPKG names the package asked for and leaves the
            // declaring one alone. It may close itself or have an end tag, since that end tag is
            // ignored until the DEPENDENCY ends.
            dependency->name = CatalogueName(tag->nameAttribute);
            dependency->version = tag->version;
        } else if (tag && tag->name == "SOFTPKG" && !package && !tag->selfClosing) {
            package = DeclaredDependency{CatalogueName(tag->nameAttribute), tag->version, "", "",
                                         DependencyKind::Loose};
        } else if (tag && tag->name == "DEPENDENCY" && package && !tag->selfClosing) {
            // The copy brings the declaring package's name and version along; the name and version
            // asked for stay empty until the inner SOFTPKG is read.
            dependency = *package;
            // TYPE is compared exactly as written, so a missing or lower-case value counts as
            // loose.
            dependency->kind = tag->type == "EXACT"    ? DependencyKind::Exact
                               : tag->type == "STRICT" ? DependencyKind::Strict
                                                       : DependencyKind::Loose;
        }
        if (at != std::string_view::npos) at = text.find('<', at);
    }
    return found;
}

// Folders are read before single files, and nothing is merged: a file listed by itself that also
// lies below a folder gives its dependencies twice. Single files are read whatever their
// extension.
std::vector<DeclaredDependency> ReadDeclaredDependencies(const std::vector<fs::path>& folders,
                                                         const std::vector<fs::path>& files) {
    std::vector<DeclaredDependency> found;
    for (const fs::path& folder : folders) {
        std::error_code ec;
        // With the error code these calls report trouble instead of throwing. A missing folder is
        // passed over, and a walk that fails midway keeps what it had found.
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->is_regular_file(ec) && EndsWithCdf(it->path())) ReadFileInto(it->path(), found);
        }
    }
    for (const fs::path& file : files) ReadFileInto(file, found);
    return found;
}

// The default covers Loose, matching the reader, which falls back to that kind. The words are
// string literals, so callers have nothing to free.
const char* DependencyKindWord(DependencyKind kind) {
    switch (kind) {
        case DependencyKind::Exact:
            return "exact";
        case DependencyKind::Strict:
            return "strict";
        default:
            return "loose";
    }
}

std::string AcceptedVersionsText(DependencyKind kind, const std::string& version) {
    switch (kind) {
        case DependencyKind::Exact:
            return "exactly " + version;
        case DependencyKind::Strict:
            return version + " or one compatible with it";
        default:
            return version + " or later";
    }
}

}  // namespace rtplan::tool
