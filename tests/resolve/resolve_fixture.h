// SPDX-License-Identifier: Apache-2.0
// Helpers for the resolution tests: packages written as short descriptions, added to
// a test's catalogue or the process-wide one, and configurations whose components are linked
// the way a loaded configuration file links them.
#ifndef RTPLAN_TESTS_RESOLVE_RESOLVE_FIXTURE_H
#define RTPLAN_TESTS_RESOLVE_RESOLVE_FIXTURE_H

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "formats/ini_data.h"
#include "formats/ini_entry.h"
#include "model/compare_no_case.h"
#include "model/component.h"
#include "model/dependency.h"
#include "model/package.h"
#include "target/configuration.h"

namespace rtplan::resolve::testing {

using model::Visibility;

constexpr Visibility kVisible = Visibility::Visible;
constexpr Visibility kHidden = Visibility::Hidden;
constexpr Visibility kSystem = Visibility::System;

// Selects the dependency class that MakeDependency creates.
enum class DepKind { Loose, Strict, Exact };

struct Dep {
    // Not explicit, so a test can write {"cc.A", "1.0"} inside a dependency list and get a Loose
    // dependency without a title.
    Dep(std::string depName, std::string depVersion, DepKind depKind = DepKind::Loose,
        std::string depTitle = "")
        : name(std::move(depName)),
          version(std::move(depVersion)),
          kind(depKind),
          title(std::move(depTitle)) {}

    std::string name;
    std::string version;
    DepKind kind = DepKind::Loose;
    std::string title;
};

struct Pkg {
    // Takes the values most tests need; the remaining fields are set on the object before it is
    // handed to MakePackage or a helper that calls it.
    explicit Pkg(std::string packageName, std::string packageVersion = "1.0",
                 Visibility packageVisibility = Visibility::Hidden,
                 std::vector<Dep> packageDeps = {})
        : name(std::move(packageName)),
          version(std::move(packageVersion)),
          visibility(packageVisibility),
          deps(std::move(packageDeps)) {}

