// SPDX-License-Identifier: Apache-2.0
// Lists of named INI documents: lookup, recording, merging, removal, closing; and
// the INI files a package names merged into its installed component.
#include "formats/ini_entry.h"

#include "formats/ini_data.h"
#include "model/compare_no_case.h"
#include "model/component.h"
#include "model/package.h"
#include "model/path_rules.h"
#include "platform/host_paths.h"

namespace rtplan::formats {

IniEntry* FindIniEntry(IniEntryList& list, std::string_view name) {
    for (IniEntry& entry : list) {
        if (model::EqualNoCase(entry.name, name)) return &entry;
    }
    return nullptr;
}

const IniEntry* FindIniEntry(const IniEntryList& list, std::string_view name) {
    return FindIniEntry(const_cast<IniEntryList&>(list), name);
}

void RecordIni(IniEntryList& list, std::string_view name, const IniData& content) {
    std::string target = NormalizeTargetPath(name);
    if (IniEntry* entry = FindIniEntry(list, target)) {
        if (&entry->content != &content) entry->content = content;
        entry->changed = false;
        return;
    }
    list.push_back(IniEntry{std::move(target), content, false});
}

void MergeIniLists(IniEntryList& list, const IniEntryList& other) {
    // Merging a list into itself reads a copy, since appending may move the entries.
    const IniEntryList copy = &other == &list ? other : IniEntryList();
    const IniEntryList& from = &other == &list ? copy : other;
    for (const IniEntry& source : from) {
        if (IniEntry* entry = FindIniEntry(list, source.name)) {
            AddIni(entry->content, source.content);
            entry->changed = true;
        } else {
            list.push_back(IniEntry{source.name, source.content, true});
        }
    }
}

void RemoveIniLists(IniEntryList& list, const IniEntryList& other) {
    const IniEntryList copy = &other == &list ? other : IniEntryList();
    const IniEntryList& from = &other == &list ? copy : other;
    for (const IniEntry& source : from) {
        if (IniEntry* entry = FindIniEntry(list, source.name)) {
            SubtractIni(entry->content, source.content);
            entry->changed = true;
        }
    }
}

void CloseAllKeys(IniEntryList& list) {
    for (IniEntry& entry : list) {
        for (IniSection& section : entry.content.sections) {
            for (IniKey& key : section.keys) key.closed = true;
        }
        entry.changed = true;
    }
}

void KeepUnalteredDocuments(const IniEntryList& before, IniEntryList& rebuilt) {
    for (IniEntry& entry : rebuilt) {
        const IniEntry* was = FindIniEntry(before, entry.name);
        if (was == nullptr) continue;
        if (SameSettings(was->content, entry.content)) {
            entry = *was;
        } else {
            entry.name = was->name;
        }
    }
}

std::string NormalizeTargetPath(std::string_view path) {
    std::string result(path);
    for (char& c : result) {
        if (c == '\\') c = '/';
    }
    if (result.size() >= 2 && result[0] == 'c' && result[1] == ':') result.erase(0, 2);
    if (result.empty() || result[0] != '/') result.insert(result.begin(), '/');
    return result;
}

std::unique_ptr<model::Component> ComponentWithIniFiles(const model::Package& package) {
    auto component = std::make_unique<model::Component>(package);
    for (const model::MergeIniFile& file : package.mergeIniFiles) {
        std::string fileName = model::ToHostPath(file.fileName);
        std::string source = model::IsAbsolutePath(fileName)
                                 ? fileName
                                 : package.folder + platform::kPathSeparator + fileName;
        // A file that cannot be read leaves the content empty; the component is
        // built all the same.
        IniData content;
        (void)LoadIniFile(content, source);
        // Each file gets a list of its own, so two files aimed at the same
        // target are both merged rather than the second replacing the first.
        IniEntryList recorded;
        RecordIni(recorded, file.target, content);
        MergeIniLists(component->mergedIni, recorded);
    }
    return component;
}

}  // namespace rtplan::formats
