// SPDX-License-Identifier: Apache-2.0
// Plans of changes on private copies: the diff with the reasons the planner's decisions give,
// the files of the trial output, the explanation of a refusal and the checked fixes.
#include "stacks/change_plan.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "change/change_driver.h"
#include "change/target_output.h"
#include "model/compare_no_case.h"
#include "model/conflict_set.h"
#include "model/file_record.h"
#include "platform/failure_detail.h"
#include "platform/host_services.h"
#include "platform/scratch_output.h"
#include "resolve/decision_trace.h"
#include "resolve/resolution_tracer.h"
#include "stacks/stack_listing.h"
#include "stacks/stack_verification.h"
#include "target/configuration.h"
#include "target/configuration_file.h"
#include "target/install_action.h"

namespace rtplan::stacks {

using model::Component;
using model::Identity;
using model::Package;
using model::ResultCode;
using resolve::TracedCandidate;
using resolve::TracedNeed;
using target::Configuration;

// Copies by way of the configuration file's format: source is written as CDF text to a temporary
// file, which a new Configuration built for the same target then loads. A given processor takes
// the place of source's, since the processor is handed over at construction. Throws
// std::runtime_error when the temporary file cannot be made, written or read back; TryDuplicate
// turns that into a failure detail.
std::unique_ptr<Configuration> DuplicateConfiguration(const Configuration& source,
                                                      const std::optional<std::string>& processor) {
    auto copy = std::make_unique<Configuration>(processor ? *processor : source.Processor(),
                                                source.Os().name, source.Os().version.text());
    // The constructor got only the name and the version text; this hands over the whole identity,
    // its title included.
    copy->SetOs(source.Os());
    copy->SetDeviceGroup(source.DeviceGroup());
    // A source without components, files and a current stack needs no round trip, so copying it
    // touches no file and cannot fail on a full scratch folder.
    if (!source.Installed().empty() || !source.Files().empty() || source.CurrentStack()) {
        std::optional<std::string> file = platform::Host().MakeTempFile("rtplan-copy");
        bool copied = file && platform::Host().WriteTextFile(*file, target::CdfFileText(source));
        if (copied) {
            const ResultCode loaded = copy->Load(*file);
            copied =
                loaded != ResultCode::FileIoError && loaded != ResultCode::UnsupportedFormatVersion;
        }
        // Runs before the throw below, so the temporary file goes away on the failing path as well
        // as on the good one.
        if (file) platform::Host().RemoveFile(*file);
        if (!copied) throw std::runtime_error("the configuration could not be copied");
    }
    // The INI documents are carried over separately from the CDF text, and after the load, so that
    // they are set whether or not Load ran.
    copy->ReplaceIniFiles(source.IniFiles());
    return copy;
}

namespace {

// A copy of source, or null when a file could not be written for it (the scratch folder is
// full or gone); failure then gets the detail.
std::unique_ptr<Configuration> TryDuplicate(const Configuration& source,
                                            const std::optional<std::string>& processor,
                                            std::optional<platform::FailureDetail>& failure) {
    try {
        return DuplicateConfiguration(source, processor);
    } catch (const std::runtime_error&) {
        // A noted failure means that the host could not do some file work, which the caller can
        // report. Without a note the cause is unknown, and the exception is passed on instead of
        // being turned into an output failure with no detail. On success failure is left as it
        // was, so a caller that checks several copies keeps an earlier detail.
        const platform::FailureDetail* noted = platform::NotedFailure();
        if (noted == nullptr) throw;
        failure = *noted;
    }
    return nullptr;
}

// The copy a plan works on. When it cannot be made, that is the plan's output failure, as it
// would be the change's own: failure gets its detail and the copy is a bare configuration of
// the target.
std::unique_ptr<Configuration> CopyForPlan(const Configuration& configuration,
                                           std::optional<platform::FailureDetail>& failure) {
    if (std::unique_ptr<Configuration> copy = TryDuplicate(configuration, std::nullopt, failure))
        return copy;
    // Only the target's processor, OS and device group are taken over. With failure set,
    // PlanChange carries nothing out on this object; it merely gives the rest of the function a
    // configuration to read.
    auto bare = std::make_unique<Configuration>(configuration.Processor(), configuration.Os().name,
                                                configuration.Os().version.text());
    bare->SetOs(configuration.Os());
    bare->SetDeviceGroup(configuration.DeviceGroup());
    return bare;
}

// The component of `to` that stands where component stands in `from` (the copy keeps the
// order of the installed components), or the one of its name.
Component* MapComponent(const Component* component, const Configuration& from, Configuration& to) {
    // Position and name must both agree, because the two lists can have drifted apart. Say from
    // holds A, B, C and an earlier fix step removed A from to: B has index 1 in from, where to now
    // holds C, so the names differ, the loop finds nothing and the lookup by name below returns B.
    // The component must not be null, as its name is read in either case.
    for (std::size_t i = 0; i < from.Installed().size() && i < to.Installed().size(); ++i) {
        if (from.Installed()[i].get() == component &&
            to.Installed()[i]->identity.name == component->identity.name) {
            return to.Installed()[i].get();
        }
    }
    return to.FindInstalled(component->identity.name);
}

// Keeps the order of components but drops those without a counterpart in to, so the result can be
// shorter than the request, for instance when an earlier step of a fix already removed one of
// them. The pointers returned belong to to and are of use only as long as it lives.
model::ComponentList MapComponents(const std::vector<const Component*>& components,
                                   const Configuration& from, Configuration& to) {
    model::ComponentList mapped;
    for (const Component* component : components) {
        if (Component* found = MapComponent(component, from, to)) mapped.push_back(found);
    }
    return mapped;
}

// The version is left empty, so two stack identities are told apart by name, as PlanChange does
// when it chooses between "kept" and "replaced".
Identity StackIdentity(const model::SoftwareStack& stack) {
    return Identity{stack.name, model::Version(""), stack.title};
}

Json IdentitiesJson(const std::vector<const Component*>& components) {
    Json list = Json::array();
    for (const Component* component : components) list.push_back(IdentityJson(component->identity));
    return list;
}

Json IdentitiesJson(const model::PackageList& packages) {
    Json list = Json::array();
    for (const Package* package : packages) list.push_back(IdentityJson(package->identity));
    return list;
}

// Used for the request of a plan and for each step of a fix, so that both have the same shape. A
// request without a stack gives a JSON null there, not an empty object.
Json RequestJson(const PlanRequest& request) {
    Json stack = nullptr;
    if (request.stack != nullptr) stack = IdentityJson(StackIdentity(*request.stack));
    return Json{{"uninstall", IdentitiesJson(request.uninstall)},
                {"install", IdentitiesJson(request.install)},
                {"stack", stack},
                {"addons", IdentitiesJson(request.addons)}};
}

Json TargetJson(const Configuration& configuration) {
    return Json{{"processor", configuration.Processor()},
                {"deviceGroup", configuration.DeviceGroup()},
                {"os", Json{{"name", configuration.Os().name},
                            {"version", configuration.Os().version.text()}}}};
}

// The catalogue stack a request names: the stack itself, or the catalogue's stack of the
// same name when the request names a configuration's current stack.
const model::SoftwareStack* CatalogueStack(const catalogue::Catalogue& catalogue,
                                           const model::SoftwareStack* stack) {
    // Addresses are compared in a pass of their own before names, so a stack that is already the
    // catalogue's own is returned even if an earlier one shares its name. When neither pass finds
    // one, the caller's pointer comes back unchanged. The stack must not be null.
    for (const model::SoftwareStack& candidate : catalogue.stacks) {
        if (&candidate == stack) return stack;
    }
    for (const model::SoftwareStack& candidate : catalogue.stacks) {
        if (candidate.name == stack->name) return &candidate;
    }
    return stack;
}

// ---- the chains of an accepted resolution -----------------------------------------------

struct Chain {
    // The path from a requested package down to this one. Each link but the last carries the
    // dependency that leads to the next; the last is the package itself and carries none.
    Json links = Json::array();
    const Package* parent = nullptr;  // the package whose need brought it along
    // Filled from the need that chose the package. For a requested package, whose parent is null,
    // this and the verdict keep their defaults and say nothing.
    resolve::TracedDependency need;
    resolve::InstalledVerdict installed = resolve::InstalledVerdict::Absent;
};

void CollectChains(const std::vector<TracedNeed>& needs, const Json& above,
                   std::map<std::string, Chain>& chains);

// The key is the name in upper case, so lookups ignore case. The first chain met for a name is
// kept: a package reached along several paths is explained by the one that the depth-first walk of
// ChainsOf meets first.
void AddChain(const Package& package, const Json& links, const Package* parent,
              const TracedNeed* need, std::map<std::string, Chain>& chains) {
    const std::string key = model::ToUpperAscii(package.identity.name);
    if (chains.count(key) != 0) return;
    Chain chain;
    chain.links = links;
    chain.parent = parent;
    if (need != nullptr) {
        chain.need = need->dependency;
        chain.installed = need->installedVerdict;
    }
    chains.emplace(key, std::move(chain));
}

// Walks the needs of the package that ends above. Only needs settled by a candidate are followed,
// since the others brought no new package in. With above = [A] and a need for B, the chain of B is
// [A needs B, B]; a need of B for C then gives [A needs B, B needs C, C].
void CollectChains(const std::vector<TracedNeed>& needs, const Json& above,
                   std::map<std::string, Chain>& chains) {
    for (const TracedNeed& need : needs) {
        if (need.how != TracedNeed::How::Candidate || need.metBy == nullptr) continue;
        // Each need works on its own copy of the path, because the next line writes this need's
        // dependency into the last link. Shared links would show a sibling's dependency there. The
        // path must hold at least one link, which ChainsOf sees to by starting with the root's.
        Json links = above;
        links.back()["dependency"] = DependencyJson(need.dependency);
        links.push_back(LinkJson(need.metBy->identity, need.metBy->visibility, nullptr));
        AddChain(*need.metBy, links, need.by, &need, chains);
        // Candidates that were tried and given up can have needs recorded under them too. Nothing
        // of those is installed, so only the chosen one is descended into.
        for (const TracedCandidate& candidate : need.candidates) {
            if (candidate.outcome == TracedCandidate::Outcome::Chosen)
                CollectChains(candidate.needs, links, chains);
        }
    }
}

// Maps each package name the accepted resolution takes to the way it came in; a null request gives
// an empty map. Requested packages are entered with a null parent, which is the mark by which
// IncomingReason tells them from packages brought along.
std::map<std::string, Chain> ChainsOf(const resolve::TracedRequest* request) {
    std::map<std::string, Chain> chains;
    if (request == nullptr) return chains;
    for (const resolve::TracedRoot& root : request->roots) {
        Json links =
            Json::array({LinkJson(root.package->identity, root.package->visibility, nullptr)});
        AddChain(*root.package, links, nullptr, nullptr, chains);
        CollectChains(root.needs, links, chains);
    }
    return chains;
}

// Every System package the accepted resolution takes (they never become components).
void CollectSystem(const std::vector<TracedNeed>& needs, std::vector<const Package*>& out) {
    for (const TracedNeed& need : needs) {
        if (need.how != TracedNeed::How::Candidate || need.metBy == nullptr) continue;
        // One System package may settle several needs, so it is listed once, judged by its address
        // in the catalogue.
        if (need.metBy->visibility == model::Visibility::System &&
            std::find(out.begin(), out.end(), need.metBy) == out.end()) {
            out.push_back(need.metBy);
        }
        // The descent happens whatever the visibility of the package above, since a Hidden package
        // can itself need a System one.
        for (const TracedCandidate& candidate : need.candidates) {
            if (candidate.outcome == TracedCandidate::Outcome::Chosen)
                CollectSystem(candidate.needs, out);
        }
    }
}

// ---- the diff -------------------------------------------------------------------------

struct Before {
    // Only ever compared as an address: the change may destroy the component, so nothing may be
    // read through this pointer afterwards. That is why the identity and the visibility are kept
    // here as copies.
    const Component* component;
    Identity identity;
    model::Visibility visibility;
};

// What the reasons are worked out from. It refers to the request and the trace without owning
// them, so both must outlive it. The keys of both maps are names in upper case, and chains stays
// empty unless the plan was accepted.
struct DiffContext {
    const PlanRequest& request;
    const resolve::DecisionTrace& trace;
    std::map<std::string, Chain> chains;
    std::map<std::string, Identity> upgradedFor;  // proposal name -> the dependent it keeps working
    std::string stackTitle;
};

// Goes by name, ignoring case, and not by address, so another version of a listed package counts
// as listed.
bool InList(const model::PackageList& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](const Package* package) {
        return model::EqualNoCase(package->identity.name, name);
    });
}

