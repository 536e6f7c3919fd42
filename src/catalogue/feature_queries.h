// SPDX-License-Identifier: Apache-2.0
// The text forms of features and sections, and the sections shown to a caller
// (the catalogue's, then a configuration's).
#ifndef RTPLAN_CATALOGUE_FEATURE_QUERIES_H
#define RTPLAN_CATALOGUE_FEATURE_QUERIES_H

#include <string>
#include <vector>

#include "model/feature.h"
#include "model/section.h"

namespace rtplan::catalogue {

class Catalogue;

// "YES", "NO", "TARGET" or "YESDEPS"; "YES" for any value outside the four.
const char* SelectWord(model::FeatureSelect select);

// One line per feature, in list order: name TAB version text TAB select word LF.
// Titles are not shown; an empty list gives the empty text.
std::string FeatureText(const std::vector<model::Feature>& features);

// name TAB version text TAB title TAB abstract LF, followed by the FeatureText of
// the section's features.
std::string SectionInfoText(const model::Section& section);

// The catalogue's sections in list order, then (when configurationSections is not
// null) a configuration's sections in list order.
std::vector<const model::Section*> ListedSections(
    const Catalogue& catalogue, const std::vector<model::Section>* configurationSections);

}  // namespace rtplan::catalogue

#endif  // RTPLAN_CATALOGUE_FEATURE_QUERIES_H
