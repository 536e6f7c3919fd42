// SPDX-License-Identifier: Apache-2.0
// The JSON parts that the plan and explanation documents share: identities, dependencies,
// chains, the explanation tree built from a decision trace, and the text mapping of
// documents (bytes that are not UTF-8 keep their value as code point, with a hex copy).
#ifndef RTPLAN_STACKS_EXPLAIN_JSON_H
#define RTPLAN_STACKS_EXPLAIN_JSON_H

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "model/component_base.h"
#include "model/identity.h"
#include "model/result_code.h"
#include "resolve/decision_trace.h"

namespace rtplan::target {
class Configuration;
}

namespace rtplan::stacks {

using Json = nlohmann::ordered_json;

inline constexpr int kSchemaVersion = 1;

// {"document": kind, "schemaVersion": 1}, the start of every document.
Json DocumentHead(const char* kind);

// "MissingRequired" for -4 and so on.
const char* CodeName(model::ResultCode code);
const char* VisibilityName(model::Visibility visibility);

// {"name", "version", "title"}.
Json IdentityJson(const model::Identity& identity);
Json NullableIdentity(const model::Identity* identity);
// "Data Logger 1.1": the title (the name when there is none) and the version.
std::string Label(const model::Identity& identity);
// The title (or name) of what a dependency asks for, without a version.
std::string Title(const model::Identity& identity);

// "processor ARM7 and device group RACK9", "(none given)" for what the target lacks.
std::string TargetHardwareText(const target::Configuration& target);
// "Nimbus 11.4", "Nimbus (no version given)" or "no OS given".
std::string TargetOsText(const target::Configuration& target);

// ">= 3.2", "2.0 or compatible with 2.0", "= 1.4".
std::string BoundText(const resolve::TracedDependency& dependency);
Json DependencyJson(const resolve::TracedDependency& dependency);
// "Core Runtime >= 3.2".
std::string NeedText(const resolve::TracedDependency& dependency);

// One link of a chain: {"component", "visibility", "dependency" or null}.
Json LinkJson(const model::Identity& component, model::Visibility visibility,
              const resolve::TracedDependency* dependency);

// The explanation of a refused resolution: the tree of the deciding request with the
// candidate reasons in words for target, and its summary sentence (the deepest unmet need).
Json RootsJson(const resolve::TracedRequest& request, const target::Configuration& target);
std::string UnmetSummary(const resolve::TracedRequest& request,
                         const target::Configuration& target);
// The OS requirement of a request, or null.
Json OsRequirementJson(const resolve::TracedRequest& request, const target::Configuration& target);
// Why a candidate was rejected, in words.
std::string RejectionText(const resolve::TracedCandidate& candidate,
                          const resolve::TracedDependency& dependency,
                          const target::Configuration& target);
Json CandidateJson(const resolve::TracedCandidate& candidate,
                   const resolve::TracedDependency& dependency,
                   const target::Configuration& target);

// {"summary", "problems", "roots", "os"}.
Json ExplanationJson(std::string summary, Json problems, Json roots, Json os);
// {"kind", "text", "subject", "object"}.
Json ProblemJson(const char* kind, const std::string& text, const model::Identity* subject,
                 const model::Identity* object);

// The document as text: every string mapped to UTF-8 as the interface promises.
std::string DumpDocument(Json document);

}  // namespace rtplan::stacks

#endif  // RTPLAN_STACKS_EXPLAIN_JSON_H