Json ReasonJson(const char* kind, const std::string& text, Json chain) {
    return Json{{"kind", kind}, {"text", text}, {"chain", std::move(chain)}};
}

// Why a component comes in (new, upgraded, reinstalled), from the planner's decisions.
Json IncomingReason(const DiffContext& context, const Identity& identity,
                    model::Visibility visibility, const Identity* replaced) {
    const std::string key = model::ToUpperAscii(identity.name);
    Json single = Json::array({LinkJson(identity, visibility, nullptr)});
    // Asked first because the upgrade retry adds its proposal to the request. Such a package is
    // therefore a root of the resolution with a null parent, and the tests below would report it
    // as requested though the caller never named it.
    auto upgraded = context.upgradedFor.find(key);
    if (upgraded != context.upgradedFor.end()) {
        return ReasonJson("dependentUpgrade",
                          "upgraded so that " + Label(upgraded->second) + " keeps working", single);
    }
    auto found = context.chains.find(key);
    const bool requested = InList(context.request.install, identity.name);
    // With a stack, the roots are the stack's required packages and the chosen add-ons. The add-on
    // list decides between the two, and whatever is not on it counts as required.
    if (context.request.stack != nullptr && found != context.chains.end() &&
        found->second.parent == nullptr) {
        const bool addon = InList(context.request.addons, identity.name);
        return ReasonJson(addon ? "stackAddon" : "stackRequired",
                          addon ? "add-on chosen for the stack " + context.stackTitle
                                : "required by the stack " + context.stackTitle,
                          found->second.links);
    }
    // Equal versions on both sides mean that the caller asked for what was already there: 1.2 over
    // 1.2 is "reinstalled", 1.3 over 1.2 is "requested".
    if (requested || (found != context.chains.end() && found->second.parent == nullptr)) {
        if (replaced != nullptr && model::Equal(replaced->version, identity.version))
            return ReasonJson("reinstalled", "requested again", single);
        return ReasonJson("requested", "requested", single);
    }
    if (found == context.chains.end())
        return ReasonJson("broughtAlong", "brought along by the planner", single);
    // A null parent cannot get this far, since both branches above return for a root. The chain
    // here was entered by CollectChains and has a need to describe.
    const Chain& chain = found->second;
    std::string text = "brought along by " + Label(chain.parent->identity) + ", which needs " +
                       NeedText(chain.need);
    // A component of this name was there before, so the text also has to say why it did not simply
    // stay. The verdict is the one the closure gave when it looked at the installed component; the
    // remaining verdicts only get the plain note of what is installed.
    if (replaced != nullptr) {
        switch (chain.installed) {
            case resolve::InstalledVerdict::ResolvedAgain:
                text += "; the reinstall resolves it anew (" + Label(*replaced) + " was installed)";
                break;
            case resolve::InstalledVerdict::MayStay:
                text += "; a newer version resolves, so " + Label(*replaced) + " is upgraded";
                break;
            case resolve::InstalledVerdict::WouldBreak:
                text += "; " + Label(*replaced) + " could not stay with the request";
                break;
            default:
                text += " (" + Label(*replaced) + " is installed)";
                break;
        }
        return ReasonJson("upgradedForNeed", text, chain.links);
    }
    return ReasonJson("broughtAlong", text, chain.links);
}

