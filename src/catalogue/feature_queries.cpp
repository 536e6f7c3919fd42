// SPDX-License-Identifier: Apache-2.0
// The text forms of features and sections, and the sections shown to a caller.
#include "catalogue/feature_queries.h"

#include "catalogue/catalogue.h"
#include "formats/cdf_words.h"

namespace rtplan::catalogue {

const char* SelectWord(model::FeatureSelect select) {
    const char* word = formats::FeatureSelectWord(select);
    return word != nullptr ? word : "YES";
}

std::string FeatureText(const std::vector<model::Feature>& features) {
    std::string text;
    for (const model::Feature& feature : features) {
        text += feature.identity.name;
        text += '\t';
        text += feature.identity.version.text();
        text += '\t';
        text += SelectWord(feature.select);
        text += '\n';
    }
    return text;
}

std::string SectionInfoText(const model::Section& section) {
    std::string text;
    text += section.identity.name;
    text += '\t';
    text += section.identity.version.text();
    text += '\t';
    text += section.identity.title;
    text += '\t';
    text += section.abstract;
    text += '\n';
    text += FeatureText(section.features);
    return text;
}

std::vector<const model::Section*> ListedSections(
    const Catalogue& catalogue, const std::vector<model::Section>* configurationSections) {
    std::vector<const model::Section*> listed;
    for (const model::Section& section : catalogue.sections) listed.push_back(&section);
    if (configurationSections != nullptr) {
        for (const model::Section& section : *configurationSections) listed.push_back(&section);
    }
    return listed;
}

}  // namespace rtplan::catalogue
