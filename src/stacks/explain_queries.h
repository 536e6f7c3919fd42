// SPDX-License-Identifier: Apache-2.0
// The questions about one target beside the plan: why a component is installed, why a
// package cannot be installed, and what a removal would take along or be blocked by.
#ifndef RTPLAN_STACKS_EXPLAIN_QUERIES_H
#define RTPLAN_STACKS_EXPLAIN_QUERIES_H

#include <optional>

#include "model/component.h"
#include "model/component_base.h"
#include "model/package.h"
#include "platform/failure_detail.h"
#include "stacks/explain_json.h"

namespace rtplan::catalogue {
class Catalogue;
}

namespace rtplan::target {
class Configuration;
}

namespace rtplan::stacks {

// The "why" document: every chain from a Visible installed component down to the
// component (an installed component of configuration, or the one named like a package).
Json WhyDocument(const target::Configuration& configuration, const model::ComponentBase& item,
                 bool isPackage);

// The "whyNot" document: the plan of installing package alone, its tree and fixes. When
// failure is given it gets the plan's output failure (PlanResult::failure).
Json WhyNotDocument(catalogue::Catalogue& catalogue, const target::Configuration& configuration,
                    const model::Package& package,
                    std::optional<platform::FailureDetail>* failure = nullptr);

// The "whatBreaks" document: the plan of removing component alone, its blockers and fixes.
Json WhatBreaksDocument(catalogue::Catalogue& catalogue, const target::Configuration& configuration,
                        const model::Component& component,
                        std::optional<platform::FailureDetail>* failure = nullptr);

}  // namespace rtplan::stacks

#endif  // RTPLAN_STACKS_EXPLAIN_QUERIES_H