// The order goes from the most specific reason to the least. A component the caller named is
// reported as requested even if it would also have cascaded, and a recorded cascade, which can
// name the component that went first, comes before the general reasons for a stack and for an
// unneeded component.
Json OutgoingReason(const DiffContext& context, const Before& before, bool requestedRemoval) {
    Json single = Json::array({LinkJson(before.identity, before.visibility, nullptr)});
    if (requestedRemoval) return ReasonJson("requestedRemoval", "removal requested", single);
    auto cascade = context.trace.Cascades().find(model::ToUpperAscii(before.identity.name));
    if (cascade != context.trace.Cascades().end()) {
        return ReasonJson("noLongerNeeded",
                          "nothing needs it once " + Label(cascade->second) + " is gone", single);
    }
    if (context.request.stack != nullptr) {
        return ReasonJson("notInStack", "not part of the stack " + context.stackTitle, single);
    }
    return ReasonJson("noLongerNeeded", "nothing needs it any more", single);
}

// A null from or to becomes a JSON null: something newly installed has no earlier version, and
// something removed has no later one.
Json DiffEntry(const char* action, const Identity& identity, const std::string* from,
               const std::string* to, model::Visibility visibility, Json reason) {
    return Json{{"action", action},
                {"name", identity.name},
                {"title", identity.title},
                {"from", from == nullptr ? Json(nullptr) : Json(*from)},
                {"to", to == nullptr ? Json(nullptr) : Json(*to)},
                {"visibility", VisibilityName(visibility)},
                {"reason", std::move(reason)}};
}

// Components are compared by name, never by address: a removed component's memory may hold
// a new one. A component counts as replaced when the accepted resolution installed a package
// of its name.
Json Diff(const DiffContext& context, const std::vector<Before>& before, const Configuration& after,
          const model::ComponentList& uninstall,
          const std::vector<const Package*>& systemPackages) {
    // Three passes fill the list in this order: components that were there before and were changed
    // or removed, components that are new, and System packages. The last need their own pass
    // because they never show up among the installed components.
    Json diff = Json::array();
    // Both sides are pointers into the working copy, taken before the change was carried out. The
    // values are compared without being followed, so it does no harm that a removed component is
    // gone by now.
    auto requestedRemoval = [&](const Before& old) {
        return std::any_of(uninstall.begin(), uninstall.end(),
                           [&](const Component* component) { return component == old.component; });
    };
    for (const Before& old : before) {
        // An equal version alone does not prove that a component was left alone, as a reinstall
        // puts the same version back. A name found in the chains was installed by this plan and is
        // reported even when the version did not move.
        const bool reinstalled = context.chains.count(model::ToUpperAscii(old.identity.name)) != 0;
        const Component* successor = after.FindInstalled(old.identity.name);
        if (successor != nullptr && !reinstalled &&
            model::Equal(successor->identity.version, old.identity.version)) {
            continue;  // untouched
        }
        const std::string from = old.identity.version.text();
        if (successor != nullptr) {
            // Versions decide first, the title only breaks a tie: 1.0 to 2.0 is "upgrade" and 2.0
            // to 1.0 "downgrade". When neither is lower, the same title means "reinstall" and a
            // different one "replace", which is a package of the same name and version but with
            // another title.
            const char* action =
                model::Lower(old.identity.version, successor->identity.version)   ? "upgrade"
                : model::Lower(successor->identity.version, old.identity.version) ? "downgrade"
                : old.identity.title == successor->identity.title                 ? "reinstall"
                                                                                  : "replace";
            const std::string to = successor->identity.version.text();
            diff.push_back(DiffEntry(action, successor->identity, &from, &to, successor->visibility,
                                     IncomingReason(context, successor->identity,
                                                    successor->visibility, &old.identity)));
            continue;
        }
        const bool requested = requestedRemoval(old);
        // Under a stack request each removal is called "remove", since it follows from the choice
        // of the stack. "removeUnneeded" is left for components that go in a plain change without
        // being named by the caller.
        diff.push_back(DiffEntry(
            requested || context.request.stack != nullptr ? "remove" : "removeUnneeded",
            old.identity, &from, nullptr, old.visibility, OutgoingReason(context, old, requested)));
    }
    for (const auto& component : after.Installed()) {
        const bool existed = std::any_of(before.begin(), before.end(), [&](const Before& old) {
            return model::EqualNoCase(old.identity.name, component->identity.name);
        });
        if (existed) continue;
        const std::string to = component->identity.version.text();
        diff.push_back(DiffEntry(
            "install", component->identity, nullptr, &to, component->visibility,
            IncomingReason(context, component->identity, component->visibility, nullptr)));
    }
    // The from field stays null for these, because no installed component holds an earlier
    // version. A change of the OS version itself is reported in the document's os member.
    for (const Package* package : systemPackages) {
        const std::string to = package->identity.version.text();
        diff.push_back(DiffEntry(
            "system", package->identity, nullptr, &to, model::Visibility::System,
            IncomingReason(context, package->identity, model::Visibility::System, nullptr)));
    }
    return diff;
}

// ---- files ----------------------------------------------------------------------------

// The package or component whose CODEBASE sends the target path.
const Identity* SenderOf(const std::string& target, const Configuration& after,
                         const std::vector<const Package*>& systemPackages) {
    // Installed components are searched first, by the file records they own, then the codebases of
    // the System packages, which never get a component. Paths must match exactly, case included,
    // and the first owner found is returned. Null means that neither knows the path.
    for (const auto& component : after.Installed()) {
        for (const model::FileRecord* record : component->fileRecords) {
            if (record->targetPath == target) return &component->identity;
        }
    }
    for (const Package* package : systemPackages) {
        for (const model::Codebase& codebase : package->codebases) {
            if (codebase.target == target) return &package->identity;
        }
    }
    return nullptr;
}

// The sends and deletes were gathered before the output was written, so they are listed whatever
// written says. The configuration path and the INI entries are given only when the output was
// really written.
Json FilesJson(const std::vector<std::pair<std::string, std::string>>& sends,
               const std::vector<std::string>& deletes, const Configuration& after,
               const std::vector<const Package*>& systemPackages, bool written) {
    Json sent = Json::array();
    for (const auto& [source, target] : sends) {
        sent.push_back(Json{{"target", target},
                            {"source", source},
                            {"by", NullableIdentity(SenderOf(target, after, systemPackages))}});
    }
    Json deleted = Json::array();
    for (const std::string& target : deletes) deleted.push_back(Json{{"target", target}});
    Json ini = Json::array();
    if (written) {
        // Unchanged documents are skipped. A changed one whose content has become empty is
        // reported as a deletion of the file, not as the writing of an empty one.
        for (const model::IniEntry& entry : after.IniFiles()) {
            if (!entry.changed) continue;
            ini.push_back(Json{{"target", entry.name},
                               {"action", entry.content.Empty() ? "delete" : "write"}});
        }
    }
    return Json{{"configuration", written ? Json("/vtx-rt/system/config.cdf") : Json(nullptr)},
                {"sent", sent},
                {"deleted", deleted},
                {"ini", ini}};
}

// ---- the explanation of a refusal ------------------------------------------------------

