// SPDX-License-Identifier: Apache-2.0
// Reads the description, feature, section, stack and pair-list texts of the library.
#include "info_text.h"

namespace rtplan::tool {

namespace {

// Every line of text, empty ones included; the line end after the last line does not
// start another.
std::vector<std::string> AllLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> SplitAt(std::string_view text, char separator) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string Field(const std::vector<std::string>& fields, std::size_t index) {
    return index < fields.size() ? fields[index] : std::string();
}

FeatureLine FeatureFromFields(const std::vector<std::string>& fields) {
    return FeatureLine{Field(fields, 0), Field(fields, 1), Field(fields, 2)};
}

}  // namespace

bool TitleEndsWithVersion(const std::string& title, const std::string& version) {
    return !version.empty() && title.size() > version.size() &&
           title.compare(title.size() - version.size(), version.size(), version) == 0 &&
           title[title.size() - version.size() - 1] == ' ';
}

std::string DisplayName(const IdentityText& identity, bool withVersion) {
    std::string text = identity.title.empty() ? identity.name : identity.title;
    if (withVersion && !identity.version.empty() &&
        !TitleEndsWithVersion(identity.title, identity.version))
        text += " " + identity.version;
    return text;
}

std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields = SplitAt(line, '\t');
    if (fields.empty()) fields.emplace_back();
    return fields;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    for (std::string& line : AllLines(text)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

ComponentInfo ParseComponentInfo(std::string_view text) {
    std::vector<std::string> lines = AllLines(text);
    lines.resize(10);
    ComponentInfo info;
    info.identity = IdentityText{lines[0], lines[2], lines[1]};
    info.processors = lines[3];
    // Each OS entry is its name, one space and its version text, the entries joined by ",".
    for (const std::string& entry : SplitAt(lines[4], ',')) {
        std::size_t space = entry.rfind(' ');
        if (space == std::string::npos) {
            info.osEntries.push_back(OsEntryText{entry, std::string()});
        } else {
            info.osEntries.push_back(OsEntryText{entry.substr(0, space), entry.substr(space + 1)});
        }
    }
    info.visibility = lines[5];
    info.abstract = lines[6];
    info.deviceClasses = SplitAt(lines[7], ',');
    info.versionHidden = lines[8] == "version_hidden";
    info.oldestCompatibleVersion = lines[9];
    return info;
}

std::vector<PairLine> ParsePairList(std::string_view text) {
    std::vector<PairLine> pairs;
    for (const std::string& line : AllLines(text)) {
        if (line.empty()) continue;
        std::vector<std::string> fields = SplitFields(line);
        PairLine pair;
        pair.needed = IdentityText{Field(fields, 0), Field(fields, 1), Field(fields, 2)};
        pair.holder = IdentityText{Field(fields, 3), Field(fields, 4), Field(fields, 5)};
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

std::vector<FeatureLine> ParseFeatures(std::string_view text) {
    std::vector<FeatureLine> features;
    for (const std::string& line : AllLines(text)) {
        if (!line.empty()) features.push_back(FeatureFromFields(SplitFields(line)));
    }
    return features;
}

SectionInfo ParseSectionInfo(std::string_view text) {
    std::vector<std::string> lines = AllLines(text);
    SectionInfo info;
    if (lines.empty()) return info;
    std::vector<std::string> head = SplitFields(lines[0]);
    info.identity = IdentityText{Field(head, 0), Field(head, 1), Field(head, 2)};
    info.abstract = Field(head, 3);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (!lines[i].empty()) info.features.push_back(FeatureFromFields(SplitFields(lines[i])));
    }
    return info;
}

StackInfo ParseStackInfo(std::string_view text) {
    std::vector<std::string> lines = AllLines(text);
    StackInfo info;
    if (lines.size() < 5) lines.resize(5);
    info.name = lines[0];
    info.title = lines[1];
    info.abstract = lines[2];
    info.type = lines[3];
    info.group = lines[4];
    for (std::size_t i = 5; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        std::vector<std::string> fields = SplitFields(lines[i]);
        info.items.push_back(StackItemText{
            IdentityText{Field(fields, 0), Field(fields, 1), Field(fields, 2)}, Field(fields, 3)});
    }
    return info;
}

std::string StackTitle(const StackInfo& info) {
    if (!info.title.empty()) return info.title;
    return info.items.empty() ? std::string(kEmptyStackTitle) : info.name;
}

std::string StackLabel(const StackInfo& info) {
    std::string title = StackTitle(info);
    return title == info.name ? title : title + " (" + info.name + ")";
}

}  // namespace rtplan::tool
