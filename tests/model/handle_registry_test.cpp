// SPDX-License-Identifier: Apache-2.0
// Tests of the registry of live handles: registration for the life of an
// object, copies and moves to new addresses, kinds and owners.
#include "model/handle_registry.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "model/component.h"
#include "model/package.h"
#include "model/section.h"
#include "model/software_stack.h"

namespace rtplan::model {
namespace {

// Destroyed during static destruction: it must still unregister safely.
Section gStaticSection{Identity{"{STATIC}", Version("1"), ""}, "", {}};

// Taking the address through a ComponentBase reference yields the address of the base part. That
// is the key the registry holds for packages and components, so look-ups for them go through here
// instead of using the address of the derived object directly.
const void* Handle(const ComponentBase& c) { return &c; }

// The number becomes part of the name, so MakeSection(1) is named "{S1}". Later checks use the
// name to tell which content a slot holds after copies, moves and erasures.
Section MakeSection(int i) {
    return Section{Identity{"{S" + std::to_string(i) + "}", Version("1"), ""}, "abstract", {}};
}

// Registration must begin with construction, hold for one kind only and end with destruction. The
// objects live in an inner block so that the second half can ask about their addresses after they
// are gone.
TEST(HandleRegistryTest, ObjectsAreLiveAsTheirKindWhileTheyExist) {
    std::uintptr_t deadAddresses[4] = {};
    {
        const void* packageAddress = nullptr;
        const void* componentAddress = nullptr;
        const void* stackAddress = nullptr;
        const void* sectionAddress = nullptr;
        Package package("{P}", "1", Visibility::Visible, "", 0);
        Component component(package);
        SoftwareStack stack("{S}");
        Section section = MakeSection(1);
        packageAddress = Handle(package);
        componentAddress = Handle(component);
        stackAddress = &stack;
        sectionAddress = &section;
        struct Case {
            const void* p;
            HandleKind kind;
        };
        const Case cases[] = {{packageAddress, HandleKind::Package},
                              {componentAddress, HandleKind::Component},
                              {stackAddress, HandleKind::Stack},
                              {sectionAddress, HandleKind::Section}};
        // Each of the four addresses is tried as all five kinds. The package address, for
        // instance, must be live as Package and not live as the other four, so a look-up that
        // ignored the kind would fail.
        for (const Case& c : cases) {
            for (HandleKind kind :
                 {HandleKind::Configuration, HandleKind::Package, HandleKind::Component,
                  HandleKind::Stack, HandleKind::Section}) {
                EXPECT_EQ(IsLive(c.p, kind), kind == c.kind)
                    << static_cast<int>(c.kind) << " as " << static_cast<int>(kind);
            }
            // The ASSERT leaves the test on null, which keeps the next line from dereferencing it.
            ASSERT_NE(FindHandle(c.p), nullptr);
            EXPECT_EQ(FindHandle(c.p)->kind, c.kind);
            // A live object without an owner gives null, and so does an address the registry does
            // not know, as checked at the end of this test. A null owner therefore says nothing
            // about liveness.
            EXPECT_EQ(OwnerOf(c.p), nullptr);
        }
        EXPECT_EQ(package.handleTag.Object(), packageAddress);
        EXPECT_EQ(stack.handleTag.Object(), stackAddress);
        // This has to run before the block closes, because the array of cases ends together with
        // the objects.
        for (std::size_t i = 0; i < 4; ++i)
            deadAddresses[i] = reinterpret_cast<std::uintptr_t>(cases[i].p);
    }
    // Once the objects are gone their addresses are kept as integers only (the compiler rightly
    // refuses dangling pointers); the registry must no longer know them.
    for (std::uintptr_t address : deadAddresses) {
        const void* p = reinterpret_cast<const void*>(address);
        EXPECT_EQ(FindHandle(p), nullptr);
        EXPECT_FALSE(IsLive(p, HandleKind::Package));
        EXPECT_FALSE(IsLive(p, HandleKind::Section));
    }
    EXPECT_FALSE(IsLive(nullptr, HandleKind::Package));
    // The address of a plain int is valid but was never registered, so both look-ups must answer
    // null.
    int notAnObject = 0;
    EXPECT_EQ(FindHandle(&notAnObject), nullptr);
    EXPECT_EQ(OwnerOf(&notAnObject), nullptr);
}

// Construction, by copy or by move, carries the owner to the new object, while assignment leaves
// the target's owner alone. The two ints are never read; they only supply distinct owner
// addresses.
TEST(HandleRegistryTest, OwnersAreRecordedAndKeptByCopiesNotByAssignment) {
    int configurationA = 0;
    int configurationB = 0;
    Section first = MakeSection(1);
    first.handleTag.SetOwner(&configurationA);
    EXPECT_EQ(OwnerOf(&first), &configurationA);
    EXPECT_EQ(first.handleTag.Owner(), &configurationA);

    Section copy(first);
    EXPECT_TRUE(IsLive(&copy, HandleKind::Section));
    EXPECT_EQ(OwnerOf(&copy), &configurationA);
    EXPECT_EQ(copy.identity.name, "{S1}");

    // Moving registers the new address and leaves the source registered, since only the source's
    // destructor ends its life.
    Section moved(std::move(copy));
    EXPECT_TRUE(IsLive(&moved, HandleKind::Section));
    EXPECT_TRUE(IsLive(&copy, HandleKind::Section));  // a moved-from object still lives
    EXPECT_EQ(OwnerOf(&moved), &configurationA);

    Section other = MakeSection(2);
    other.handleTag.SetOwner(&configurationB);
    other = first;  // takes the content, stays where it is with its own owner
    EXPECT_EQ(other.identity.name, "{S1}");
    EXPECT_EQ(OwnerOf(&other), &configurationB);
    EXPECT_EQ(OwnerOf(&first), &configurationA);
    // Move assignment follows the same rule as copy assignment: the moved section belongs to
    // configurationA, yet the target still reports configurationB.
    other = std::move(moved);
    EXPECT_EQ(OwnerOf(&other), &configurationB);
    EXPECT_TRUE(IsLive(&moved, HandleKind::Section));

    // Clearing the owner must not unregister the object; ownership and liveness are separate.
    first.handleTag.SetOwner(nullptr);
    EXPECT_EQ(OwnerOf(&first), nullptr);
    EXPECT_TRUE(IsLive(&first, HandleKind::Section));
}

// When a vector grows, it constructs its elements anew in another buffer and destroys the old
// ones. The registry has to follow both halves, and the owner has to travel with each element.
TEST(HandleRegistryTest, SectionsInAGrowingVectorAreLiveAtTheirCurrentAddresses) {
    int configuration = 0;
    std::vector<Section> sections;
    std::vector<const void*> oldAddresses;
    for (int i = 0; i < 40; ++i) {
        // A full vector reallocates on the next push_back, so the current addresses are noted now,
        // while the elements still exist.
        if (sections.size() == sections.capacity() && !sections.empty()) {
            oldAddresses.clear();
            for (const Section& s : sections) {
                oldAddresses.push_back(&s);
            }
        }
        const void* oldBuffer = sections.data();
        sections.push_back(MakeSection(i));
        // The section passed in had no owner, so the owner is set on the element in its slot.
        // Elements added earlier are not touched again and must bring theirs along when the buffer
        // changes.
        sections.back().handleTag.SetOwner(&configuration);
        if (oldBuffer != nullptr && oldBuffer != sections.data()) {
            // The old buffer is gone: none of its addresses is live any more.
            for (const void* p : oldAddresses) {
                EXPECT_FALSE(IsLive(p, HandleKind::Section))
                    << "stale address after growth to " << i + 1;
            }
        }
        for (const Section& s : sections) {
            ASSERT_TRUE(IsLive(&s, HandleKind::Section));
            ASSERT_EQ(OwnerOf(&s), &configuration);
        }
    }

    // Erasing shifts the later elements down and destroys the last slot.
    const void* lastSlot = &sections.back();
    // Forty sections become 39: those from index 4 on are assigned one slot down, and the slot
    // that held "{S39}" is destroyed.
    sections.erase(sections.begin() + 3);
    EXPECT_FALSE(IsLive(lastSlot, HandleKind::Section));
    for (std::size_t i = 0; i < sections.size(); ++i) {
        EXPECT_TRUE(IsLive(&sections[i], HandleKind::Section));
        EXPECT_EQ(OwnerOf(&sections[i]), &configuration);
        // Indexes below the erased one keep their number and the rest are one behind: slot 2 holds
        // "{S2}", slot 3 holds "{S4}" and slot 38 holds "{S39}".
        EXPECT_EQ(sections[i].identity.name, "{S" + std::to_string(i < 3 ? i : i + 1) + "}");
    }

    // Replaced wholesale: the new elements are live; the old ones that are not
    // reused are gone.
    std::vector<Section> replacement;
    // This section never gets an owner, so an owner found after the assignment below can only come
    // from the slot.
    replacement.push_back(MakeSection(100));
    // One element fits in the existing buffer, so slot 0 is assigned to and the other 38 elements
    // are destroyed.
    sections = replacement;
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_TRUE(IsLive(&sections[0], HandleKind::Section));
    EXPECT_EQ(OwnerOf(&sections[0]), &configuration);  // the slot kept its owner
    // The former slot 1 still lies inside the buffer, but no element lives there now.
    const void* second = sections.data() + 1;
    EXPECT_FALSE(IsLive(second, HandleKind::Section));

    std::vector<const void*> addresses;
    for (const Section& s : sections) {
        addresses.push_back(&s);
    }
    // Clearing destroys the elements while the vector keeps its memory, so liveness must follow
    // the object and not the storage.
    sections.clear();
    for (const void* p : addresses) {
        EXPECT_FALSE(IsLive(p, HandleKind::Section));
    }
}

TEST(HandleRegistryTest, PackagesAndStacksCopiedOrHeldByPointer) {
    int configuration = 0;
    Package package("{P}", "1", Visibility::Visible, "", 0);
    package.handleTag.SetOwner(&configuration);
    Package copy(package);
    EXPECT_TRUE(IsLive(Handle(copy), HandleKind::Package));
    EXPECT_EQ(OwnerOf(Handle(copy)), &configuration);
    // The three elements are separate copies, each of which must register under its own address.
    std::vector<Package> packages(3, package);
    for (const Package& p : packages) {
        EXPECT_TRUE(IsLive(Handle(p), HandleKind::Package));
    }

    auto stack = std::make_unique<SoftwareStack>("{S}");
    const void* stackAddress = stack.get();
    stack->handleTag.SetOwner(&configuration);
    SoftwareStack stackCopy(*stack);
    EXPECT_EQ(OwnerOf(&stackCopy), &configuration);
    // Destroying the original must remove its entry only; the copy has a registration of its own.
    stack.reset();
    EXPECT_FALSE(IsLive(stackAddress, HandleKind::Stack));
    EXPECT_TRUE(IsLive(&stackCopy, HandleKind::Stack));

    // The package already has an owner at this point, but a component built from it must not
    // inherit that owner.
    auto component = std::make_unique<Component>(package);
    const void* componentAddress = Handle(*component);
    EXPECT_EQ(componentAddress, static_cast<const void*>(component.get()));
    EXPECT_TRUE(IsLive(componentAddress, HandleKind::Component));
    EXPECT_EQ(OwnerOf(componentAddress), nullptr);  // a new component belongs to nobody yet
    std::unique_ptr<ComponentBase> asBase = std::move(component);
    asBase.reset();  // deleted through the base
    EXPECT_FALSE(IsLive(componentAddress, HandleKind::Component));
}

// Here the tag is not a member of the object it names, so the registration lasts as long as the
// tag does.
TEST(HandleRegistryTest, AStandAloneTagRegistersTheGivenAddress) {
    int object = 0;
    int owner = 0;
    {
        HandleTag tag(HandleKind::Configuration, &object);
        EXPECT_EQ(tag.Kind(), HandleKind::Configuration);
        EXPECT_EQ(tag.Object(), &object);
        EXPECT_TRUE(IsLive(&object, HandleKind::Configuration));
        tag.SetOwner(&owner);
        EXPECT_EQ(tag.Owner(), &owner);
    }
    // The int still exists at this point; its entry went away with the tag.
    EXPECT_FALSE(IsLive(&object, HandleKind::Configuration));
    EXPECT_TRUE(IsLive(&gStaticSection, HandleKind::Section));
}

}  // namespace
}  // namespace rtplan::model