const char* StackRejectionKind(resolve::StackRejection why) {
    switch (why) {
        case resolve::StackRejection::Unusable:
            return "stackUnusable";
        case resolve::StackRejection::OsName:
            return "stackOsName";
        case resolve::StackRejection::OsVersion:
            return "stackOsVersionTooOld";
        case resolve::StackRejection::Hardware:
            return "stackProcessor";
        case resolve::StackRejection::GroupMissing:
            return "stackGroupMissing";
    }
    return "stackNotOffered";
}

std::string StackRejectionText(const model::SoftwareStack& stack, resolve::StackRejection why,
                               const Configuration& target) {
    const std::string title = stack.title.empty() ? stack.name : stack.title;
    switch (why) {
        case resolve::StackRejection::Unusable:
            return "the stack " + title + " has no name, title or items and is never offered";
        case resolve::StackRejection::OsName:
        case resolve::StackRejection::OsVersion: {
            std::string needs;
            // An entry without version components contributes its name alone, as it sets no lower
            // bound. Entries A with 6.1 and B without a version read "A 6.1 or B".
            for (const Identity& entry : stack.osEntries) {
                if (!needs.empty()) needs += " or ";
                needs +=
                    entry.name + (entry.version.components().empty() ? std::string()
                                                                     : " " + entry.version.text());
            }
            return "the stack " + title + " needs " + needs + "; the target has " +
                   TargetOsText(target);
        }
        case resolve::StackRejection::Hardware: {
            std::string listed;
            // Processors and device classes go into one list, with each class marked as such.
            // Processors x and y with class z give "x, y, device class z"; class z alone gives
            // "device class z".
            for (const std::string& processor : stack.processors)
                listed += (listed.empty() ? "" : ", ") + processor;
            for (const std::string& deviceClass : stack.deviceClasses)
                listed += (listed.empty() ? "device class " : ", device class ") + deviceClass;
            return "the stack " + title + " is for " + listed + ", not for " +
                   TargetHardwareText(target);
        }
        case resolve::StackRejection::GroupMissing:
            return "the stack " + title + " is offered only with its group package " + stack.group +
                   ", which is not among its required packages";
    }
    return "the stack " + title + " is not offered for this target";
}

// Turns the code of a refused stack into problems. Much of the evidence sits in lists on the stack
// object itself, so stack must be the very object that was handed to VerifyStack. Codes without a
// case here give an empty list; for MissingRequired and OsUpdateRequired the explanation comes
// from the trace of the resolution.
Json StackProblems(const model::SoftwareStack& stack, ResultCode code,
                   const resolve::DecisionTrace& trace, const model::PackageList& addons,
                   const Configuration& target) {
    Json problems = Json::array();
    const std::string title = stack.title.empty() ? stack.name : stack.title;
    switch (code) {
        case ResultCode::InvalidStack:
        case ResultCode::InvalidArguments: {
            // The exact reason is known only if the listing recorded one for this stack name;
            // otherwise the problem just says that the stack is not offered.
            auto found = trace.StacksNotOffered().find(stack.name);
            if (found != trace.StacksNotOffered().end()) {
                problems.push_back(ProblemJson(StackRejectionKind(found->second),
                                               StackRejectionText(stack, found->second, target),
                                               nullptr, nullptr));
            } else {
                problems.push_back(ProblemJson(
                    "stackNotOffered", "the stack " + title + " is not offered for this target",
                    nullptr, nullptr));
            }
            break;
        }
        case ResultCode::StackMissingPackages:
            for (const Identity& item : stack.missingRequired) {
                std::string text = "no package of the catalogue fits the stack item " + Label(item);
                auto rejected = trace.ItemsWithoutPackage().find(item.name);
                if (rejected != trace.ItemsWithoutPackage().end()) {
                    // RejectionText words a rejection against a dependency, and a stack item is
                    // not one. An Exact dependency on the item stands in, so that each package of
                    // the item's name can be listed with the test it failed.
                    resolve::TracedDependency exact{item, resolve::TracedDependency::Kind::Exact};
                    for (const TracedCandidate& candidate : rejected->second) {
                        text += "; " + Label(candidate.package->identity) + ": " +
                                RejectionText(candidate, exact, target);
                    }
                }
                problems.push_back(ProblemJson("requiredItemMissing", text, nullptr, &item));
            }
            break;
        case ResultCode::IncompleteStack:
            for (const Package* package : stack.extraPackages) {
                problems.push_back(ProblemJson(
                    "extraPackage",
                    Label(package->identity) +
                        " is needed by the stack's packages but not listed in the stack",
                    &package->identity, nullptr));
            }
            break;
        case ResultCode::AddonNotValid:
            for (const Identity& unneeded : stack.unneededHidden) {
                problems.push_back(ProblemJson("unneededHidden",
                                               "the stack would leave " + Label(unneeded) +
                                                   " installed with nothing needing it",
                                               &unneeded, nullptr));
            }
            break;
        case ResultCode::AddonNotInStack:
            for (const Package* addon : addons) {
                // The refusal concerns the add-ons as a whole, so the valid ones are passed over
                // and only those that caused it become problems. Add-ons are matched by address,
                // which means the request must point at the catalogue's own packages.
                if (std::find(stack.validAddons.begin(), stack.validAddons.end(), addon) !=
                    stack.validAddons.end()) {
                    continue;
                }
                std::string why;
                // One add-on can have several entries, and all of its unmet needs are gathered
                // into one text: ": needs X 1.0; needs Y 2.0". The first piece brings the colon,
                // so the text can be put straight behind the stack's title.
                for (const model::ConflictEntry& entry : stack.invalidAddons) {
                    if (entry.item != addon) continue;
                    why +=
                        (why.empty() ? ": " : "; ") + std::string("needs ") + Label(entry.identity);
                }
                auto rejected = trace.ItemsWithoutPackage().find(addon->identity.name);
                if (rejected != trace.ItemsWithoutPackage().end()) {
                    resolve::TracedDependency exact{addon->identity,
                                                    resolve::TracedDependency::Kind::Exact};
                    for (const TracedCandidate& candidate : rejected->second) {
                        why += (why.empty() ? ": " : "; ") + Label(candidate.package->identity) +
                               " " + RejectionText(candidate, exact, target);
                    }
                }
                // Separates an add-on that the stack knows but that cannot go in from one that the
                // stack does not list at all. The gathered needs are shown only in the first case.
                const bool listed = std::any_of(
                    stack.items.begin(), stack.items.end(), [&](const model::StackItem& item) {
                        return model::EqualNoCase(item.identity.name, addon->identity.name);
                    });
                problems.push_back(ProblemJson(
                    listed ? "addonNotValid" : "addonNotInStack",
                    listed ? Label(addon->identity) + " cannot be installed with the stack " +
                                 title + (why.empty() ? std::string() : why)
                           : Label(addon->identity) + " is not an add-on of the stack " + title,
                    &addon->identity, nullptr));
            }
            break;
        case ResultCode::CorruptConfiguration:
            problems.push_back(ProblemJson("stackNeverComplete",
                                           "the stack " + title + " was never found complete",
                                           nullptr, nullptr));
            break;
        default:
            break;
    }
    return problems;
}

