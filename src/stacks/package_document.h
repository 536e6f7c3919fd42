// SPDX-License-Identifier: Apache-2.0
// The "package" document: one package's (or installed component's) description,
// dependencies with their kind and bound, features, files and the INI settings it merges
// into the target, as an install merges them.
#ifndef RTPLAN_STACKS_PACKAGE_DOCUMENT_H
#define RTPLAN_STACKS_PACKAGE_DOCUMENT_H

#include "model/component_base.h"
#include "model/ini_document.h"
#include "stacks/explain_json.h"

namespace rtplan::stacks {

// The document of a catalogue package or an installed component (told apart by its
// dynamic type). A package's INI settings are its inline MERGEINI data with the MERGEINI
// files it names read as an install reads them; a component's are those it was built with.
Json PackageDocument(const model::ComponentBase& item);

// [{"target", "sections": [{"name", "keys": [{"name", "values", "closed", "line"}]}]}]:
// the documents of list in order, the keys before the first section left out (a merge
// never takes them).
Json IniSettingsJson(const model::IniEntryList& list);

}  // namespace rtplan::stacks

#endif  // RTPLAN_STACKS_PACKAGE_DOCUMENT_H
