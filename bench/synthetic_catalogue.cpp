// SPDX-License-Identifier: Apache-2.0
// The synthetic catalogue generator of the benchmarks.
#include "synthetic_catalogue.h"

#include <memory>
#include <random>

#include "catalogue/catalogue.h"
#include "model/conflict_set.h"
#include "model/dependency.h"
#include "resolve/dependency_closure.h"
#include "target/configuration.h"

namespace rtplan::bench {

namespace {

// Dependencies point only one or two levels down, so the generated graph has no cycles and its
// longest path through existing packages has nine names.
constexpr int kLevels = 9;
// A dependency is drawn from this many adjacent positions, wrapping at the end of the level, so
// neighbouring packages share part of what they need.
constexpr int kWindow = 4;

// Packages and the dependencies on them both get their names here, so a target is named by
// computation, without looking it up in the catalogue.
std::string HiddenName(const std::string& prefix, int level, std::size_t position) {
    return prefix + ".h" + std::to_string(level) + "." + std::to_string(position);
}

std::string VisibleName(const std::string& prefix, int level, std::size_t position) {
    return prefix + ".v" + std::to_string(level) + "." + std::to_string(position);
}

void AddDependency(model::Package& package, const std::string& name, const char* version,
                   bool strict) {
    model::Identity identity{name, model::Version(version), ""};
    if (strict) {
        package.dependencies.push_back(std::make_unique<model::StrictDependency>(identity));
    } else {
        package.dependencies.push_back(std::make_unique<model::LooseDependency>(identity));
    }
}

}  // namespace

SyntheticCatalogue AddSyntheticCatalogue(const std::string& prefix, std::size_t count,
                                         unsigned seed) {
    // The generator's raw output is reduced with %, so a seed gives the same sequence everywhere.
    // Adding, removing or reordering a draw changes everything generated after it.
    std::mt19937 random(seed);
    catalogue::Catalogue& catalogue = catalogue::TheCatalogue();
    SyntheticCatalogue result;

    // Per level: hidden names with three versions, visible names with two;
    // about 3 * hidden + 2 * visible = count / kLevels packages a level.
    const std::size_t perLevel = count / kLevels;
    // With count 20000, perLevel is 2222, giving 185 visible and 617 hidden names, or 2221
    // packages a level and 19989 in all. Below 27 packages both numbers are zero and the level
    // loops add nothing.
    const std::size_t visiblePerLevel = perLevel / 12;
    const std::size_t hiddenPerLevel = (perLevel - 2 * visiblePerLevel) / 3;
    std::size_t added = 0;

    // The returned pointer refers to the element inside the catalogue and is kept in the result,
    // so it relies on stored packages staying in place as more are added.
    auto add = [&](model::Package package) -> const model::Package* {
        catalogue.packages.push_back(std::move(package));
        ++added;
        return &catalogue.packages.back();
    };
    // The source file name carries the version but the target path does not, so the versions of
    // one package share the same two targets.
    auto files = [&](model::Package& package) {
        for (int k = 0; k < 2; ++k) {
            std::string file = package.identity.name + "-" + package.identity.version.text() + "." +
                               std::to_string(k);
            package.codebases.push_back(
                model::Codebase{file, "/vtx-rt/" + package.identity.name + "/f" + std::to_string(k),
                                package.identity.version, model::CodebaseKind::Normal});
        }
    };

    for (int level = 0; level < kLevels; ++level) {
        for (std::size_t position = 0; position < hiddenPerLevel; ++position) {
            // The same dependencies for every version of a name, drawn once.
            std::vector<std::string> needs;
            if (level > 0) {
                // Both draws use the same window, so one name can be listed twice. With 617 hidden
                // names, position 615 chooses among 615, 616, 0 and 1.
                for (int d = 0; d < 2; ++d) {
                    needs.push_back(HiddenName(prefix, level - 1,
                                               (position + random() % kWindow) % hiddenPerLevel));
                }
                // The level test comes first, so levels 0 and 1 consume no random number here.
                if (level > 1 && random() % 3 == 0) {
                    needs.push_back(HiddenName(prefix, level - 2,
                                               (position + random() % kWindow) % hiddenPerLevel));
                }
            }
            for (const char* version : {"1.0", "1.1", "2.0"}) {
                model::Package package(HiddenName(prefix, level, position), version,
                                       model::Visibility::Hidden, "", 0);
                package.identity.title = package.identity.name + " " + version;
                package.compatibility = package.identity.version;
                package.folder = "/bench/" + prefix;
                for (const std::string& need : needs) AddDependency(package, need, "1.0", false);
                // About one in ten 2.0 versions also needs a name that this function never adds;
                // 1.0 and 1.1 keep only the shared needs.
                if (std::string(version) == "2.0" && random() % 10 == 0) {
                    AddDependency(package, prefix + ".missing", "1.0", false);
                }
                files(package);
                add(std::move(package));
            }
        }
        for (std::size_t position = 0; position < visiblePerLevel; ++position) {
            std::vector<std::string> needs;
            if (level > 0) {
                int deps = 2 + static_cast<int>(random() % 2);
                for (int d = 0; d < deps; ++d) {
                    // Visible names are fewer than a third of the hidden ones, so a stride of
                    // three spreads their needs over most of the level below: 185 positions start
                    // at 0 to 552 of 617.
                    needs.push_back(HiddenName(
                        prefix, level - 1, (position * 3 + random() % kWindow) % hiddenPerLevel));
                }
            }
            const model::Package* newest = nullptr;
            for (const char* version : {"1.0", "2.0"}) {
                model::Package package(VisibleName(prefix, level, position), version,
                                       model::Visibility::Visible, "", 0);
                package.identity.title = package.identity.name + " " + version;
                package.compatibility = package.identity.version;
                package.folder = "/bench/" + prefix;
                for (const std::string& need : needs) AddDependency(package, need, "1.0", false);
                files(package);
                // Each version overwrites the pointer, so 2.0 must stay last in the list for the
                // result to hold the newest one.
                newest = add(std::move(package));
            }
            result.visible.push_back(newest);
            if (level == kLevels - 1) result.deepTops.push_back(newest);
        }
    }
    // Fill up to the exact count with further leaf names.
    for (std::size_t extra = 0; added < count; ++extra) {
        model::Package package(prefix + ".leaf." + std::to_string(extra), "1.0",
                               model::Visibility::Hidden, "", 0);
        package.compatibility = package.identity.version;
        add(std::move(package));
    }
    result.packageCount = added;
    return result;
}

// The request list starts with top alone and is measured after the resolver has worked on it,
// against an empty configuration. Conflicts are not examined.
std::size_t ClosureSize(const model::Package* top) {
    target::Configuration configuration("", "", "");
    model::PackageList requests{top};
    model::ConflictSet conflicts;
    resolve::ResolveInstallRequest(catalogue::TheCatalogue(), configuration, requests,
                                   configuration, false, conflicts);
    return requests.size();
}

}  // namespace rtplan::bench
