// SPDX-License-Identifier: Apache-2.0
// Reads the texts the library hands out: component and stack descriptions, section
// descriptions, feature lists, pair lists and line lists.
#ifndef RTPLAN_TOOLS_RTPLAN_INFO_TEXT_H
#define RTPLAN_TOOLS_RTPLAN_INFO_TEXT_H

#include <string>
#include <string_view>
#include <vector>

namespace rtplan::tool {

// A name, version text and title as the library writes them.
struct IdentityText {
    std::string name;
    std::string version;
    std::string title;
};

// The title when there is one, otherwise the name; with the version after it unless the
// title already ends with it ("Nimbus RTOS 12.1").
std::string DisplayName(const IdentityText& identity, bool withVersion = true);
bool TitleEndsWithVersion(const std::string& title, const std::string& version);

// What the tool prints for an empty field in running text ("device group (none)").
inline const std::string kNoneText = "(none)";

// One OS entry of a component: "Nimbus" and "11.0" (empty when the entry has none).
struct OsEntryText {
    std::string name;
    std::string version;
};

// The ten lines of a component or package description.
struct ComponentInfo {
    IdentityText identity;
    std::string processors;  // as stored: comma-joined, upper case
    std::vector<OsEntryText> osEntries;
    std::string visibility;  // "visible", "hidden", "system"
    std::string abstract;
    std::vector<std::string> deviceClasses;
    bool versionHidden = false;
    std::string oldestCompatibleVersion;
};

ComponentInfo ParseComponentInfo(std::string_view text);

// One line of a pair list: what is needed (or named), then who needs or blocks it.
struct PairLine {
    IdentityText needed;
    IdentityText holder;
};

std::vector<PairLine> ParsePairList(std::string_view text);

// One line of a feature list.
struct FeatureLine {
    std::string name;
    std::string version;
    std::string select;  // "YES", "NO", "TARGET", "YESDEPS"
};

std::vector<FeatureLine> ParseFeatures(std::string_view text);

struct SectionInfo {
    IdentityText identity;
    std::string abstract;
    std::vector<FeatureLine> features;
};

SectionInfo ParseSectionInfo(std::string_view text);

struct StackItemText {
    IdentityText identity;
    std::string kind;  // "REQUIRED", "ADDON", "ADDONDEP"
};

struct StackInfo {
    std::string name;
    std::string title;
    std::string abstract;
    std::string type;  // "GOLD", "PREDEFINED", "USERDEFINED"
    std::string group;
    std::vector<StackItemText> items;
};

StackInfo ParseStackInfo(std::string_view text);

// What a stack is called wherever the tool shows it or is given it: its title, or for the
// untitled built-in empty stack "(empty stack)" (an untitled stack with items: its name).
inline constexpr const char* kEmptyStackTitle = "(empty stack)";
std::string StackTitle(const StackInfo& info);
// "Logging Station ({0B7E4A29-...})".
std::string StackLabel(const StackInfo& info);

// The non-empty lines of a text (the INI file list).
std::vector<std::string> SplitLines(std::string_view text);

// The fields of one line, split at every TAB.
std::vector<std::string> SplitFields(std::string_view line);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_INFO_TEXT_H
