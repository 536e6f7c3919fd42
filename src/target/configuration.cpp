// The configuration object: loading a target configuration file, the file
// table, the installed components and the queue of planned deletions.
#include "target/configuration.h"

#include <utility>

#include "formats/cdf_reader.h"
#include "model/compare_no_case.h"
#include "model/result_code.h"

namespace rtplan::target {

using model::ResultCode;

Configuration::Configuration(std::string_view processorName, std::string_view osName,
                             std::string_view osVersion)
    : os{std::string(osName), model::Version(osVersion), std::string()}, processor(processorName) {}

Configuration::~Configuration() {
    // Components point at file records; both go together, before the rest.
    ClearInstalled();
    currentStack.reset();
}

int32_t Configuration::Load(const std::string& path) {
    std::vector<model::Package> packages;
    std::vector<model::SoftwareStack> stacks;
    std::vector<model::Section> readSections;
    const int read = formats::ReadCdfFile(path, packages, stacks, readSections);
    if (read != 0) {
        return static_cast<int32_t>(read);
    }
    if (stacks.size() > 1) {
        return model::ToInt(ResultCode::CorruptConfiguration);
    }

    int32_t result = model::ToInt(ResultCode::Success);
    for (const model::Package& package : packages) {
        // The configuration starts empty, so any hit was added from this file.
        if (FindInstalled(package.identity.name) != nullptr) {
            result = model::ToInt(ResultCode::CorruptConfiguration);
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
    for (const auto& component : installed) {
        for (model::DependencyLink& link : component->links) {
            model::Component* found = FindInstalled(link.dependency->name());
            if (found == nullptr || !link.dependency->IsSatisfiedBy(*found)) {
                result = model::ToInt(ResultCode::CorruptConfiguration);
                continue;
            }
            link.satisfiedBy = found;
            found->dependents.push_back(component.get());
        }
    }

    if (stacks.size() == 1) {
        SetCurrentStack(std::make_unique<model::SoftwareStack>(stacks.front()));
    }
    SetSections(std::move(readSections));
    return result;
}

model::Component* Configuration::FindInstalled(std::string_view name) {
    for (auto it = installed.rbegin(); it != installed.rend(); ++it) {
        if (model::EqualNoCase((*it)->identity.name, name)) {
            return it->get();
        }
    }
    return nullptr;
}

const model::Component* Configuration::FindInstalled(std::string_view name) const {
    return const_cast<Configuration*>(this)->FindInstalled(name);
}

model::Component* Configuration::AddComponent(std::unique_ptr<model::Component> component) {
    component->handleTag.SetOwner(this);
    installed.push_back(std::move(component));
    return installed.back().get();
}

RecordedFile Configuration::RecordFile(const model::Codebase& codebase) {
    model::FileRecord* record = nullptr;
    for (const auto& candidate : files) {
        if (candidate->targetPath == codebase.target) {
            record = candidate.get();
            break;
        }
    }
    bool send = true;
    if (record == nullptr) {
        auto created = std::make_unique<model::FileRecord>();
        created->targetPath = codebase.target;
        created->version = codebase.version;
        record = created.get();
        files.push_back(std::move(created));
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
    currentStack = std::move(stack);
}

void Configuration::SetSections(std::vector<model::Section> newSections) {
    for (model::Section& section : newSections) {
        section.handleTag.SetOwner(this);
    }
    // Moving the vector keeps the elements (and their registered addresses).
    sections = std::move(newSections);
}

void Configuration::ClearInstalled() {
    installed.clear();
    files.clear();
}

void Configuration::ResetToEmpty() {
    for (const auto& record : files) {
        pendingActions.AddDelete(record->targetPath);
    }
    ClearInstalled();
}

void Configuration::RecordIni(std::string_view name, const model::IniData& content) {
    formats::RecordIni(iniFiles, name, content);
}

}  // namespace rtplan::target
