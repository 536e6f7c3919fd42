// SPDX-License-Identifier: Apache-2.0
// The process-wide map from live handle addresses to their kind and owner.
#include "model/handle_registry.h"

#include <algorithm>
#include <unordered_map>

namespace rtplan::model {

namespace {

struct Slot {
    HandleEntry entry;
    const HandleTag* tag;  // the tag that registered the address
};

using Registry = std::unordered_map<const void*, Slot>;

// Created on first use and never destroyed, so objects that die during static
// destruction (the catalogue, shared constants) can still unregister.
Registry& TheRegistry() {
    static Registry* registry = new Registry();
    return *registry;
}

std::intptr_t AddressOf(const void* p) {
    return static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(p));
}

const void* PointerAt(std::intptr_t address) {
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address));
}

void Register(const void* object, HandleKind kind, const void* owner, const HandleTag* tag) {
    // A stale entry at this address (which a correctly destroyed object never
    // leaves) is simply replaced.
    TheRegistry().insert_or_assign(object, Slot{HandleEntry{kind, owner}, tag});
}

// Removes the entry of the object whose tag is tag, if that tag registered it.
void Unregister(const void* object, const HandleTag* tag) {
    Registry& registry = TheRegistry();
    auto found = registry.find(object);
    if (found != registry.end() && found->second.tag == tag) registry.erase(found);
}

// How many UnregisteredHandles scopes are open on this thread.
thread_local int g_unregisteredScopes = 0;

}  // namespace

UnregisteredHandles::UnregisteredHandles() { ++g_unregisteredScopes; }
UnregisteredHandles::~UnregisteredHandles() { --g_unregisteredScopes; }

HandleTag::HandleTag(HandleKind kind, const void* object)
    : kind_(kind), offset_(AddressOf(this) - AddressOf(object)) {
    if (g_unregisteredScopes > 0) return;
    Register(object, kind_, nullptr, this);
    registered_ = true;
}

HandleTag::HandleTag(const HandleTag& other) : kind_(other.kind_), offset_(other.offset_) {
    if (g_unregisteredScopes > 0) return;
    // The new tag sits at the same distance inside the new object as the source
    // tag inside its own, so this - offset is the new object's address.
    Register(Object(), kind_, other.Owner(), this);
    registered_ = true;
}

HandleTag::~HandleTag() {
    if (registered_) Unregister(Object(), this);
}

const void* HandleTag::Object() const { return PointerAt(AddressOf(this) - offset_); }

void HandleTag::SetOwner(const void* owner) {
    if (!registered_) {
        Register(Object(), kind_, owner, this);
        registered_ = true;
        return;
    }
    Registry& registry = TheRegistry();
    auto found = registry.find(Object());
    if (found != registry.end() && found->second.tag == this) {
        found->second.entry.owner = owner;
    }
}

const void* HandleTag::Owner() const {
    if (!registered_) return nullptr;
    Registry& registry = TheRegistry();
    auto found = registry.find(Object());
    return found != registry.end() && found->second.tag == this ? found->second.entry.owner
                                                                : nullptr;
}

void ReserveHandles(std::size_t more) {
    Registry& registry = TheRegistry();
    const std::size_t needed = registry.size() + more;
    // Growing by at least half keeps the rehashes few however small the batches.
    if (static_cast<float>(needed) >
        registry.max_load_factor() * static_cast<float>(registry.bucket_count())) {
        registry.reserve(std::max(needed, registry.size() + registry.size() / 2));
    }
}

void RegisterHandles(HandleTag* const* tags, std::size_t count, const void* owner) {
    ReserveHandles(count);
    // The tags inserted here are marked registered only once all of them are in, so that
    // the unmarked ones are those to take out again when an insertion fails.
    std::size_t done = 0;
    try {
        for (; done < count; ++done) {
            HandleTag& tag = *tags[done];
            if (tag.registered_) {
                tag.SetOwner(owner);
            } else {
                Register(tag.Object(), tag.kind_, owner, &tag);
            }
        }
    } catch (...) {
        while (done > 0) {
            const HandleTag& tag = *tags[--done];
            if (!tag.registered_) Unregister(tag.Object(), &tag);
        }
        throw;
    }
    for (std::size_t i = 0; i < count; ++i) tags[i]->registered_ = true;
}

const HandleEntry* FindHandle(const void* p) {
    if (p == nullptr) {
        return nullptr;
    }
    Registry& registry = TheRegistry();
    auto found = registry.find(p);
    return found != registry.end() ? &found->second.entry : nullptr;
}

bool IsLive(const void* p, HandleKind kind) {
    const HandleEntry* entry = FindHandle(p);
    return entry != nullptr && entry->kind == kind;
}

const void* OwnerOf(const void* p) {
    const HandleEntry* entry = FindHandle(p);
    return entry != nullptr ? entry->owner : nullptr;
}

}  // namespace rtplan::model
