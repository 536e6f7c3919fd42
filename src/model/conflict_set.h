// SPDX-License-Identifier: Apache-2.0
// ConflictSet: the ordered set of (component or package, identity) pairs used
// for every problem report, in the order the pair-list text shows them.
#ifndef RTPLAN_MODEL_CONFLICT_SET_H
#define RTPLAN_MODEL_CONFLICT_SET_H

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/identity.h"

namespace rtplan::model {

struct ComponentBase;

// One pair: the component or package a problem is about (not owned; NullPackage()
// when it belongs to none) and the identity it concerns.
struct ConflictEntry {
    const ComponentBase* item = nullptr;
    Identity identity;
};

// The order of two pairs (X1, I1) and (X2, I2): when X1 and X2 have names equal
// ignoring case and equal versions, the pair with the lower identity I comes
// first; otherwise the pair whose X identity is lower (LowerIdentity) comes
// first. Pairs equal either way are one element: inserting such a pair again
// leaves the set unchanged (the first one inserted stays).
bool ConflictOrderLess(const ConflictEntry& a, const ConflictEntry& b);

// Because X names are matched ignoring case but ordered by plain bytes, this
// order is not transitive when names differ only in letter case; the set
// therefore keeps a sorted list (a binary search places each new pair) and
// finds duplicates by an exact key, so it stays well defined and free of
// duplicates whatever it is given. For names that do not clash that way it
// holds exactly the elements, in exactly the order, of a std::set with this
// order. The item's identity is read when the pair is inserted.
//
// The pairs are stored once, in insertion order; the sorted list holds their
// positions, so that placing a new pair moves positions, not pairs.
class ConflictSet {
public:
    // Visits the pairs in set order.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ConflictEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const ConflictEntry*;
        using reference = const ConflictEntry&;

        const_iterator(const std::vector<ConflictEntry>* entries,
                       std::vector<std::uint32_t>::const_iterator at)
            : entries_(entries), at_(at) {}
        reference operator*() const { return (*entries_)[*at_]; }
        pointer operator->() const { return &(*entries_)[*at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        const std::vector<ConflictEntry>* entries_;
        std::vector<std::uint32_t>::const_iterator at_;
    };

    // Adds the pair unless an equal one is present; true when it was added.
    // item must not be null (use NullPackage()).
    bool Insert(const ComponentBase* item, const Identity& identity);
    bool Insert(const ConflictEntry& entry);

    const_iterator begin() const { return const_iterator(&entries_, order_.begin()); }
    const_iterator end() const { return const_iterator(&entries_, order_.end()); }
    std::size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    void clear();

private:
    std::vector<ConflictEntry> entries_;    // in insertion order
    std::vector<std::uint32_t> order_;      // positions in entries_, in set order
    std::unordered_set<std::string> keys_;  // equality keys of the entries
};

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_CONFLICT_SET_H
