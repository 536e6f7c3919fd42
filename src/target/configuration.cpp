// SPDX-License-Identifier: Apache-2.0
// The configuration object: loading a target configuration file, and the operations that
// keep its installed components, file table, sections, INI files and queued actions.
#include "target/configuration.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "formats/cdf_reader.h"
#include "formats/ini_entry.h"
#include "model/compare_no_case.h"
#include "model/constants.h"
#include "model/result_code.h"

namespace rtplan::target {

using model::ResultCode;

namespace {

// Makes room for one more element, growing the capacity geometrically, so that the
// push_back after it cannot fail.
template <typename List>
void ReserveOneMore(List& list) {
    if (list.size() == list.capacity()) list.reserve(list.empty() ? 8 : 2 * list.size());
}

}  // namespace

Configuration::Configuration(std::string_view processorName, std::string_view osName,
                             std::string_view osVersion)
    : os_{std::string(osName), model::Version(osVersion), std::string()},
      processor_(processorName) {}

Configuration::~Configuration() {
    // Components point at file records; both go together, before the rest.
    ClearInstalled();
    currentStack_.reset();
}

ResultCode Configuration::Load(const std::string& path) {
    // The target's own description is read as written and left as it is: the
    // images its packages came from are the catalogue's business.
    formats::CdfContent read;
    const ResultCode readResult =
        formats::ReadCdfFile(path, read, nullptr, formats::StackImages::Ignored);
    if (readResult != ResultCode::Success) return readResult;
    if (read.NothingToTake()) return ResultCode::Success;
    const auto& packages = read.packages;
    const auto& stacks = read.stacks;
    if (stacks.size() > 1) return ResultCode::CorruptConfiguration;

    ResultCode result = ResultCode::Success;
    for (const model::Package& package : packages) {
        // The configuration starts empty, so any hit was added from this file.
        if (FindInstalled(package.identity.name) != nullptr) {
            result = ResultCode::CorruptConfiguration;
            continue;
        }
        model::Component* component = AddComponent(formats::ComponentWithIniFiles(package));
        for (const model::Codebase& codebase : package.codebases) {
            if (codebase.kind == model::CodebaseKind::System) {
                continue;
            }
            component->fileRecords.push_back(RecordFile(codebase).record);
        }
    }

    // Links are resolved only now, so a component may depend on one listed
    // after it in the file.
    for (const auto& component : installed_) {
        for (model::DependencyLink& link : component->links) {
            model::Component* found = FindInstalled(link.dependency->name());
            if (found == nullptr || !link.dependency->IsSatisfiedBy(*found)) {
                result = ResultCode::CorruptConfiguration;
                continue;
            }
            link.satisfiedBy = found;
            found->dependents.push_back(component.get());
        }
    }

    if (stacks.size() == 1) {
        SetCurrentStack(std::make_unique<model::SoftwareStack>(stacks.front()));
    }
    SetSections(std::move(read.sections));
    return result;
}

model::Component* Configuration::FindInstalled(std::string_view name) {
    // Components hidden for a while carry the null GUID as their name and are filed under
    // their own: that name alone is looked for the long way.
    if (model::EqualNoCase(name, model::NullGuid)) {
        for (auto it = installed_.rbegin(); it != installed_.rend(); ++it) {
            if (model::EqualNoCase((*it)->identity.name, name)) return it->get();
        }
        return nullptr;
    }
    return installedByName_.Find(name);
}

const model::Component* Configuration::FindInstalled(std::string_view name) const {
    return const_cast<Configuration*>(this)->FindInstalled(name);
}

model::Component* Configuration::AddComponent(std::unique_ptr<model::Component> component) {
    // Room first and then the index, so that running out of memory changes nothing.
    ReserveOneMore(installed_);
    installedByName_.Add(component.get());
    component->handleTag.SetOwner(this);
    installed_.push_back(std::move(component));
    return installed_.back().get();
}

RecordedFile Configuration::RecordFile(const model::Codebase& codebase) {
    model::FileRecord* record = filesByPath_.Find(codebase.target);
    bool send = true;
    if (record == nullptr) {
        auto created = std::make_unique<model::FileRecord>();
        created->targetPath = codebase.target;
        created->version = codebase.version;
        record = created.get();
        ReserveOneMore(files_);
        filesByPath_.Add(record);
        files_.push_back(std::move(created));
    } else if (model::NotLower(codebase.version, record->version)) {
        record->version = codebase.version;
    } else {
        send = false;
    }
    ++record->owners;
    return RecordedFile{record, send};
}

void Configuration::SetCurrentStack(std::unique_ptr<model::SoftwareStack> stack) {
    if (stack != nullptr) {
        stack->handleTag.SetOwner(this);
    }
    currentStack_ = std::move(stack);
}

void Configuration::SetSections(std::vector<model::Section> newSections) {
    for (model::Section& section : newSections) {
        section.handleTag.SetOwner(this);
    }
    // Moving the vector keeps the elements (and their registered addresses).
    sections_ = std::move(newSections);
}

void Configuration::ClearInstalled() {
    installedByName_.Clear();
    filesByPath_.Clear();
    installed_.clear();
    files_.clear();
}

void Configuration::ResetToEmpty() {
    for (const auto& record : files_) {
        pendingActions_.AddDelete(record->targetPath);
    }
    ClearInstalled();
}

void Configuration::RecordIni(std::string_view name, const model::IniData& content) {
    formats::RecordIni(iniFiles_, name, content);
}

void Configuration::TakeTargetOf(const Configuration& source) {
    os_ = source.os_;
    processor_ = source.processor_;
    deviceGroup_ = source.deviceGroup_;
}

Configuration::ComponentTable Configuration::ReleaseComponents(
    const std::vector<const model::Component*>& components) {
    std::unordered_map<const model::Component*, std::size_t> wanted;
    for (std::size_t i = 0; i < components.size(); ++i) wanted.emplace(components[i], i);
    ComponentTable released(components.size());
    for (std::unique_ptr<model::Component>& component : installed_) {
        auto found = wanted.find(component.get());
        if (found != wanted.end()) released[found->second] = std::move(component);
    }
    installed_.erase(std::remove(installed_.begin(), installed_.end(), nullptr), installed_.end());
    released.erase(std::remove(released.begin(), released.end(), nullptr), released.end());
    for (const std::unique_ptr<model::Component>& component : released) {
        installedByName_.Remove(component.get());
    }
    return released;
}

void Configuration::DropFileRecords(const std::unordered_set<const model::FileRecord*>& records) {
    for (const model::FileRecord* record : records) filesByPath_.Remove(record);
    files_.erase(std::remove_if(files_.begin(), files_.end(),
                                [&records](const std::unique_ptr<model::FileRecord>& record) {
                                    return records.count(record.get()) != 0;
                                }),
                 files_.end());
}

void Configuration::SetListedStacks(std::vector<model::SoftwareStack*> offered) {
    listedStacks_ = std::move(offered);
    stacksListed_ = true;
}

void Configuration::MergeIni(const model::IniEntryList& documents) {
    formats::MergeIniLists(iniFiles_, documents);
}

void Configuration::RemoveIni(const model::IniEntryList& documents) {
    formats::RemoveIniLists(iniFiles_, documents);
}

void Configuration::ReplaceIniFiles(model::IniEntryList files) { iniFiles_ = std::move(files); }

}  // namespace rtplan::target
