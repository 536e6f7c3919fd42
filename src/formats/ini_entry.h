// Lists of INI documents named by their target path: a component's merged INI
// data and a configuration's target INI files.
#ifndef RTPLAN_FORMATS_INI_ENTRY_H
#define RTPLAN_FORMATS_INI_ENTRY_H

#include <string>
#include <string_view>
#include <vector>

#include "formats/ini_data.h"

namespace rtplan::formats {

// One named INI document. `name` is a target path in the form NormalizeTargetPath
// gives; `changed` tells the target output which documents to write. It is set
// by MergeIniLists, RemoveIniLists and CloseAllKeys and cleared only by RecordIni.
struct IniEntry {
    std::string name;
    IniData content;
    bool changed = false;
};

// Entries in insertion order. A pointer from FindIniEntry is valid until the
// list next grows.
using IniEntryList = std::vector<IniEntry>;

// The first entry whose name equals `name` ignoring case, or null.
IniEntry* FindIniEntry(IniEntryList& list, std::string_view name);
const IniEntry* FindIniEntry(const IniEntryList& list, std::string_view name);

// Records `content` under NormalizeTargetPath(name): an entry of that name has its
// content replaced (not merged) and its changed mark cleared; otherwise a new
// entry is appended, unchanged.
void RecordIni(IniEntryList& list, std::string_view name, const IniData& content);

// For each entry of `other` in order: merged (AddIni) into the entry of the same
// name in `list`, which is marked changed, or appended as a copy marked changed.
// Names are not normalised again. `other` may be `list` itself.
void MergeIniLists(IniEntryList& list, const IniEntryList& other);

// For each entry of `other` in order: subtracted (SubtractIni) from the entry of
// the same name in `list`, which is marked changed even when nothing was removed.
// Entries are never removed from `list`. `other` may be `list` itself.
void RemoveIniLists(IniEntryList& list, const IniEntryList& other);

// Closes every key of every entry and marks every entry changed.
void CloseAllKeys(IniEntryList& list);

// The target form of a path: every "\" becomes "/", a leading "c:" (lower-case c
// only) is dropped, and a "/" is put in front unless the path begins with one
// ("c:\vtx-rt.ini" and "vtx-rt.ini" give "/vtx-rt.ini"; "" gives "/").
std::string NormalizeTargetPath(std::string_view path);

}  // namespace rtplan::formats

#endif  // RTPLAN_FORMATS_INI_ENTRY_H
