// SPDX-License-Identifier: Apache-2.0
// Process-wide registry of the objects that can be C handles, so that every
// handle coming in through the C interface is checked in O(1): alive, of the
// right kind, and held by the right configuration.
#ifndef RTPLAN_MODEL_HANDLE_REGISTRY_H
#define RTPLAN_MODEL_HANDLE_REGISTRY_H

#include <cstddef>
#include <cstdint>

namespace rtplan::model {

enum class HandleKind : int32_t { Configuration, Package, Component, Stack, Section };

// What the registry knows about one live handle.
struct HandleEntry {
    HandleKind kind;
    const void* owner;  // the configuration that holds the object; null = the catalogue or nobody
};

// A member of every class whose objects are handed out as C handles
// (Configuration, Package, Component, SoftwareStack, Section). It registers the
// address of its enclosing object while it lives. Declare it with a default
// member initializer that names the address the C caller holds:
//
//     HandleTag handleTag{HandleKind::Section, this};
//     HandleTag handleTag{HandleKind::Package, static_cast<const ComponentBase*>(this)};
//
// (Package and Component derive singly and non-virtually from ComponentBase, so
// the ComponentBase address is the object's own address.)
//
// The tag remembers its distance to the object, so the implicitly generated or
// defaulted copy and move constructors of the enclosing class register the new
// object at its new address, with the same kind and owner. A user-written copy
// constructor must copy-construct the tag from the source's tag the same way
// (or leave it to the default member initializer, which starts without owner).
// Assignment leaves the tag alone: the object stays where it is and keeps its
// kind and owner. A moved-from object is still alive and stays registered.
//
// Registration allocates; a constructor may therefore throw std::bad_alloc, and
// the tag's copy constructor is not noexcept (vectors copy such elements when
// they grow, which keeps both copies registered correctly).
//
// An address reused by a new object of the same kind after the old one died is
// live again: a handle is a bare address and carries nothing to tell the two apart.
//
// While an UnregisteredHandles scope is open on a thread, tags made there (new
// ones and copies) start unregistered: objects built as intermediate results,
// such as what a file reader returns, cost the registry nothing. Such a tag
// registers when it is given an owner (SetOwner), and a copy of it made outside
// any scope registers as usual; until then its object is not a live handle.
class HandleTag {
public:
    HandleTag(HandleKind kind, const void* object);
    HandleTag(const HandleTag& other);
    HandleTag& operator=(const HandleTag&) noexcept { return *this; }
    ~HandleTag();

    // Records which configuration holds the object (null = the catalogue or nobody).
    void SetOwner(const void* owner);
    const void* Owner() const;
    HandleKind Kind() const { return kind_; }
    // The registered address (the one the C caller holds).
    const void* Object() const;

private:
    friend void RegisterHandles(HandleTag* const* tags, std::size_t count, const void* owner);

    HandleKind kind_;
    // this tag's address minus the object's address, in bytes
    std::intptr_t offset_;
    bool registered_ = false;
};

// While one lives, the HandleTags its thread makes start unregistered (see
// HandleTag). Scopes nest.
class UnregisteredHandles {
public:
    UnregisteredHandles();
    UnregisteredHandles(const UnregisteredHandles&) = delete;
    UnregisteredHandles& operator=(const UnregisteredHandles&) = delete;
    ~UnregisteredHandles();
};

// Makes room in the registry for `more` handles beyond those it holds, so that
// registering a batch of objects grows it at most once. May throw std::bad_alloc.
void ReserveHandles(std::size_t more);

// Registers count tags at once with the given owner, as SetOwner(owner) on each would,
// making room in the registry once. All or nothing: when memory runs out, the tags that
// were unregistered before the call are unregistered again and std::bad_alloc propagates
// (tags registered before only have their owner set, which cannot fail).
void RegisterHandles(HandleTag* const* tags, std::size_t count, const void* owner);

// True when p is the address of a live object of this kind.
bool IsLive(const void* p, HandleKind kind);
// The configuration recorded for the live object at p; null when p is not live
// or is held by the catalogue or nobody.
const void* OwnerOf(const void* p);
// The registry's entry for p, or null when p is not a live handle. The pointer
// is valid while that object lives.
const HandleEntry* FindHandle(const void* p);

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_HANDLE_REGISTRY_H
