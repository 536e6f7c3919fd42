// SPDX-License-Identifier: Apache-2.0
// The packages of a working list by name ignoring case, for a list that grows and shrinks
// only at its back while a package is resolved: each dependency's look-up of the list is
// answered without walking it.
#ifndef RTPLAN_RESOLVE_PACKAGE_NAME_INDEX_H
#define RTPLAN_RESOLVE_PACKAGE_NAME_INDEX_H

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/package.h"

namespace rtplan::resolve {

// Wraps a list that only this index changes while it lives; a short list is walked, its names
// are filed once it grows. Find gives what a walk from the front of the list
// (FindPackageByName) gives. Every member may throw std::bad_alloc; a Push that throws leaves
// list and index as they were.
class PackageNameIndex {
public:
    explicit PackageNameIndex(model::PackageList& list);
    PackageNameIndex(const PackageNameIndex&) = delete;
    PackageNameIndex& operator=(const PackageNameIndex&) = delete;

    // Appends package to the list.
    void Push(const model::Package* package);
    // Shortens the list to its first size entries (a longer size changes nothing).
    void TruncateTo(std::size_t size) noexcept;
    // The first package of the list named name ignoring case; null when there is none.
    const model::Package* Find(std::string_view name) const;
    const model::PackageList& List() const { return list_; }

private:
    void File(std::size_t position);
    void FileAll();  // files the whole list, or nothing when it throws

    using Positions = std::unordered_map<std::string, std::vector<std::size_t>>;

    model::PackageList& list_;
    // Upper-cased name -> the positions holding it, ascending.
    Positions positions_;
    // For each position of the list, the entry it is filed in (entries do not move).
    std::vector<Positions::value_type*> filedIn_;
    bool indexed_ = false;  // short lists are walked until they grow
};

}  // namespace rtplan::resolve

#endif  // RTPLAN_RESOLVE_PACKAGE_NAME_INDEX_H