// Words the refusals that the request checks recorded before or apart from any resolution. They
// can name two packages of one name, a package for other hardware or a package for another OS.
Json RequestCheckProblems(const resolve::DecisionTrace& trace, const Configuration& target) {
    Json problems = Json::array();
    for (const resolve::TracedRequestCheck& check : trace.RequestChecks()) {
        const Identity& identity = check.package->identity;
        switch (check.kind) {
            case resolve::TracedRequestCheck::Kind::Duplicate:
                problems.push_back(
                    ProblemJson("duplicate",
                                Label(identity) + " and " + Label(check.other->identity) +
                                    " are both requested; one package of a name can be installed",
                                &identity, &check.other->identity));
                break;
            case resolve::TracedRequestCheck::Kind::Hardware: {
                // The check recorded only the package, whereas RejectionText expects a rejected
                // candidate and a dependency. Both are made up here so that a hardware refusal
                // reads the same for a request as for a candidate.
                TracedCandidate candidate;
                candidate.package = check.package;
                candidate.outcome = TracedCandidate::Outcome::Rejected;
                candidate.rejectedBy = resolve::CandidateTest::Hardware;
                resolve::TracedDependency none{identity, resolve::TracedDependency::Kind::Loose};
                // A package that lists processors is reported under "processor" even if it lists
                // device classes too. Only one with classes and no processors is reported under
                // "deviceGroup".
                const bool byClass =
                    check.package->processors.empty() && !check.package->deviceClasses.empty();
                problems.push_back(
                    ProblemJson(byClass ? "deviceGroup" : "processor",
                                Label(identity) + " is " + RejectionText(candidate, none, target),
                                &identity, nullptr));
                break;
            }
            case resolve::TracedRequestCheck::Kind::OsName: {
                std::string entries;
                for (const Identity& entry : check.package->osEntries)
                    entries += (entries.empty() ? "" : ", ") + entry.name;
                problems.push_back(ProblemJson(
                    "osName",
                    Label(identity) + " is made for " + entries + ", not for " + target.Os().name,
                    &identity, nullptr));
                break;
            }
        }
    }
    return problems;
}

// Chains from the installed component `top` down to `bottom` through dependency links.
void ChainsDown(const Component& top, const Component& bottom, Json links,
                std::vector<const Component*>& path, Json& out) {
    // Arriving at bottom ends a chain, with bottom as its last link and no dependency on it. If A
    // needs B and B needs C, the call for A and C gives [A needs B, B needs C, C]. The links are
    // passed by value, so each branch extends its own path.
    if (&top == &bottom) {
        links.push_back(LinkJson(top.identity, top.visibility, nullptr));
        out.push_back(links);
        return;
    }
    path.push_back(&top);
    for (const model::DependencyLink& link : top.links) {
        const Component* below = link.satisfiedBy;
        // An unresolved link leads nowhere. A component already on the path would close a circle,
        // and following it would never end; path holds only the current branch, so a component
        // shared by two branches is still visited in both.
        if (below == nullptr || std::find(path.begin(), path.end(), below) != path.end()) continue;
        const resolve::TracedDependency dependency = resolve::TraceDependency(*link.dependency);
        Json next = links;
        next.push_back(LinkJson(top.identity, top.visibility, &dependency));
        ChainsDown(*below, bottom, next, path, out);
        // The number of paths can grow very quickly where components share dependencies, so the
        // search stops at eight chains. It leaves the loop and does not return, so that the pop
        // below still takes this component off the path.
        if (out.size() >= 8) break;
    }
    path.pop_back();
}

Json BlockedRemovals(const model::ConflictSet& conflicts, const Configuration& configuration) {
    Json problems = Json::array();
    for (const model::ConflictEntry& entry : conflicts) {
        // In an entry the item is the dependent that blocks and the identity is the component
        // whose removal it blocks. Both are looked up by name in the configuration given, because
        // the conflicts were recorded on the working copy while the chain is drawn from the
        // caller's components.
        const Component* blocker = configuration.FindInstalled(entry.item->identity.name);
        const Component* requested = configuration.FindInstalled(entry.identity.name);
        Json problem = ProblemJson("blockedRemoval",
                                   Label(entry.item->identity) + " needs " + Label(entry.identity) +
                                       ", so it cannot be removed alone",
                                   &entry.item->identity, &entry.identity);
        if (blocker != nullptr && requested != nullptr) {
            Json chains = Json::array();
            std::vector<const Component*> path;
            ChainsDown(*blocker, *requested, Json::array(), path, chains);
            // One chain is enough to show why the removal is blocked, so the first one found is
            // used. A problem for which none is found is still reported, without a path.
            if (!chains.empty()) problem["chain"] = chains.front();
        }
        problems.push_back(problem);
    }
    return problems;
}

// ---- fixes ------------------------------------------------------------------------------

struct FixCandidate {
    const char* kind;
    std::string text;
    // Set when the fix lies in telling more about the target. CheckFix applies these two to its
    // copy, and FixesJson repeats them to the caller as the target to give.
    std::optional<std::string> processor;
    std::optional<std::string> deviceGroup;
    // Never empty, as CheckFix takes the last one for planning. The ones before it are carried out
    // on the copy first.
    std::vector<PlanRequest> steps;  // against the caller's configuration
};

Json FixRequestJson(const PlanRequest& request) { return RequestJson(request); }

// Carries the steps out on a copy (the earlier ones for real, without output) and plans the
// last; returns its plan document, or null when an earlier step is refused. When a copy or
// the last plan's output cannot be written, failure gets the detail.
std::optional<Json> CheckFix(catalogue::Catalogue& catalogue, const Configuration& configuration,
                             const FixCandidate& fix,
                             std::optional<platform::FailureDetail>& failure) {
    // The processor can only be given while the copy is constructed, the device group afterwards.
    // Later copies in the loop are made from this one and take both over, so what the fix gives
    // holds for every step.
    std::unique_ptr<Configuration> copy = TryDuplicate(configuration, fix.processor, failure);
    if (copy == nullptr) return std::nullopt;
    if (fix.deviceGroup) copy->SetDeviceGroup(*fix.deviceGroup);
    // Stops short of the last step. A fix with a single step skips the loop altogether;
    // "installOsUpdate", with the steps {update, request}, runs it once for the update.
    for (std::size_t i = 0; i + 1 < fix.steps.size(); ++i) {
        const PlanRequest& step = fix.steps[i];
        model::ConflictSet uninstallConflicts, installConflicts;
        // The steps name components of the caller's configuration, so they are mapped anew to
        // whatever copy is current. Only the uninstall and install lists of an earlier step are
        // carried out here; a stack or add-ons take effect in the last step alone.
        const ResultCode r = change::ChangeConfiguration(
            catalogue, *copy, MapComponents(step.uninstall, configuration, *copy), step.install,
            uninstallConflicts, installConflicts, nullptr, nullptr);
        if (r != ResultCode::Success) return std::nullopt;
        // Later steps start from what this one left, as the target will hold it after its
        // script has run: a fresh copy without queued actions.
        copy = TryDuplicate(*copy, std::nullopt, failure);
        if (copy == nullptr) return std::nullopt;
    }
    // A copy of the step, because its uninstall list is redirected to the components of copy. The
    // fix itself must keep pointing at the caller's components, since FixesJson writes its steps
    // out afterwards.
    PlanRequest last = fix.steps.back();
    const model::ComponentList mapped = MapComponents(last.uninstall, configuration, *copy);
    last.uninstall.assign(mapped.begin(), mapped.end());
    // Passing false ends the recursion: PlanChange with fixes calls FixesJson, which comes back
    // here for each candidate, and a plan that looked for fixes of its own would never stop.
    PlanResult plan = PlanChange(catalogue, *copy, last, false);
    if (plan.code == ResultCode::FileIoError && plan.failure) failure = plan.failure;
    // A refused last step gives its document as well; FixesJson looks at the verdict to sort it
    // out.
    return std::move(plan.document);
}

