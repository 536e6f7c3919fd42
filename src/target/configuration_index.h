// SPDX-License-Identifier: Apache-2.0
// The by-name look-ups of a configuration: installed components by name ignoring case
// (the one added last first) and file records by target path, kept beside the lists.
#ifndef RTPLAN_TARGET_CONFIGURATION_INDEX_H
#define RTPLAN_TARGET_CONFIGURATION_INDEX_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/component.h"
#include "model/file_record.h"

namespace rtplan::target {

// Installed components by name ignoring case. Components of one name are kept in the order
// they were added, so the last one of a name is the one a backward walk over the installed
// list finds first. A component is filed under the name it had when added; one whose name
// is changed for a while (hidden under another name) is passed over by Find until its name
// is back, and can be removed whatever its name. Adding may throw std::bad_alloc and then
// changes nothing; removing and clearing do not throw.
class ComponentNameIndex {
public:
    void Add(model::Component* component);
    void Remove(const model::Component* component) noexcept;
    void Clear() noexcept {
        filedUnder_.clear();
        byName_.clear();
    }
    void Swap(ComponentNameIndex& other) noexcept {
        byName_.swap(other.byName_);
        filedUnder_.swap(other.filedUnder_);
    }
    // Files in place of each component the one replacement gives for it (of the same name,
    // not filed here yet; the component itself where it stays), keeping the order. Moves
    // entries between keys without making any, so it cannot fail.
    template <typename Replacement>
    void ReplaceEach(Replacement replacement) noexcept {
        for (auto& [name, named] : byName_) {
            for (model::Component*& component : named->components) {
                model::Component* replaced = replacement(component);
                if (replaced == component) continue;
                auto node = filedUnder_.extract(component);
                node.key() = replaced;
                filedUnder_.insert(std::move(node));
                component = replaced;
            }
        }
    }
    // The component added last of those filed under this name ignoring case whose name is
    // still this one; null when there is none.
    model::Component* Find(std::string_view name) const;

private:
    // The components filed under one name, in the order added, with the name they were
    // filed under (the map's key views it; the entry never moves).
    struct Named {
        std::string name;
        std::vector<model::Component*> components;
    };
    // Hashes and compares names ignoring ASCII letter case, without making strings.
    struct NoCaseHash {
        std::size_t operator()(std::string_view name) const noexcept;
    };
    struct NoCaseEqual {
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    using ByName =
        std::unordered_map<std::string_view, std::unique_ptr<Named>, NoCaseHash, NoCaseEqual>;
    ByName byName_;
    std::unordered_map<const model::Component*, Named*> filedUnder_;
};

// File records by target path (compared byte for byte). Adding may throw std::bad_alloc and
// then changes nothing; removing and clearing do not throw.
class FileRecordIndex {
public:
    void Add(model::FileRecord* record);
    void Remove(const model::FileRecord* record) noexcept;
    void Clear() noexcept { byPath_.clear(); }
    void Swap(FileRecordIndex& other) noexcept { byPath_.swap(other.byPath_); }
    model::FileRecord* Find(const std::string& targetPath) const;

private:
    std::unordered_map<std::string, model::FileRecord*> byPath_;
};

}  // namespace rtplan::target

#endif  // RTPLAN_TARGET_CONFIGURATION_INDEX_H
