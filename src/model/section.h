// SPDX-License-Identifier: Apache-2.0
// Section: a named, versioned group of features (SECTION element). Sections
// are values; the catalogue and each configuration hold lists of them.
#ifndef RTPLAN_MODEL_SECTION_H
#define RTPLAN_MODEL_SECTION_H

#include <string>
#include <vector>

#include "model/feature.h"
#include "model/handle_registry.h"
#include "model/identity.h"

namespace rtplan::model {

// Copying or moving a section (into or inside a vector) registers the new
// object as a live section handle with the source's owner; whoever puts
// sections into a configuration calls handleTag.SetOwner(configuration).
struct Section {
    Identity identity;
    std::string abstract;  // line breaks flattened by the reader
    std::vector<Feature> features;
    HandleTag handleTag{HandleKind::Section, this};
};

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_SECTION_H