// The OS updates the catalogue offers for the target: System packages named like its OS,
// newer than it, that the install routine would take; highest first.
std::vector<const Package*> OsUpdates(const catalogue::Catalogue& catalogue,
                                      const Configuration& configuration) {
    std::vector<const Package*> updates;
    // For a target at 2.0 and matching packages 1.9, 2.1, 2.0 and 3.0 the result is 3.0, 2.1, as
    // only higher versions pass. The pointers lead into the catalogue's packages.
    for (const Package& package : catalogue.packages) {
        if (package.visibility != model::Visibility::System ||
            !model::EqualNoCase(package.identity.name, configuration.Os().name) ||
            !model::Lower(configuration.Os().version, package.identity.version) ||
            !package.MatchesHardware(configuration.Processor(), configuration.DeviceGroup()) ||
            !package.MatchesOsName(configuration.Os().name)) {
            continue;
        }
        updates.push_back(&package);
    }
    // Swapping the operands of Lower sorts the highest version first, and the stable sort leaves
    // packages of equal version in catalogue order.
    std::stable_sort(updates.begin(), updates.end(), [](const Package* a, const Package* b) {
        return model::Lower(b->identity.version, a->identity.version);
    });
    return updates;
}

// Calls visit for each candidate at any depth, before those of its own needs. Unlike CollectChains
// it also goes into rejected and failed candidates, because that is where the causes of a refusal
// are found.
void VisitCandidates(const std::vector<TracedNeed>& needs,
                     const std::function<void(const TracedNeed&, const TracedCandidate&)>& visit) {
    for (const TracedNeed& need : needs) {
        for (const TracedCandidate& candidate : need.candidates) {
            visit(need, candidate);
            VisitCandidates(candidate.needs, visit);
        }
    }
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    // The comma added at the end closes the last part, so it needs no handling after the loop.
    // "x,,y,x" gives x and y: empty parts and repeats are dropped. An empty text gives no parts,
    // and spaces are kept as they are.
    for (char c : text + ",") {
        if (c != ',') {
            part += c;
            continue;
        }
        if (!part.empty() && std::find(parts.begin(), parts.end(), part) == parts.end())
            parts.push_back(part);
        part.clear();
    }
    return parts;
}

// Collects the causes of the refusal from the trace, then turns them into candidates without
// testing them. The order in which they are added matters: FixesJson checks them one after the
// other and stops once it has enough, so a kind added earlier is more likely to be shown.
std::vector<FixCandidate> ProposeFixes(const catalogue::Catalogue& catalogue,
                                       const Configuration& configuration,
                                       const PlanRequest& request, ResultCode code,
                                       const resolve::DecisionTrace& trace,
                                       const model::ConflictSet& uninstallConflicts) {
    std::vector<FixCandidate> fixes;
    const resolve::TracedRequest* deciding = trace.Deciding();
    bool osTooOld = code == ResultCode::OsUpdateRequired;
    bool visibleMissing = false;
    model::PackageList visibleToAdd;
    std::vector<std::string> processors, deviceClasses;
    // A package keeps its processors in one comma-separated text and its device classes as a list.
    // Both are merged without repeats and in the order met, so each value is proposed once.
    auto considerHardware = [&](const Package& package) {
        for (const std::string& p : SplitList(package.processors)) {
            if (std::find(processors.begin(), processors.end(), p) == processors.end())
                processors.push_back(p);
        }
        for (const std::string& d : package.deviceClasses) {
            if (std::find(deviceClasses.begin(), deviceClasses.end(), d) == deviceClasses.end())
                deviceClasses.push_back(d);
        }
    };
    if (deciding != nullptr) {
        for (const resolve::TracedRoot& root : deciding->roots) {
            VisitCandidates(root.needs, [&](const TracedNeed& need, const TracedCandidate& c) {
                // Rejections under a met need did not cause the refusal. The return leaves out
                // this candidate only; the needs recorded below it are still visited.
                if (need.met) return;
                if (c.rejectedBy == resolve::CandidateTest::OsVersion) osTooOld = true;
                if (c.rejectedBy == resolve::CandidateTest::Hardware) considerHardware(*c.package);
                if (c.passedOver == resolve::PassOver::Visible) {
                    visibleMissing = true;
                    // One package per name is enough, and two would be refused as duplicates. The
                    // first one met is kept, and names the caller already requests are left out.
                    if (!InList(visibleToAdd, c.package->identity.name) &&
                        !InList(request.install, c.package->identity.name)) {
                        visibleToAdd.push_back(c.package);
                    }
                }
            });
        }
    }
    // Hardware refusals of the requested packages themselves are recorded here and not among the
    // needs, so they have to be added for the processor and device group fixes.
    for (const resolve::TracedRequestCheck& check : trace.RequestChecks()) {
        if (check.kind == resolve::TracedRequestCheck::Kind::Hardware)
            considerHardware(*check.package);
    }
    if (request.stack != nullptr) {
        auto found = trace.StacksNotOffered().find(request.stack->name);
        if (found != trace.StacksNotOffered().end()) {
            if (found->second == resolve::StackRejection::OsVersion) osTooOld = true;
            if (found->second == resolve::StackRejection::Hardware) {
                for (const std::string& p : request.stack->processors) processors.push_back(p);
                for (const std::string& d : request.stack->deviceClasses)
                    deviceClasses.push_back(d);
            }
        }
        // Packages rejected for a stack item are kept apart from the needs of a resolution, so
        // they are searched as well for a too old OS or unfitting hardware.
        for (const auto& [name, rejected] : trace.ItemsWithoutPackage()) {
            for (const TracedCandidate& c : rejected) {
                if (c.rejectedBy == resolve::CandidateTest::OsVersion) osTooOld = true;
                if (c.rejectedBy == resolve::CandidateTest::Hardware) considerHardware(*c.package);
            }
        }
    }

    if (osTooOld) {
        // Each update becomes a fix of two steps, the update alone and then the unchanged request,
        // so that the request is planned on a target that already has the newer OS.
        for (const Package* update : OsUpdates(catalogue, configuration)) {
            PlanRequest first;
            first.install.push_back(update);
            fixes.push_back(FixCandidate{"installOsUpdate",
                                         "install " + Label(update->identity) + " first",
                                         std::nullopt,
                                         std::nullopt,
                                         {first, request}});
        }
    }
    if (visibleMissing && request.stack == nullptr) {
        PlanRequest extended = request;
        // A Visible package is never brought along by a dependency, but it may be requested.
        // Naming it in the install list is therefore what lets the need be met.
        extended.install.insert(extended.install.end(), visibleToAdd.begin(), visibleToAdd.end());
        std::string names;
        for (const Package* package : visibleToAdd)
            names += (names.empty() ? "" : ", ") + Label(package->identity);
        fixes.push_back(FixCandidate{"addPackage",
                                     "add " + names + " to the request",
                                     std::nullopt,
                                     std::nullopt,
                                     {extended}});
    }
    // Proposed only while the processor is unknown. One that is given describes the real target,
    // and no fix may replace it. Each processor found becomes a candidate of its own, and the
    // device group below is treated the same way.
    if (configuration.Processor().empty()) {
        for (const std::string& processor : processors) {
            fixes.push_back(FixCandidate{"giveProcessor",
                                         "give the target's processor: " + processor,
                                         processor,
                                         std::nullopt,
                                         {request}});
        }
    }
    if (configuration.DeviceGroup().empty()) {
        for (const std::string& deviceClass : deviceClasses) {
            fixes.push_back(FixCandidate{"giveDeviceGroup",
                                         "give the target's device group: " + deviceClass,
                                         std::nullopt,
                                         deviceClass,
                                         {request}});
        }
    }
    if (code == ResultCode::HasDependents && request.stack == nullptr) {
        PlanRequest extended = request;
        std::string names;
        for (const model::ConflictEntry& entry : uninstallConflicts) {
            // The steps must refer to the caller's components, while the conflict's item belongs
            // to the working copy; hence the lookup by name. A blocker of several components is
            // added once: the conflicts (D, X), (D, Y) and (E, X) add D and E.
            const Component* blocker = configuration.FindInstalled(entry.item->identity.name);
            if (blocker == nullptr ||
                std::find(extended.uninstall.begin(), extended.uninstall.end(), blocker) !=
                    extended.uninstall.end()) {
                continue;
            }
            extended.uninstall.push_back(blocker);
            names += (names.empty() ? "" : ", ") + Label(blocker->identity);
        }
        // With nothing added the fix would repeat the refused request, so it is not proposed.
        if (!names.empty()) {
            fixes.push_back(FixCandidate{"removeDependents",
                                         "remove " + names + " too",
                                         std::nullopt,
                                         std::nullopt,
                                         {extended}});
        }
    }
    if (request.stack != nullptr && !request.addons.empty() &&
        (code == ResultCode::AddonNotInStack || code == ResultCode::MissingRequired ||
         code == ResultCode::OsUpdateRequired)) {
        PlanRequest valid = request;
        valid.addons.clear();
        std::string dropped;
        for (const Package* addon : request.addons) {
            // Keeps the add-ons the stack lists as valid and collects the labels of the others for
            // the text.
            if (std::find(request.stack->validAddons.begin(), request.stack->validAddons.end(),
                          addon) != request.stack->validAddons.end()) {
                valid.addons.push_back(addon);
            } else {
                dropped += (dropped.empty() ? "" : ", ") + Label(addon->identity);
            }
        }
        // All add-ons are listed as valid, yet the request was refused. Which one is to blame is
        // not known, so the fix leaves all of them out: with A and B both valid the text becomes
        // "leave out the add-ons" and the request goes on with the stack alone.
        if (dropped.empty()) {
            valid.addons.clear();
            dropped = "the add-ons";
        }
        fixes.push_back(
            FixCandidate{"dropAddon", "leave out " + dropped, std::nullopt, std::nullopt, {valid}});
    }
    if (request.stack != nullptr && code == ResultCode::InvalidStack) {
        // Looks for other stacks that carry the same title, ignoring case, as one of them may be
        // offered where the chosen one is not. Untitled stacks are skipped, since two empty titles
        // do not make them related.
        for (const model::SoftwareStack& other : catalogue.stacks) {
            if (&other == request.stack || other.title.empty() ||
                !model::EqualNoCase(other.title, request.stack->title)) {
                continue;
            }
            PlanRequest chosen = request;
            chosen.stack = &other;
            fixes.push_back(FixCandidate{"chooseStack",
                                         "choose the stack " + other.name + " instead",
                                         std::nullopt,
                                         std::nullopt,
                                         {chosen}});
        }
    }
    return fixes;
}

