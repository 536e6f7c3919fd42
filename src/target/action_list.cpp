// SPDX-License-Identifier: Apache-2.0
// The action list: queueing operations, roll-back, deep copy and the
// directory pass that adds mkdir lines at the front and rmdir lines at the end.
#include "target/action_list.h"

#include <algorithm>
#include <string_view>

namespace rtplan::target {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

void SortUnique(std::vector<std::string>& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// A new action of the same kind holding the same strings.
std::unique_ptr<InstallAction> CopyAction(const InstallAction& action) {
    if (const auto* send = dynamic_cast<const SendFile*>(&action)) {
        return std::make_unique<SendFile>(send->source, send->path);
    }
    if (const auto* rename = dynamic_cast<const RenameFile*>(&action)) {
        return std::make_unique<RenameFile>(rename->from, rename->path);
    }
    if (dynamic_cast<const DelFile*>(&action) != nullptr) {
        return std::make_unique<DelFile>(action.path);
    }
    if (dynamic_cast<const LDelFile*>(&action) != nullptr) {
        return std::make_unique<LDelFile>(action.path);
    }
    if (dynamic_cast<const MakeDir*>(&action) != nullptr) {
        return std::make_unique<MakeDir>(action.path);
    }
    if (dynamic_cast<const RemDir*>(&action) != nullptr) {
        return std::make_unique<RemDir>(action.path);
    }
    return std::make_unique<CommentString>(action.path);
}

// True when the component of `entry` starting at the "/" at `start` and
// ending before `next` (the following "/" or the end) stands at the same
// place in `previous`, followed there by a "/" or by the end.
bool ComponentMatches(std::string_view entry, std::size_t start, std::size_t next,
                      std::string_view previous) {
    if (previous.size() < next) {
        return false;
    }
    if (previous.compare(start, next - start, entry.substr(start, next - start)) != 0) {
        return false;
    }
    return next == previous.size() || previous[next] == '/';
}

}  // namespace

bool ActionList::AddSend(const std::string& source, const std::string& target) {
    Append(std::make_unique<SendFile>(source, target));
    return true;
}

void ActionList::AddDelete(const std::string& target) {
    Prepend(std::make_unique<DelFile>(target));
}

void ActionList::AddComment(const std::string& text) {
    Append(std::make_unique<CommentString>(text));
}

void ActionList::Prepend(std::unique_ptr<InstallAction> action) {
    actions_.push_front(std::move(action));
    ++prepended_;
}

void ActionList::Append(std::unique_ptr<InstallAction> action) {
    actions_.push_back(std::move(action));
    ++appended_;
}

void ActionList::RollBack(const Mark& mark) {
    while (prepended_ > mark.prepended && !actions_.empty()) {
        actions_.pop_front();
        --prepended_;
    }
    while (appended_ > mark.appended && !actions_.empty()) {
        actions_.pop_back();
        --appended_;
    }
    prepended_ = std::min(prepended_, mark.prepended);
    appended_ = std::min(appended_, mark.appended);
}

ActionList ActionList::Copy() const {
    ActionList copy;
    for (const auto& action : actions_) {
        copy.actions_.push_back(CopyAction(*action));
    }
    copy.prepended_ = prepended_;
    copy.appended_ = appended_;
    return copy;
}

std::vector<std::string> ActionList::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(actions_.size());
    for (const auto& action : actions_) {
        lines.push_back(action->Render());
    }
    return lines;
}

void ActionList::Clear() {
    actions_.clear();
    prepended_ = 0;
    appended_ = 0;
}

void AddAncestors(std::vector<std::string>& list) {
    std::vector<std::string> result;
    result.reserve(list.size() * 2);
    std::string previous = "/";
    for (std::string& entry : list) {
        // Walk the components of the entry (each starts at a "/") until the
        // first one the previous entry does not hold at the same place.
        std::size_t start = entry.find('/');
        while (start != std::string::npos) {
            std::size_t next = entry.find('/', start + 1);
            const std::size_t end = next == std::string::npos ? entry.size() : next;
            if (!ComponentMatches(entry, start, end, previous)) {
                // Every "/" from the one after this component on ends an
                // ancestor that must be inserted, the shortest first.
                while (next != std::string::npos) {
                    result.push_back(entry.substr(0, next));
                    next = entry.find('/', next + 1);
                }
                break;
            }
            start = next;
        }
        previous = entry;
        result.push_back(std::move(entry));
    }
    list = std::move(result);
}

void ActionList::AddDirectoryActions() {
    std::vector<std::string> create;
    std::vector<std::string> remove;
    for (const auto& action : actions_) {
        std::string directory = action->TargetDirectory();
        if (directory.empty() || directory == "/") {
            continue;
        }
        const std::string line = action->Render();
        if (StartsWith(line, "send")) {
            create.push_back(std::move(directory));
        } else if (StartsWith(line, "del")) {
            remove.push_back(std::move(directory));
        }
    }
    SortUnique(create);
    SortUnique(remove);
    AddAncestors(remove);

    // A directory that some send still needs (a leading part of a created
    // directory, compared before the created list gets its ancestors) is
    // not removed.
    std::vector<std::string> kept;
    std::size_t c = 0;
    std::size_t r = 0;
    while (c < create.size() && r < remove.size()) {
        if (StartsWith(create[c], remove[r])) {
            ++r;
        } else if (create[c] < remove[r]) {
            ++c;
        } else {
            kept.push_back(std::move(remove[r]));
            ++r;
        }
    }
    for (; r < remove.size(); ++r) {
        kept.push_back(std::move(remove[r]));
    }

    AddAncestors(create);
    for (auto it = create.rbegin(); it != create.rend(); ++it) {
        Prepend(std::make_unique<MakeDir>(std::move(*it)));
    }
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        Append(std::make_unique<RemDir>(std::move(*it)));
    }
}

}  // namespace rtplan::target
