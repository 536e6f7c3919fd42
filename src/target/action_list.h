// SPDX-License-Identifier: Apache-2.0
// The ordered list of install actions a configuration has queued for its next
// action script, with the directory pass that brackets it with mkdir/rmdir lines.
#ifndef RTPLAN_TARGET_ACTION_LIST_H
#define RTPLAN_TARGET_ACTION_LIST_H

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "target/install_action.h"

namespace rtplan::target {

// Owns its actions; an action removed from the list is destroyed. Fields are
// written exactly as given: names holding a TAB, CR or LF are refused before
// they reach the list (by the CDF reader, LoadINIData and the temporary
// directory check), so the list itself does not inspect them.
class ActionList {
public:
    using Container = std::deque<std::unique_ptr<InstallAction>>;
    using const_iterator = Container::const_iterator;

    // A position to roll back to: how many actions had been put at the front and
    // at the end of the list so far. Valid as long as no action is removed
    // between GetMark() and RollBack() other than by an earlier RollBack();
    // after Clear() an older mark removes nothing.
    struct Mark {
        std::size_t prepended = 0;
        std::size_t appended = 0;
    };

    ActionList() = default;
    ActionList(ActionList&&) noexcept = default;
    ActionList& operator=(ActionList&&) noexcept = default;
    ActionList(const ActionList&) = delete;
    ActionList& operator=(const ActionList&) = delete;

    // Appends SendFile(source, target); always true.
    bool AddSend(const std::string& source, const std::string& target);
    // Inserts DelFile(target) at the front: the delete queued last comes first.
    void AddDelete(const std::string& target);
    // Appends CommentString(text).
    void AddComment(const std::string& text);

    // General insertion at either end (the output writer's fixed actions).
    void Prepend(std::unique_ptr<InstallAction> action);
    void Append(std::unique_ptr<InstallAction> action);

    // The directory pass: MakeDir actions for every directory a send writes
    // into (with its ancestors) at the front, ascending; RemDir actions for the
    // directories a delete empties and no send needs at the end, descending.
    void AddDirectoryActions();

    // Where the list stands now, and the undo of every insertion made since.
    Mark GetMark() const { return Mark{prepended_, appended_}; }
    void RollBack(const Mark& mark);

    // A deep copy holding new actions equal to these, in the same order.
    ActionList Copy() const;

    // The rendered lines, first to last.
    std::vector<std::string> Lines() const;

    const_iterator begin() const { return actions_.begin(); }
    const_iterator end() const { return actions_.end(); }
    const InstallAction& operator[](std::size_t index) const { return *actions_[index]; }
    std::size_t size() const { return actions_.size(); }
    bool empty() const { return actions_.empty(); }
    // Destroys every action and restarts the insertion counts.
    void Clear();

    // Exchanges the contents of two lists; cannot fail (moving a list may allocate).
    friend void swap(ActionList& a, ActionList& b) noexcept {
        a.actions_.swap(b.actions_);
        std::swap(a.prepended_, b.prepended_);
        std::swap(a.appended_, b.appended_);
    }

private:
    Container actions_;
    // Insertions at each end since construction, less those rolled back.
    std::size_t prepended_ = 0;
    std::size_t appended_ = 0;
};

// Inserts the missing ancestors of each directory of a list sorted ascending
// without duplicates whose entries end in "/": each ancestor that the entry
// before it did not already bring is inserted once, without its trailing "/",
// ahead of the entry.
void AddAncestors(std::vector<std::string>& list);

}  // namespace rtplan::target

#endif  // RTPLAN_TARGET_ACTION_LIST_H