// The candidates that pass, checked in order; failure gets the detail of the last check that
// could not write its output (the others are still tried).
Json FixesJson(catalogue::Catalogue& catalogue, const Configuration& configuration,
               const std::vector<FixCandidate>& candidates,
               std::optional<platform::FailureDetail>& failure) {
    Json fixes = Json::array();
    for (const FixCandidate& fix : candidates) {
        std::optional<Json> plan = CheckFix(catalogue, configuration, fix, failure);
        // Only a fix whose last step is accepted is shown, so every fix the caller sees has been
        // carried out on a copy. A null plan means that a copy could not be made or an earlier
        // step was refused.
        if (!plan || (*plan)["verdict"] != "accepted") continue;
        Json steps = Json::array();
        for (const PlanRequest& step : fix.steps) steps.push_back(FixRequestJson(step));
        Json target = Json::object();
        if (fix.processor) target["processor"] = *fix.processor;
        if (fix.deviceGroup) target["deviceGroup"] = *fix.deviceGroup;
        fixes.push_back(Json{{"kind", fix.kind},
                             {"text", fix.text},
                             {"target", target},
                             {"steps", steps},
                             {"plan", PlanSummary(*plan)}});
        // Each check is a whole plan of its own, so the search ends at six accepted fixes. The
        // filter below runs afterwards and can leave fewer.
        if (fixes.size() >= 6) break;
    }
    // One OS update that works is enough: the highest is tried first.
    Json kept = Json::array();
    for (const Json& fix : fixes) {
        const bool another = fix["kind"] == "installOsUpdate" &&
                             std::any_of(kept.begin(), kept.end(), [](const Json& earlier) {
                                 return earlier["kind"] == "installOsUpdate";
                             });
        if (!another) kept.push_back(fix);
    }
    return kept;
}

}  // namespace

// A fix embeds only these three members of its plan, to keep the surrounding document small. The
// plan must come from PlanChange, which sets all three whatever the outcome.
Json PlanSummary(const Json& plan) {
    return Json{
        {"verdict", plan["verdict"]}, {"codeName", plan["codeName"]}, {"diff", plan["diff"]}};
}