    std::string name;
    std::string version = "1.0";
    Visibility visibility = Visibility::Hidden;
    std::vector<Dep> deps;
    std::string title;
    std::string oldest;         // OLDESTCOMPATIBLEVERSION text; empty = absent
    // A package of version "2.0" with this left empty gets compatibility version 2.0.
    std::string compatibility;  // empty = same as the version
    std::vector<std::pair<std::string, std::string>> oses;  // (name, OSVERSION)
    std::string processors;
    std::vector<std::string> deviceClasses;
    std::vector<model::Codebase> codebases;
    // Several entries are merged into one INI list by MakePackage, in the order given here.
    std::vector<std::pair<std::string, std::string>> ini;  // (target INI path, INI text)
    std::string folder = "/cat";
};

// The defaults give an ordinary file of version 1.0, so File("a", "/rt/a") is enough where neither
// version nor kind matters.
inline model::Codebase File(std::string fileName, std::string target, std::string version = "1.0",
                            model::CodebaseKind kind = model::CodebaseKind::Normal) {
    return model::Codebase{std::move(fileName), std::move(target), model::Version(version), kind};
}

inline std::unique_ptr<model::BaseDependency> MakeDependency(const Dep& dep) {
    model::Identity identity{dep.name, model::Version(dep.version), dep.title};
    // Loose leaves the switch and is built by the final return, so the function returns a
    // dependency on every path.
    switch (dep.kind) {
        case DepKind::Strict:
            return std::make_unique<model::StrictDependency>(identity);
        case DepKind::Exact:
            return std::make_unique<model::ExactVersionDependency>(identity);
        case DepKind::Loose:
            break;
    }
    return std::make_unique<model::LooseDependency>(identity);
}

inline model::Package MakePackage(const Pkg& pkg) {
    model::Package package(pkg.name, pkg.version, pkg.visibility, "", 0);
    package.identity.title = pkg.title;
    package.oldestCompatibleVersion = model::Version(pkg.oldest);
    package.compatibility =
        model::Version(pkg.compatibility.empty() ? pkg.version : pkg.compatibility);
    // Keeps the order of the description, which tests rely on when they compare links by index.
    for (const Dep& dep : pkg.deps) package.dependencies.push_back(MakeDependency(dep));
    for (const auto& os : pkg.oses) {
        package.osEntries.push_back(model::Identity{os.first, model::Version(os.second), ""});
    }
    package.processors = pkg.processors;
    package.deviceClasses = pkg.deviceClasses;
    package.codebases = pkg.codebases;
    // Each text is parsed by itself, recorded under its target path and then merged into what
    // earlier entries left in mergedIni.
    for (const auto& [target, text] : pkg.ini) {
        // Declared inside the loop so that keys of one INI text do not leak into the next.
        model::IniData content;
        formats::ParseIni(content, text);
        model::IniEntryList recorded;
        formats::RecordIni(recorded, target, content);
        formats::MergeIniLists(package.mergedIni, recorded);
    }
    package.folder = pkg.folder;
    return package;
}

// Appends the package to catalogue (entries never move) and returns it.
inline const model::Package* AddToCatalogue(catalogue::Catalogue& catalogue, const Pkg& pkg) {
    catalogue.packages.push_back(MakePackage(pkg));
    // Taken after the insertion, so the address is that of the stored entry and can be compared
    // with conflict subjects.
    return &catalogue.packages.back();
}

// The same for the process-wide catalogue.
inline const model::Package* AddToCatalogue(const Pkg& pkg) {
    // Nothing in these helpers takes the package out again, so it stays visible to later tests in
    // the same process. Distinct package names keep such tests apart.
    return AddToCatalogue(catalogue::TheCatalogue(), pkg);
}

inline std::unique_ptr<target::Configuration> NewConfiguration(std::string processor = "",
                                                               std::string osName = "",
                                                               std::string osVersion = "") {
    // Created on the heap so the configuration keeps its address when helpers return it, and
    // component pointers into it stay usable as long as the caller holds the result.
    return std::make_unique<target::Configuration>(processor, osName, osVersion);
}

// Adds an installed component made from the description, without linking it.
inline model::Component* AddInstalled(target::Configuration& configuration, const Pkg& pkg) {
    // The component goes through the same MakePackage as catalogue entries, so one description
    // yields matching installed and catalogue items. Its links stay unresolved until LinkInstalled
    // runs.
    model::Component* component =
        configuration.AddComponent(std::make_unique<model::Component>(MakePackage(pkg)));
    for (const model::Codebase& codebase : pkg.codebases) {
        // System codebases get no file record, so they do not count in the component's
        // fileRecords.
        if (codebase.kind == model::CodebaseKind::System) continue;
        component->fileRecords.push_back(configuration.RecordFile(codebase).record);
    }
    return component;
}

// Resolves every unresolved link to the installed component of its name, as a
// loaded configuration file is linked.
inline void LinkInstalled(target::Configuration& configuration) {
    // The last component of each name, as FindInstalled finds it (kept in a map
    // so that long test chains link quickly).
    std::unordered_map<std::string, model::Component*> last;
    // This pass must finish before any link is resolved, because a component may depend on one
    // installed after it, as the links of ChainPkgs do.
    for (const std::unique_ptr<model::Component>& component : configuration.Installed()) {
        // A later component overwrites an earlier one of the same name. The upper-case key makes
        // "vr1.P" and "VR1.p" one name.
        last[model::ToUpperAscii(component->identity.name)] = component.get();
    }
    for (const std::unique_ptr<model::Component>& component : configuration.Installed()) {
        for (model::DependencyLink& link : component->links) {
            // Leaves existing links alone, so a second call after adding more components does not
            // enter a dependent again for a link already made.
            if (link.satisfiedBy != nullptr) continue;
            auto named = last.find(model::ToUpperAscii(link.dependency->name()));
            model::Component* found = named == last.end() ? nullptr : named->second;
            // A component of the right name that does not satisfy the dependency leaves the link
            // null; an earlier component of that name is not tried.
            if (found == nullptr || !link.dependency->IsSatisfiedBy(*found)) continue;
            link.satisfiedBy = found;
            // The link and this back pointer are set together, since removal checks need to find
            // who depends on a component. Two links to one component enter the dependent twice.
            found->dependents.push_back(component.get());
        }
    }
}

// A configuration holding the packages, linked.
inline std::unique_ptr<target::Configuration> Installed(const std::vector<Pkg>& pkgs,
                                                        std::string processor = "",
                                                        std::string osName = "",
                                                        std::string osVersion = "") {
    auto configuration = NewConfiguration(processor, osName, osVersion);
    for (const Pkg& pkg : pkgs) AddInstalled(*configuration, pkg);
    // Runs after all packages are added, so their order in the list does not decide whether a link
    // resolves.
    LinkInstalled(*configuration);
    return configuration;
}

// A chain of `length` packages named prefix + index: the first Visible, the
// rest Hidden, each depending on the next one.
inline std::vector<Pkg> ChainPkgs(const std::string& prefix, int length) {
    // With prefix "x" and length 3 this gives x0 (Visible) needing x1, x1 needing x2, and x2
    // needing nothing. A length of zero or less gives an empty list.
    std::vector<Pkg> pkgs;
    for (int i = 0; i < length; ++i) {
        Pkg pkg(prefix + std::to_string(i), "1.0", i == 0 ? kVisible : kHidden);
        // The last package gets no dependency, otherwise the chain would point to an index that is
        // not created.
        if (i + 1 < length) pkg.deps = {{prefix + std::to_string(i + 1), "1.0"}};
        pkgs.push_back(pkg);
    }
    return pkgs;
}

inline std::vector<const model::Package*> AddChainToCatalogue(const std::string& prefix,
                                                              int length) {
    // Index i holds the package named prefix + i, so the first entry is the visible head of the
    // chain.
    std::vector<const model::Package*> chain;
    for (const Pkg& pkg : ChainPkgs(prefix, length)) chain.push_back(AddToCatalogue(pkg));
    return chain;
}

// The installed components of these names, in this order.
inline std::vector<model::Component*> Lookup(target::Configuration& configuration,
                                             const std::vector<std::string>& names) {
    // The result has one entry per name, repeats included, so its order is the request order the
    // tests pass on.
    std::vector<model::Component*> found;
    for (const std::string& name : names) found.push_back(configuration.FindInstalled(name));
    return found;
}

inline std::vector<std::string> Names(const std::vector<const model::Package*>& packages) {
    std::vector<std::string> names;
    for (const model::Package* package : packages) {
        // The title is appended when there is one, which lets a test tell apart packages of equal
        // name and version: "a 1.0" against "a 1.0 second".
        names.push_back(package->identity.name + " " + package->identity.version.text() +
                        (package->identity.title.empty() ? "" : " " + package->identity.title));
    }
    return names;
}

inline std::vector<std::string> InstalledNames(const target::Configuration& configuration) {
    std::vector<std::string> names;
    // Follows the installed order, so comparing the result also checks where a component was
    // placed.
    for (const std::unique_ptr<model::Component>& component : configuration.Installed()) {
        names.push_back(component->identity.name + " " + component->identity.version.text());
    }
    return names;
}

// "subject name version / identity name version" for each pair, in set order.
inline std::vector<std::string> Pairs(const model::ConflictSet& set) {
    // Two items of equal name and version give the same text; a test that cares which object is
    // the subject must compare entry.item itself.
    std::vector<std::string> pairs;
    for (const model::ConflictEntry& entry : set) {
        pairs.push_back(entry.item->identity.name + " " + entry.item->identity.version.text() +
                        " / " + entry.identity.name + " " + entry.identity.version.text());
    }
    return pairs;
}

}  // namespace rtplan::resolve::testing

#endif  // RTPLAN_TESTS_RESOLVE_RESOLVE_FIXTURE_H
