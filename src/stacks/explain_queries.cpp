// SPDX-License-Identifier: Apache-2.0
// Why, why-not and what-breaks: chains over the installed components' links, and plans made
// by the planner for the package or removal asked about.
#include "stacks/explain_queries.h"

#include <algorithm>
#include <vector>

#include "resolve/decision_trace.h"
#include "stacks/change_plan.h"
#include "target/configuration.h"

namespace rtplan::stacks {

using model::Component;

namespace {

// Bounds the work and the size of the document where many dependents share the same components.
// ChainsUp tests it before each dependent and a call adds a chain only on reaching a Visible
// component, so the array never grows past 64.
constexpr std::size_t kMostChains = 64;

// Every chain of dependents from a Visible component down to the bottom of suffix, whose
// first link is component; path holds the components of suffix, against cycles.
void ChainsUp(const Component& component, const Json& suffix, std::vector<const Component*>& path,
              Json& chains) {
    // A Visible component ends the chain, even when other components depend on it in turn, so
    // suffix is complete here and is stored as it stands.
    if (component.visibility == model::Visibility::Visible) {
        chains.push_back(suffix);
        return;
    }
    // Pushed here and popped at the end, so path holds only the branch being walked. A component
    // can therefore appear in several chains but not twice in one, which keeps a dependency cycle
    // from recursing without end.
    path.push_back(&component);
    for (const Component* dependent : component.dependents) {
        if (chains.size() >= kMostChains) break;
        if (std::find(path.begin(), path.end(), dependent) != path.end()) continue;
        for (const model::DependencyLink& link : dependent->links) {
            // Finds the need that ties the dependent to component. The break below stops at the
            // first such link, so a dependent with two needs met by the same component does not
            // double the chain.
            if (link.satisfiedBy != &component) continue;
            const resolve::TracedDependency dependency = resolve::TraceDependency(*link.dependency);
            // A copy, so that the next dependent starts again from the same suffix. Links go in at
            // the front: [C] becomes [B, C] and then [A, B, C], with the Visible component first
            // and each link holding what it asks of the next.
            Json extended = suffix;
            extended.insert(extended.begin(),
                            LinkJson(dependent->identity, dependent->visibility, &dependency));
            ChainsUp(*dependent, extended, path, chains);
            break;
        }
    }
    path.pop_back();
}

}  // namespace

Json WhyDocument(const target::Configuration& configuration, const model::ComponentBase& item,
                 bool isPackage) {
    // A package is looked up by name alone, so the installed component may have another version
    // than the package asked about. Without isPackage, item must really be a Component, since the
    // static_cast does not check it.
    const Component* component = isPackage ? configuration.FindInstalled(item.identity.name)
                                           : static_cast<const Component*>(&item);
    Json doc = DocumentHead("why");
    doc["component"] = IdentityJson(component != nullptr ? component->identity : item.identity);
    doc["installed"] = component != nullptr;
    doc["visibility"] =
        component != nullptr ? Json(VisibilityName(component->visibility)) : Json(nullptr);
    doc["requested"] = component != nullptr && component->visibility == model::Visibility::Visible;
    Json chains = Json::array();
    // A Visible component is its own reason, so its chains stay an empty array.
    if (component != nullptr && component->visibility != model::Visibility::Visible) {
        std::vector<const Component*> path;
        ChainsUp(*component,
                 Json::array({LinkJson(component->identity, component->visibility, nullptr)}), path,
                 chains);
    }
    doc["chains"] = chains;
    std::string text;
    if (component == nullptr) {
        text = Title(item.identity) + " is not installed";
    } else if (component->visibility == model::Visibility::Visible) {
        text = Label(component->identity) + " is installed because it was requested (Visible)";
    } else if (chains.empty()) {
        text = "nothing installed needs " + Label(component->identity) +
               "; it stays until it is removed or a removal takes it along";
    } else {
        const Json& first = chains.front();
        text = Label(component->identity) + " is installed because ";
        // The component itself is not Visible here, so each chain has at least two links and the
        // first one carries a dependency. Only the last link has null there.
        const Json& top = first.front();
        text += top["component"]["title"].get<std::string>() + " " +
                top["component"]["version"].get<std::string>() + " needs " +
                top["dependency"]["title"].get<std::string>() + " " +
                top["dependency"]["bound"].get<std::string>();
        // Counts the links between the two ends: a chain of four links gives "(through 2 more)",
        // one of two links gives nothing.
        if (first.size() > 2) text += " (through " + std::to_string(first.size() - 2) + " more)";
        if (chains.size() > 1)
            text += ", and " + std::to_string(chains.size() - 1) + " more chains";
    }
    doc["text"] = text;
    return doc;
}

Json WhyNotDocument(catalogue::Catalogue& catalogue, const target::Configuration& configuration,
                    const model::Package& package,
                    std::optional<platform::FailureDetail>* failure) {
    PlanRequest request;
    request.install.push_back(&package);
    PlanResult plan = PlanChange(catalogue, configuration, request, true);
    // Assigned whether or not the plan failed, so a value left from an earlier call is
    // overwritten.
    if (failure != nullptr) *failure = plan.failure;
    Json doc = DocumentHead("whyNot");
    doc["package"] = IdentityJson(package.identity);
    doc["target"] = plan.document["target"];
    doc["installable"] = plan.code == model::ResultCode::Success;
    doc["codeName"] = plan.document["codeName"];
    doc["message"] = "";
    // For an installable package the explanation is put together here from the plan's roots, with
    // no problems and a null OS. Otherwise the plan's own explanation is passed on unchanged.
    if (plan.code == model::ResultCode::Success) {
        doc["explanation"] = ExplanationJson(Label(package.identity) + " can be installed",
                                             Json::array(), plan.roots, nullptr);
    } else {
        doc["explanation"] = plan.document["explanation"];
    }
    doc["fixes"] = plan.document["fixes"];
    doc["noFix"] = plan.document["noFix"];
    return doc;
}

Json WhatBreaksDocument(catalogue::Catalogue& catalogue, const target::Configuration& configuration,
                        const model::Component& component,
                        std::optional<platform::FailureDetail>* failure) {
    PlanRequest request;
    request.uninstall.push_back(&component);
    PlanResult plan = PlanChange(catalogue, configuration, request, true);
    if (failure != nullptr) *failure = plan.failure;
    Json doc = DocumentHead("whatBreaks");
    doc["component"] = IdentityJson(component.identity);
    doc["removable"] = plan.code == model::ResultCode::Success;
    doc["codeName"] = plan.document["codeName"];
    doc["takesAlong"] = plan.document["diff"];
    Json blockedBy = Json::array();
    // An explanation that is not an object, such as null, leaves blockedBy an empty array, so
    // readers find the key in either case.
    if (plan.document["explanation"].is_object()) {
        for (const Json& problem : plan.document["explanation"]["problems"]) {
            if (problem["kind"] != "blockedRemoval") continue;
            // The subject of the problem is reported as the blocking component. The chain is read
            // with value() because the key may be absent, and operator[] on a const object needs
            // the key to exist.
            blockedBy.push_back(Json{{"component", problem["subject"]},
                                     {"chain", problem.value("chain", Json::array())},
                                     {"text", problem["text"]}});
        }
    }
    doc["blockedBy"] = blockedBy;
    doc["fixes"] = plan.document["fixes"];
    doc["noFix"] = plan.document["noFix"];
    return doc;
}

}  // namespace rtplan::stacks
