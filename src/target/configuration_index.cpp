// SPDX-License-Identifier: Apache-2.0
// The by-name look-ups of a configuration.
#include "target/configuration_index.h"

#include <algorithm>

#include "model/compare_no_case.h"

namespace rtplan::target {

bool ComponentNameIndex::NoCaseLess::operator()(std::string_view a, std::string_view b) const {
    return model::CompareNoCase(a, b) < 0;
}

void ComponentNameIndex::Add(model::Component* component) {
    auto found = byName_.find(component->identity.name);
    const bool created = found == byName_.end();
    if (created) found = byName_.emplace(component->identity.name, ByName::mapped_type()).first;
    try {
        found->second.push_back(component);
        try {
            filedUnder_.emplace(component, found);
        } catch (...) {
            found->second.pop_back();
            throw;
        }
    } catch (...) {
        if (created) byName_.erase(found);
        throw;
    }
}

void ComponentNameIndex::Remove(const model::Component* component) noexcept {
    auto filed = filedUnder_.find(component);
    if (filed == filedUnder_.end()) return;
    std::vector<model::Component*>& named = filed->second->second;
    named.erase(std::remove(named.begin(), named.end(), component), named.end());
    if (named.empty()) byName_.erase(filed->second);
    filedUnder_.erase(filed);
}

model::Component* ComponentNameIndex::Find(std::string_view name) const {
    auto found = byName_.find(name);
    if (found == byName_.end()) return nullptr;
    for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) {
        if (model::EqualNoCase((*it)->identity.name, name)) return *it;
    }
    return nullptr;
}

void FileRecordIndex::Add(model::FileRecord* record) {
    byPath_.emplace(record->targetPath, record);
}

void FileRecordIndex::Remove(const model::FileRecord* record) noexcept {
    auto found = byPath_.find(record->targetPath);
    if (found != byPath_.end() && found->second == record) byPath_.erase(found);
}

model::FileRecord* FileRecordIndex::Find(const std::string& targetPath) const {
    auto found = byPath_.find(targetPath);
    return found == byPath_.end() ? nullptr : found->second;
}

}  // namespace rtplan::target
