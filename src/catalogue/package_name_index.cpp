// SPDX-License-Identifier: Apache-2.0
// The package name index: indexing what was added to the list, or all of it anew.
#include "catalogue/package_name_index.h"

namespace rtplan::catalogue {

void PackageNameIndex::Update(const std::deque<model::Package>& packages) {
    if (&packages != source_ || packages.size() < indexed_) Rebuild(packages);
    for (; indexed_ < packages.size(); ++indexed_) {
        byName_[model::ToUpperAscii(packages[indexed_].identity.name)].push_back(indexed_);
    }
}

void PackageNameIndex::Rebuild(const std::deque<model::Package>& packages) {
    source_ = &packages;
    indexed_ = 0;
    byName_.clear();
    Update(packages);
}

}  // namespace rtplan::catalogue
