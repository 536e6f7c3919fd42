// SPDX-License-Identifier: Apache-2.0
// The ordered, duplicate-free set of problem pairs.
#include "model/conflict_set.h"

#include "model/compare_no_case.h"
#include "model/component_base.h"

namespace rtplan::model {

namespace {

const Identity& ItemIdentity(const ConflictEntry& entry) {
    static const Identity* const kNone = new Identity();
    return entry.item != nullptr ? entry.item->identity : *kNone;
}

void AppendText(std::string& key, std::string_view text) {
    key += std::to_string(text.size());
    key += ':';
    key += text;
}

void AppendVersion(std::string& key, const Version& version) {
    for (uint32_t part : version.components()) {
        key += std::to_string(part);
        key += '.';
    }
    key += ';';
}

// Two pairs are one element exactly when their items have names equal ignoring
// case and equal versions, and their identities have equal names (exactly) and
// equal versions; the key encodes just that.
std::string EqualityKey(const ConflictEntry& entry) {
    const Identity& item = ItemIdentity(entry);
    std::string key;
    AppendText(key, ToUpperAscii(item.name));
    AppendVersion(key, item.version);
    AppendText(key, entry.identity.name);
    AppendVersion(key, entry.identity.version);
    return key;
}

}  // namespace

bool ConflictOrderLess(const ConflictEntry& a, const ConflictEntry& b) {
    const Identity& x1 = ItemIdentity(a);
    const Identity& x2 = ItemIdentity(b);
    if (EqualNoCase(x1.name, x2.name) && Equal(x1.version, x2.version)) {
        return LowerIdentity(a.identity, b.identity);
    }
    return LowerIdentity(x1, x2);
}

bool ConflictSet::Insert(const ComponentBase* item, const Identity& identity) {
    return Insert(ConflictEntry{item, identity});
}

bool ConflictSet::Insert(const ConflictEntry& entry) {
    std::string key = EqualityKey(entry);
    if (keys_.count(key) != 0) {
        return false;
    }
    // The first position whose entry the new one sorts before (after any equal
    // run, of which there is none). A plain binary search: it ends whatever the
    // order does when names differ only in letter case.
    std::size_t low = 0;
    std::size_t high = order_.size();
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        if (ConflictOrderLess(entry, entries_[order_[middle]])) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    entries_.push_back(entry);
    try {
        order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(low),
                      static_cast<std::uint32_t>(entries_.size() - 1));
        try {
            keys_.insert(std::move(key));
        } catch (...) {
            order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(low));
            throw;
        }
    } catch (...) {
        entries_.pop_back();
        throw;
    }
    return true;
}

void ConflictSet::clear() {
    entries_.clear();
    order_.clear();
    keys_.clear();
}

}  // namespace rtplan::model
