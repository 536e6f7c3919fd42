// SPDX-License-Identifier: Apache-2.0
// The sections that apply to a configuration's installed software, recomputed
// from its current sections and the catalogue's after every change.
#ifndef RTPLAN_RESOLVE_SECTION_RECOMPUTE_H
#define RTPLAN_RESOLVE_SECTION_RECOMPUTE_H

#include <deque>
#include <vector>

#include "model/section.h"

namespace rtplan::target {
class Configuration;
}

namespace rtplan::resolve {

// Copies of the sections that apply to the configuration's installed
// components:
// 1. Candidates: the configuration's sections, then catalogue's, in order.
// 2. Newest per name (case-sensitive): a candidate replaces an earlier one of
//    its name only with a higher VERSION (the replacement moves to the end);
//    of equal versions the earlier (a configuration section) stays.
// 3. Selection: scan the remaining sections from the first; a section is
//    selected when one of its features names an installed component (ignoring
//    case) or has the name (case-sensitive) of an already selected section of
//    another name. A selected section moves to the result and the scan starts
//    again from the first; it ends when a whole scan selects nothing.
// The copies are owned by nobody yet: Configuration::SetSections takes them
// and records the configuration as their owner.
std::vector<model::Section> RecomputeSections(const target::Configuration& configuration,
                                              const std::deque<model::Section>& catalogueSections);

}  // namespace rtplan::resolve

#endif  // RTPLAN_RESOLVE_SECTION_RECOMPUTE_H
