// SPDX-License-Identifier: Apache-2.0
// The INI value types the model holds: keys, sections, documents and named
// documents (a component's merged INI data, a configuration's target INI files).
#ifndef RTPLAN_MODEL_INI_DOCUMENT_H
#define RTPLAN_MODEL_INI_DOCUMENT_H

#include <string>
#include <vector>

namespace rtplan::model {

// One key line. The name is kept as written and compared ignoring case. A
// closed key (its text after "=" did not end with ";" and was not empty) has its
// values replaced by a merge; an open key has merged values appended and is
// written with a final ";".
struct IniKey {
    std::string name;
    std::vector<std::string> values;
    bool closed = false;
};

// One section: its name (upper-cased when parsed, compared exactly) and its keys
// in order. Duplicate key names may occur; operations use the first match.
struct IniSection {
    std::string name;
    std::vector<IniKey> keys;
};

// An INI document: sections in order (duplicate names may occur; operations use
// the first match), and the keys a target file holds before its first section,
// which are its content as much as the sections are (merging and taking out
// work on sections only; they stay as they are). Plain value data: copies are
// deep, assignment copies.
struct IniData {
    std::vector<IniKey> leadingKeys;
    std::vector<IniSection> sections;

    void Clear() {
        leadingKeys.clear();
        sections.clear();
    }
    bool Empty() const { return leadingKeys.empty() && sections.empty(); }
};

// One named INI document. `name` is a target path in the form NormalizeTargetPath
// gives; `changed` tells the target output which documents to write. It is set
// by the list operations of formats/ini_entry.h (merging, removing, closing keys)
// and cleared only when a document is recorded anew.
struct IniEntry {
    std::string name;
    IniData content;
    bool changed = false;
};

// Entries in insertion order. A pointer from FindIniEntry is valid until the
// list next grows.
using IniEntryList = std::vector<IniEntry>;

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_INI_DOCUMENT_H
