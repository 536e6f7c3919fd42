// SPDX-License-Identifier: Apache-2.0
// Lists of INI documents named by their target path (a component's merged INI data and a
// configuration's target INI files): lookup, recording, merging, removal, and the INI
// files a package names read into its installed component.
#ifndef RTPLAN_FORMATS_INI_ENTRY_H
#define RTPLAN_FORMATS_INI_ENTRY_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ini_data.h"
#include "model/ini_document.h"

namespace rtplan::model {
struct Component;
struct Package;
}  // namespace rtplan::model

namespace rtplan::formats {

using model::IniEntry;
using model::IniEntryList;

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

// After `rebuilt` was made anew from the documents of `before`: each entry of
// rebuilt keeps the name its document has in before (the caller's spelling), and
// one that holds the same settings as there (SameSettings) is that entry again,
// content and changed mark, so that a rebuild alone never marks a document changed.
void KeepUnalteredDocuments(const IniEntryList& before, IniEntryList& rebuilt);

// Closes every key of every entry and marks every entry changed.
void CloseAllKeys(IniEntryList& list);

// The target form of a path: every "\" becomes "/", a leading "c:" (lower-case c
// only) is dropped, and a "/" is put in front unless the path begins with one
// ("c:\vtx-rt.ini" and "vtx-rt.ini" give "/vtx-rt.ini"; "" gives "/").
std::string NormalizeTargetPath(std::string_view path);

// The installed component for package: model::Component(package) with the INI
// files named by the package's file-naming MERGEINI entries merged into its
// mergedIni, each file under its own target. A file is read from fileName when it
// is an absolute path, else from folder + "/" + fileName ("\\" taken as "/"); a
// file that cannot be read contributes empty INI content, the component is built
// all the same.
std::unique_ptr<model::Component> ComponentWithIniFiles(const model::Package& package);

}  // namespace rtplan::formats

#endif  // RTPLAN_FORMATS_INI_ENTRY_H
