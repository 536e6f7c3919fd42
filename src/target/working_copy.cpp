// SPDX-License-Identifier: Apache-2.0
// A change planned aside on a copy of a configuration, and its commit in steps that
// cannot fail.
#include "target/working_copy.h"

#include <utility>
#include <vector>

#include "model/file_record.h"
#include "model/handle_registry.h"
#include "model/software_stack.h"

namespace rtplan::target {

// Duplicates a configuration so that planning can change the duplicate, then moves the outcome
// back into the original. The constructor copies files and components first and translates the
// pointers between them afterwards, through the maps it has filled. origins_ leads from copy to
// original and copies_ the other way; OriginalOf, CopiesOf and NameOriginals translate by them.
// PrepareCommit reserves the tables, and Commit, which must follow it with the installed
// components unchanged, only redirects, moves and swaps.
WorkingCopy::WorkingCopy(Configuration& original)
    : original_(original),
      copy_(std::make_unique<Configuration>(original.processor_, original.os_.name,
                                            original.os_.version.text())) {
    Configuration& copy = *copy_;
    copy.os_ = original.os_;
    copy.deviceGroup_ = original.deviceGroup_;

    std::unordered_map<const model::FileRecord*, model::FileRecord*> records;
    for (const auto& record : original.files_) {
        copy.files_.push_back(std::make_unique<model::FileRecord>(*record));
        copy.filesByPath_.Add(copy.files_.back().get());
        records.emplace(record.get(), copy.files_.back().get());
    }
    for (const auto& component : original.installed_) {
        // Only the base part is handed over; links, dependents and file records of the original
        // would point into the wrong configuration, so the second loop fills them in translated.
        model::Component* made = copy.AddComponent(std::make_unique<model::Component>(
            static_cast<const model::ComponentBase&>(*component)));
        origins_.emplace(made, Origin{made->serial, component.get()});
        copies_.emplace(component.get(), made);
    }
    // A component that is not installed in the original has no copy and is passed through, so both
    // configurations then point at the same object.
    auto copyOf = [this](model::Component* component) {
        auto found = copies_.find(component);
        return found == copies_.end() ? component : found->second;
    };
    // A second pass is needed because a link may name a component further down the list: if A
    // links to B and B follows it, copies_ has no entry for B until the first loop is done.
    for (const auto& component : original.installed_) {
        model::Component* made = copies_.at(component.get());
        made->links.reserve(component->links.size());
        for (const model::DependencyLink& link : component->links) {
            made->links.push_back(model::DependencyLink{
                link.dependency->Clone(),
                link.satisfiedBy == nullptr ? nullptr : copyOf(link.satisfiedBy)});
        }
        for (model::Component* dependent : component->dependents)
            made->dependents.push_back(copyOf(dependent));
        for (model::FileRecord* record : component->fileRecords) {
            auto found = records.find(record);
            made->fileRecords.push_back(found == records.end() ? record : found->second);
        }
    }
    if (original.currentStack_ != nullptr)
        copy.SetCurrentStack(std::make_unique<model::SoftwareStack>(*original.currentStack_));
    // The address is kept as a mark: if it is still the same at Commit, planning did not replace
    // the stack.
    copiedStack_ = copy.currentStack_.get();
    copy.SetSections(original.sections_);
    copiedSections_ = copy.sections_.data();
    copy.listedStacks_ = original.listedStacks_;
    copy.stacksListed_ = original.stacksListed_;
    copy.pendingActions_ = original.pendingActions_.Copy();
    copy.iniFiles_ = original.iniFiles_;
}

WorkingCopy::~WorkingCopy() = default;

model::Component* WorkingCopy::OriginalOf(model::Component* component) const {
    auto found = origins_.find(component);
    // The address alone does not prove identity, so a component made during planning at a freed
    // address fails the serial comparison and counts as new.
    if (found == origins_.end() || found->second.serial != component->serial) return nullptr;
    return found->second.original;
}

model::ComponentList WorkingCopy::CopiesOf(const model::ComponentList& originals) const {
    model::ComponentList copies;
    copies.reserve(originals.size());
    for (model::Component* original : originals) {
        auto found = copies_.find(original);
        copies.push_back(found == copies_.end() ? original : found->second);
    }
    return copies;
}

void WorkingCopy::NameOriginals(model::ConflictSet& conflicts) const {
    model::ConflictSet named;
    for (const model::ConflictEntry& entry : conflicts) {
        const model::HandleEntry* handle = model::FindHandle(entry.item);
        // The registry is asked by address before the item is used, since planning may have
        // destroyed it; an entry without a handle is left out.
        if (handle == nullptr) continue;
        const model::ComponentBase* item = entry.item;
        if (handle->kind == model::HandleKind::Component && handle->owner == copy_.get()) {
            auto* component =
                static_cast<model::Component*>(const_cast<model::ComponentBase*>(entry.item));
            if (model::Component* original = OriginalOf(component)) item = original;
        }
        named.Insert(item, entry.identity);
    }
    conflicts = std::move(named);
}

void WorkingCopy::PrepareCommit() {
    originalAt_.clear();
    originalAt_.reserve(original_.installed_.size());
    for (std::size_t i = 0; i < original_.installed_.size(); ++i)
        originalAt_.emplace(original_.installed_[i].get(), i);
    committed_.clear();
    // Commit adds one entry to committed_ for each component of the copy and at most one to
    // dropped_ for each original, so its push_backs never reallocate. With three originals, one
    // removed and two added, that makes four and one.
    committed_.reserve(copy_->installed_.size());
    dropped_.clear();
    dropped_.reserve(original_.installed_.size());
}

void WorkingCopy::Commit() noexcept {
    Configuration& copy = *copy_;
    auto staying = [this](model::Component* component) {
        model::Component* original = OriginalOf(component);
        return original != nullptr ? original : component;
    };
    // Every pointer between components is made to point at the one that stays.
    for (const auto& component : copy.installed_) {
        // This has to come before the slots are moved below: staying looks at the components'
        // serials, and a moved slot is null.
        for (model::DependencyLink& link : component->links) {
            if (link.satisfiedBy != nullptr) link.satisfiedBy = staying(link.satisfiedBy);
        }
        for (model::Component*& dependent : component->dependents) dependent = staying(dependent);
    }
    for (auto& slot : copy.installed_) {
        model::Component* kept = OriginalOf(slot.get());
        if (kept == nullptr) {
            slot->handleTag.SetOwner(&original_);
            committed_.push_back(std::move(slot));
            continue;
        }
        // Swapping needs no memory, unlike assigning. The old lists end up in the copy's component
        // and go with it.
        std::swap(kept->links, slot->links);
        std::swap(kept->dependents, slot->dependents);
        std::swap(kept->fileRecords, slot->fileRecords);
        // Moving the pointer out leaves a null in the original's table, which is how the next loop
        // tells kept components from removed ones.
        committed_.push_back(std::move(original_.installed_[originalAt_.find(kept)->second]));
    }
    for (auto& slot : original_.installed_) {
        if (slot != nullptr) dropped_.push_back(std::move(slot));
    }
    original_.installed_.swap(committed_);
    // The copy's name index, filed with the components that stay, is the committed list's.
    copy.installedByName_.ReplaceEach(staying);
    original_.installedByName_.Swap(copy.installedByName_);
    // The file records are held by pointer, so they keep their addresses in the swap and the
    // fileRecords taken over above stay valid.
    original_.files_.swap(copy.files_);
    original_.filesByPath_.Swap(copy.filesByPath_);

    // A stack and sections the change did not replace stay the configuration's own objects.
    if (copy.currentStack_.get() != copiedStack_) {
        original_.currentStack_.swap(copy.currentStack_);
        if (original_.currentStack_ != nullptr)
            original_.currentStack_->handleTag.SetOwner(&original_);
    }
    if (copy.sections_.data() != copiedSections_) {
        for (model::Section& section : copy.sections_) section.handleTag.SetOwner(&original_);
        original_.sections_.swap(copy.sections_);
    }
    swap(original_.pendingActions_, copy.pendingActions_);
    std::swap(original_.os_, copy.os_);
    original_.iniFiles_.swap(copy.iniFiles_);
}

}  // namespace rtplan::target
