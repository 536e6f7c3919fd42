// SPDX-License-Identifier: Apache-2.0
// The working list's packages by name ignoring case.
#include "resolve/package_name_index.h"

#include <algorithm>

#include "model/compare_no_case.h"

namespace rtplan::resolve {

namespace {

// Below this length a walk of the list is cheaper than filing its names.
constexpr std::size_t kIndexedFrom = 32;

}  // namespace

PackageNameIndex::PackageNameIndex(model::PackageList& list) : list_(list) {
    if (list_.size() >= kIndexedFrom) FileAll();
}

void PackageNameIndex::FileAll() {
    try {
        positions_.reserve(list_.size());
        filedIn_.reserve(list_.size());
        for (std::size_t i = 0; i < list_.size(); ++i) File(i);
    } catch (...) {
        positions_.clear();
        filedIn_.clear();
        throw;
    }
    indexed_ = true;
}

void PackageNameIndex::File(std::size_t position) {
    // Room first, so that only the map entry can fail to be made.
    if (filedIn_.size() == filedIn_.capacity())
        filedIn_.reserve(std::max<std::size_t>(16, filedIn_.capacity() * 2));
    auto [entry, created] =
        positions_.try_emplace(model::ToUpperAscii(list_[position]->identity.name));
    try {
        entry->second.push_back(position);
    } catch (...) {
        if (created) positions_.erase(entry);
        throw;
    }
    filedIn_.push_back(&*entry);
}

void PackageNameIndex::Push(const model::Package* package) {
    list_.push_back(package);
    try {
        if (indexed_) {
            File(list_.size() - 1);
        } else if (list_.size() >= kIndexedFrom) {
            FileAll();
        }
    } catch (...) {
        list_.pop_back();
        throw;
    }
}

void PackageNameIndex::TruncateTo(std::size_t size) noexcept {
    while (list_.size() > size) {
        if (!indexed_) {
            list_.pop_back();
            continue;
        }
        // The last position of the list is the last one filed under its name.
        Positions::value_type* entry = filedIn_.back();
        entry->second.pop_back();
        if (entry->second.empty()) positions_.erase(positions_.find(entry->first));
        filedIn_.pop_back();
        list_.pop_back();
    }
}

const model::Package* PackageNameIndex::Find(std::string_view name) const {
    if (!indexed_) {
        for (const model::Package* package : list_) {
            if (model::EqualNoCase(package->identity.name, name)) return package;
        }
        return nullptr;
    }
    auto filed = positions_.find(model::ToUpperAscii(name));
    return filed == positions_.end() ? nullptr : list_[filed->second.front()];
}

}  // namespace rtplan::resolve
