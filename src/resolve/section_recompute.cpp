// SPDX-License-Identifier: Apache-2.0
// Section recomputation: the newest section of each name, selected by the
// installed components they name and by the sections already selected.
#include "resolve/section_recompute.h"

#include <cstddef>

#include "model/version.h"
#include "target/configuration.h"

namespace rtplan::resolve {

using model::Section;

std::vector<Section> RecomputeSections(const target::Configuration& configuration,
                                       const std::deque<Section>& catalogueSections) {
    // The candidates are only read until the end, so the work is done on
    // pointers and the chosen sections are copied once.
    std::vector<const Section*> newest;
    auto consider = [&newest](const Section& candidate) {
        for (std::size_t i = 0; i < newest.size(); ++i) {
            if (newest[i]->identity.name != candidate.identity.name) continue;
            if (model::Lower(newest[i]->identity.version, candidate.identity.version)) {
                newest.erase(newest.begin() + static_cast<std::ptrdiff_t>(i));
                newest.push_back(&candidate);
            }
            return;
        }
        newest.push_back(&candidate);
    };
    for (const Section& section : configuration.Sections()) consider(section);
    for (const Section& section : catalogueSections) consider(section);

    std::vector<const Section*> selected;
    auto applies = [&](const Section& section) {
        for (const model::Feature& feature : section.features) {
            if (configuration.FindInstalled(feature.identity.name) != nullptr) return true;
            for (const Section* chosen : selected) {
                if (chosen->identity.name == feature.identity.name &&
                    chosen->identity.name != section.identity.name) {
                    return true;
                }
            }
        }
        return false;
    };
    bool found = true;
    while (found) {
        found = false;
        for (std::size_t i = 0; i < newest.size(); ++i) {
            if (!applies(*newest[i])) continue;
            selected.push_back(newest[i]);
            newest.erase(newest.begin() + static_cast<std::ptrdiff_t>(i));
            found = true;
            break;
        }
    }

    std::vector<Section> result;
    result.reserve(selected.size());
    for (const Section* section : selected) result.push_back(*section);
    return result;
}

}  // namespace rtplan::resolve
