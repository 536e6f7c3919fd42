// SPDX-License-Identifier: Apache-2.0
// The by-name look-ups of a configuration.
#include "target/configuration_index.h"

#include <algorithm>

#include "model/compare_no_case.h"

namespace rtplan::target {

// Files components by name and file records by target path, so that a look-up needs no walk over
// the lists. Adding a component enters it in two maps, from name to group and from component to
// group. Removal starts from the second map and so works after a rename, while Find checks the
// present name again. The hash folds case because names that compare equal must hash alike.
std::size_t ComponentNameIndex::NoCaseHash::operator()(std::string_view name) const noexcept {
    // FNV-1a over the upper-cased bytes.
    std::size_t hash = 14695981039346656037ull;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(model::ToUpperAscii(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

bool ComponentNameIndex::NoCaseEqual::operator()(std::string_view a,
                                                 std::string_view b) const noexcept {
    return model::EqualNoCase(a, b);
}

void ComponentNameIndex::Add(model::Component* component) {
    auto found = byName_.find(component->identity.name);
    const bool created = found == byName_.end();
    if (created) {
        auto named = std::make_unique<Named>();
        named->name = component->identity.name;
        // The key views the group's own string, not the component's, which may change; moving the
        // pointer leaves that string in place.
        const std::string_view key = named->name;
        found = byName_.emplace(key, std::move(named)).first;
    }
    Named& named = *found->second;
    try {
        named.components.push_back(component);
        try {
            filedUnder_.emplace(component, &named);
        } catch (...) {
            named.components.pop_back();
            throw;
        }
    } catch (...) {
        // A group made by this call goes too, so no name keeps an empty list.
        if (created) byName_.erase(found);
        throw;
    }
}

void ComponentNameIndex::Remove(const model::Component* component) noexcept {
    auto filed = filedUnder_.find(component);
    if (filed == filedUnder_.end()) return;
    Named& named = *filed->second;
    named.components.erase(std::remove(named.components.begin(), named.components.end(), component),
                           named.components.end());
    filedUnder_.erase(filed);
    if (named.components.empty()) byName_.erase(byName_.find(named.name));
}

model::Component* ComponentNameIndex::Find(std::string_view name) const {
    auto found = byName_.find(name);
    if (found == byName_.end()) return nullptr;
    const std::vector<model::Component*>& components = found->second->components;
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        // With A and then B filed under one name and B renamed, the walk passes B and returns A.
        if (model::EqualNoCase((*it)->identity.name, name)) return *it;
    }
    return nullptr;
}

void FileRecordIndex::Add(model::FileRecord* record) {
    // A path already filed keeps its first record, as emplace does not overwrite.
    byPath_.emplace(record->targetPath, record);
}

void FileRecordIndex::Remove(const model::FileRecord* record) noexcept {
    // The record's path is read here, so it must be removed before it is destroyed.
    auto found = byPath_.find(record->targetPath);
    if (found != byPath_.end() && found->second == record) byPath_.erase(found);
}

model::FileRecord* FileRecordIndex::Find(const std::string& targetPath) const {
    auto found = byPath_.find(targetPath);
    return found == byPath_.end() ? nullptr : found->second;
}

}  // namespace rtplan::target
