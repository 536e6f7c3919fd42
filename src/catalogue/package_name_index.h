// SPDX-License-Identifier: Apache-2.0
// An index of a package list by upper-cased name, so that looking up the packages of one
// name costs the same however large the catalogue grows.
#ifndef RTPLAN_CATALOGUE_PACKAGE_NAME_INDEX_H
#define RTPLAN_CATALOGUE_PACKAGE_NAME_INDEX_H

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/compare_no_case.h"
#include "model/package.h"

namespace rtplan::catalogue {

// Positions of a list's packages by upper-cased name, in list order. Every dependency test
// compares the names first (ignoring case), so only packages of the dependency's name can
// be candidates, and visiting just those, in list order, gives the same list as visiting
// all of them. The list only grows at its end, so the index is brought up to date by
// indexing what was added since the last lookup. It holds positions rather than pointers,
// and checks the names it returns, so that even a list changed against its rules can only
// cost a rebuild, never a pointer to a package that is gone.
class PackageNameIndex {
public:
    // Visits the packages of packages named name (ignoring case), in list order.
    template <typename Visit>
    void ForEachNamed(const std::deque<model::Package>& packages, std::string_view name,
                      Visit&& visit) {
        Update(packages);
        std::string key = model::ToUpperAscii(name);
        auto found = byName_.find(key);
        if (found == byName_.end()) return;
        for (std::size_t position : found->second) {
            if (model::ToUpperAscii(packages[position].identity.name) != key) {
                Rebuild(packages);
                ForEachNamed(packages, name, visit);
                return;
            }
        }
        for (std::size_t position : found->second) visit(packages[position]);
    }

private:
    void Update(const std::deque<model::Package>& packages);
    void Rebuild(const std::deque<model::Package>& packages);

    const std::deque<model::Package>* source_ = nullptr;
    std::size_t indexed_ = 0;
    std::unordered_map<std::string, std::vector<std::size_t>> byName_;
};

}  // namespace rtplan::catalogue

#endif  // RTPLAN_CATALOGUE_PACKAGE_NAME_INDEX_H
