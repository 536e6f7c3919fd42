// SPDX-License-Identifier: Apache-2.0
// Text descriptions of one package or component: the ten-line description and
// the pairs of the dependency listing.
#ifndef RTPLAN_CATALOGUE_PACKAGE_QUERIES_H
#define RTPLAN_CATALOGUE_PACKAGE_QUERIES_H

#include <string>

#include "model/component_base.h"
#include "model/conflict_set.h"
#include "model/package.h"

namespace rtplan::catalogue {

// The description of a package or component: ten lines, each ended by a line
// feed: name; title; version text; processors (as stored, comma-joined); the OS
// entries joined by "," (each name, a space, its version text); "visible",
// "hidden" or "system"; abstract; the device classes joined by ",";
// "version_visible" or "version_hidden"; the oldest compatible version text.
std::string ComponentInfoText(const model::ComponentBase& component);

// One pair (package, dependency identity) per dependency of the package, as an
// ordered set: lines come out by dependency name (byte order), then version; two
// dependencies of the same name and an equal version make one pair.
model::ConflictSet DependencyPairs(const model::Package& package);

}  // namespace rtplan::catalogue

#endif  // RTPLAN_CATALOGUE_PACKAGE_QUERIES_H