// Works in three stages: it copies the configuration, carries the request out on the copy under a
// tracer, output included, and then builds the document from the copy, the trace and the state
// noted beforehand. The caller's configuration is only read. A refusal comes back as a document
// with verdict "refused" and not as an exception.
PlanResult PlanChange(catalogue::Catalogue& catalogue, const Configuration& configuration,
                      const PlanRequest& request, bool withFixes) {
    // A note left by earlier work would otherwise be taken by TryDuplicate for the cause of a
    // failed copy.
    platform::ClearNotedFailure();
    platform::ScratchOutput scratch;
    std::optional<platform::FailureDetail> failure;
    std::unique_ptr<Configuration> copy = CopyForPlan(configuration, failure);
    // At this point only the copying can have set failure, which is why it is read now: the change
    // below may set it for other reasons.
    const bool copied = !failure;
    const model::ComponentList uninstall = MapComponents(request.uninstall, configuration, *copy);
    const model::SoftwareStack* stack =
        request.stack == nullptr ? nullptr : CatalogueStack(catalogue, request.stack);

    // Noted before anything is changed, because the change can destroy components of the copy and
    // Diff still needs what they were.
    std::vector<Before> before;
    for (const auto& component : copy->Installed())
        before.push_back(Before{component.get(), component->identity, component->visibility});
    std::optional<Identity> stackBefore;
    // A bare copy has no stack, so after a failed copy the caller's configuration is asked. The
    // document can then still say that the current stack is kept.
    const Configuration& current = copied ? *copy : configuration;
    if (current.CurrentStack() != nullptr) stackBefore = StackIdentity(*current.CurrentStack());
    // A copy of the identity, since the change can move the OS version of the working copy; the
    // two are compared further down.
    const Identity osBefore = copy->Os();

    resolve::DecisionTrace trace;
    ResultCode code = copied ? ResultCode::Success : ResultCode::FileIoError;
    model::ConflictSet uninstallConflicts, installConflicts, problems;
    std::vector<std::pair<std::string, std::string>> sends;
    std::vector<std::string> deletes;
    bool written = false;
    if (copied) {
        // Attached for this block only. The fixes are planned after it ends, so their decisions do
        // not get mixed into the trace that explains this request.
        resolve::ScopedTracer attach(&trace);
        platform::ClearNotedFailure();
        if (stack != nullptr) {
            // Its result is not used here. While it runs it tells the tracer which stacks are not
            // offered and why, and StackProblems and ProposeFixes look that up when the stack is
            // refused.
            ComputeStackListing(catalogue, *copy);
            model::ComponentList removals;
            model::PackageList required;
            code =
                VerifyStack(catalogue, *copy, stack, removals, required, request.addons, problems);
            // Applied only once the verification has accepted it, so the code of a refused stack
            // is the verification's own.
            if (code == ResultCode::Success)
                code = ApplyStack(catalogue, *copy, stack, request.addons, problems, nullptr);
        } else if (!request.Empty()) {
            code =
                change::ChangeConfiguration(catalogue, *copy, uninstall, request.install,
                                            uninstallConflicts, installConflicts, nullptr, nullptr);
        }
        // An empty request leaves the code at Success without carrying anything out, so it gets an
        // accepted plan with no files and no output.
        if (code == ResultCode::Success && !request.Empty()) {
            // The actions are read ahead of the writing, so they are known even if the writing
            // fails. Kinds other than sending and deleting a file are not listed.
            for (const auto& action : copy->PendingActions()) {
                if (const auto* send = dynamic_cast<const target::SendFile*>(action.get())) {
                    sends.emplace_back(send->source, send->path);
                } else if (dynamic_cast<const target::DelFile*>(action.get()) != nullptr) {
                    deletes.push_back(action->path);
                }
            }
            std::string script;
            // A trial of the real output: a failure here turns an otherwise good plan into a
            // refused one. The script is not kept.
            code = change::WriteTargetOutput(*copy, script);
            written = code == ResultCode::Success;
        }
        if (code != ResultCode::Success && platform::NotedFailure() != nullptr)
            failure = *platform::NotedFailure();
    }

    DiffContext context{request, trace, {}, {}, stack == nullptr ? std::string() : stack->title};
    const resolve::TracedRequest* accepted = trace.LastSucceeded();
    // The chains explain the diff, which only an accepted plan has (on a deep closure they
    // are the largest part of the work).
    if (code == ResultCode::Success) context.chains = ChainsOf(accepted);
    // Goes through every recorded request, not just the last, as the proposals may have been noted
    // in another pass than the one that succeeded. The first entry for a name is kept.
    for (const resolve::TracedRequest& traced : trace.Requests()) {
        for (const auto& [element, proposal] : traced.upgrades)
            context.upgradedFor.emplace(model::ToUpperAscii(proposal->identity.name), element);
    }
    std::vector<const Package*> systemPackages;
    if (accepted != nullptr && code == ResultCode::Success) {
        // The roots are looked at as well, since an OS update may be requested directly, and
        // CollectSystem sees only what the needs brought in.
        for (const resolve::TracedRoot& root : accepted->roots) {
            if (root.package->visibility == model::Visibility::System)
                systemPackages.push_back(root.package);
            CollectSystem(root.needs, systemPackages);
        }
    }

    PlanResult result;
    result.code = code;
    Json& doc = result.document;
    doc = DocumentHead("plan");
    doc["request"] = RequestJson(request);
    // Taken from the caller's configuration and not from the copy, so it shows the target as it is
    // before the change.
    doc["target"] = TargetJson(configuration);
    doc["verdict"] = code == ResultCode::Success ? "accepted" : "refused";
    doc["codeName"] = CodeName(code);
    doc["message"] = "";  // the interface fills in the message of the code
    doc["detail"] = failure ? Json(platform::FailureText(*failure)) : Json(nullptr);
    doc["diff"] = code == ResultCode::Success
                      ? Diff(context, before, *copy, uninstall, systemPackages)
                      : Json::array();

    Json stackChange{{"action", "none"}, {"from", nullptr}, {"to", nullptr}};
    // The two ends are compared by the stack's name: none to S is "set", S to none "dropped", S to
    // S "kept" and S to T "replaced". A refused or empty request changes nothing, so the branch
    // below reports a stack that was there as kept.
    if (code == ResultCode::Success && !request.Empty()) {
        std::optional<Identity> stackAfter;
        if (copy->CurrentStack() != nullptr) stackAfter = StackIdentity(*copy->CurrentStack());
        const char* action = "none";
        if (stackBefore && !stackAfter) action = "dropped";
        if (!stackBefore && stackAfter) action = "set";
        if (stackBefore && stackAfter)
            action = stackBefore->name == stackAfter->name ? "kept" : "replaced";
        stackChange = Json{{"action", action},
                           {"from", stackBefore ? IdentityJson(*stackBefore) : Json(nullptr)},
                           {"to", stackAfter ? IdentityJson(*stackAfter) : Json(nullptr)}};
    } else if (stackBefore) {
        stackChange = Json{{"action", "kept"},
                           {"from", IdentityJson(*stackBefore)},
                           {"to", IdentityJson(*stackBefore)}};
    }
    doc["stack"] = stackChange;
    doc["os"] = nullptr;
    // Stays null unless the version really moved; the copy's OS is meaningful as a result only in
    // an accepted plan.
    if (code == ResultCode::Success && !model::Equal(osBefore.version, copy->Os().version)) {
        doc["os"] = Json{{"name", osBefore.name},
                         {"from", osBefore.version.text()},
                         {"to", copy->Os().version.text()}};
    }
    doc["files"] = FilesJson(sends, deletes, *copy, systemPackages, written);

    const resolve::TracedRequest* deciding = trace.Deciding();
    if (code == ResultCode::Success) {
        if (accepted != nullptr) result.roots = RootsJson(*accepted, configuration);
        doc["explanation"] = nullptr;
        doc["fixes"] = Json::array();
        doc["noFix"] = nullptr;
        return result;
    }

    // The order in which problems are added matters, because the first one serves as the summary
    // when the resolution itself supplies none.
    Json problemList = RequestCheckProblems(trace, configuration);
    if (code == ResultCode::HasDependents) {
        for (Json& problem : BlockedRemovals(uninstallConflicts, configuration))
            problemList.push_back(std::move(problem));
    }
    if (stack != nullptr) {
        for (Json& problem : StackProblems(*stack, code, trace, request.addons, *copy))
            problemList.push_back(std::move(problem));
    }
    if (failure) {
        problemList.push_back(
            ProblemJson("outputFailed",
                        "the target output cannot be written: " + platform::FailureText(*failure),
                        nullptr, nullptr));
    }
    // Only these two codes come from an unsuccessful resolution. For others the deciding request
    // in the trace would explain something that was not the cause, so roots and OS requirement
    // stay empty.
    const bool resolutionFailed =
        code == ResultCode::MissingRequired || code == ResultCode::OsUpdateRequired;
    Json roots = resolutionFailed && deciding != nullptr ? RootsJson(*deciding, configuration)
                                                         : Json::array();
    Json os = resolutionFailed && deciding != nullptr ? OsRequirementJson(*deciding, configuration)
                                                      : Json(nullptr);
    std::string summary;
    // The summary takes the first of these that has a text: the unmet need, the OS requirement,
    // the first problem. If none has, it stays empty.
    if (resolutionFailed && deciding != nullptr) summary = UnmetSummary(*deciding, configuration);
    if (summary.empty() && os.is_object()) summary = os["text"].get<std::string>();
    if (summary.empty() && !problemList.empty())
        summary = problemList.front()["text"].get<std::string>();
    result.roots = roots;
    doc["explanation"] = ExplanationJson(summary, problemList, roots, os);

    Json fixes = Json::array();
    // Fixes are tried on copies too, which cannot be made either.
    std::optional<platform::FailureDetail> fixFailure = failure;
    // Without a copy of the configuration no fix could be tried, so none is proposed either.
    if (withFixes && copied) {
        fixes = FixesJson(
            catalogue, configuration,
            ProposeFixes(catalogue, configuration, request, code, trace, uninstallConflicts),
            fixFailure);
    }
    doc["fixes"] = fixes;
    doc["noFix"] = nullptr;
    // The failure of this plan goes before that of a fix. CheckFix reads this member when a plan
    // it asked for ends in FileIoError.
    result.failure = failure ? failure : fixFailure;
    // An empty list can mean three things, and the text tells them apart: fixes were not asked
    // for, they could not be checked because a file could not be written, or all were checked and
    // none passed.
    if (fixes.empty()) {
        if (!withFixes) {
            doc["noFix"] = "fixes were not looked for";
        } else if (fixFailure) {
            doc["noFix"] = "fixes could not be checked: " + platform::FailureText(*fixFailure);
        } else {
            doc["noFix"] =
                "no change the planner can check (an OS update, more packages, a "
                "processor or device group, removing dependents, other add-ons "
                "or another stack) makes this request pass";
        }
    }
    return result;
}

}  // namespace rtplan::stacks
