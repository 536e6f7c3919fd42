// SPDX-License-Identifier: Apache-2.0
// Tests of loading a file into the catalogue when memory runs out at any allocation: the
// file is taken entirely with every object a live handle, or not at all with none of them
// left registered; and of the registry's bulk registration under the same failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/failing_allocations.h"
#include "../support/file_fixtures.h"
#include "catalogue/catalogue.h"
#include "model/handle_registry.h"

namespace rtplan::catalogue {
namespace {

using test_support::gAllocations;
using test_support::TempFolder;

// The objects the catalogue holds as (kind, address), in its order.
std::vector<std::pair<model::HandleKind, const void*>> Objects(const Catalogue& catalogue) {
    // Addresses are recorded, not contents, so comparing two lists also shows an entry that was
    // moved or replaced by an equal one.
    std::vector<std::pair<model::HandleKind, const void*>> objects;
    for (const model::Package& p : catalogue.packages)
        objects.emplace_back(model::HandleKind::Package, &p);
    for (const model::SoftwareStack& s : catalogue.stacks)
        objects.emplace_back(model::HandleKind::Stack, &s);
    for (const model::Section& s : catalogue.sections)
        objects.emplace_back(model::HandleKind::Section, &s);
    return objects;
}

// Lets the first allocation of a load fail, then the second in a fresh catalogue, and so on, until
// a load finishes before its failure point is reached.
TEST(CatalogueLoadFailureTest, EveryAllocationFailureTakesTheFileWhollyOrNotAtAll) {
    TempFolder folder;
    std::string body;
    for (int i = 0; i < 6; ++i) {
        body += "<SOFTPKG NAME=\"P" + std::to_string(i) +
                "\" VERSION=\"1\"><IMPLEMENTATION></IMPLEMENTATION></SOFTPKG>\r\n";
    }
    body += "<STACK NAME=\"{s1}\"/><SECTION NAME=\"S\" VERSION=\"1\"/><STACK NAME=\"{s2}\"/>";
    const std::string path = folder.Write(
        "p.cdf", "<?CDF VERSION=\"1.4\"?>\r\n<INSTALLATION>" + body + "</INSTALLATION>");

    bool reachedEnd = false;
    unsigned failures = 0;
    for (unsigned long n = 1; n < 2000 && !reachedEnd; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        Catalogue catalogue;
        ASSERT_EQ(catalogue.AddPackages(path), 6u);  // something already held
        const auto before = Objects(catalogue);
        bool threw = false;
        // The count restarts right before the load, so n numbers only the allocations made inside
        // it.
        gAllocations.count = 0;
        gAllocations.failAt = n;
        try {
            catalogue.AddPackages(path);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        // Switched off at once, because the listing and the checks below allocate too.
        gAllocations.failAt = 0;
        if (threw) ++failures;
        // Fewer than n allocations means that the failure never came. If a load makes 50, the
        // round with n = 50 still fails and the one with n = 51 ends the loop.
        reachedEnd = gAllocations.count < n;
        const auto after = Objects(catalogue);
        if (threw) {
            EXPECT_EQ(after, before);
        } else {
            // Two loads of six packages make 12. The stacks are the built-in one and two from each
            // load, the sections one from each.
            EXPECT_EQ(catalogue.packages.size(), 12u);
            EXPECT_EQ(catalogue.stacks.size(), 1u + 4u);
            EXPECT_EQ(catalogue.sections.size(), 2u);
        }
        for (const auto& [kind, address] : after) {
            EXPECT_TRUE(model::IsLive(address, kind));
            EXPECT_EQ(model::OwnerOf(address), nullptr);
        }
        if (::testing::Test::HasFailure()) break;
    }
    // Guards against a loop that stopped at its limit of 2000, and against an allocation hook that
    // never made a load fail.
    EXPECT_TRUE(reachedEnd);
    EXPECT_GT(failures, 0u);
}

// Registers 40 tags in one call, three of them already live, under the same stepwise failures; a
// failed call must leave just those three registered.
TEST(CatalogueLoadFailureTest, BulkRegistrationIsAllOrNothing) {
    constexpr std::size_t kCount = 40;
    int objects[kCount] = {};
    int owner = 0;
    bool reachedEnd = false;
    unsigned failures = 0;
    for (unsigned long n = 1; n < 500 && !reachedEnd; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        std::vector<model::HandleTag> tags;
        // Reserving up front keeps the tags in place while they are added, so none is moved after
        // it was registered.
        tags.reserve(kCount);
        std::vector<model::HandleTag*> batch;
        // The first few are registered before the batch, without owner.
        for (std::size_t i = 0; i < 3; ++i)
            tags.emplace_back(model::HandleKind::Section, &objects[i]);
        {
            // Tags made while this object lives are not registered, hence the inner block, which
            // ends its effect before the batch is registered.
            model::UnregisteredHandles unregistered;
            for (std::size_t i = 3; i < kCount; ++i)
                tags.emplace_back(model::HandleKind::Section, &objects[i]);
        }
        // The pointers are collected before the count restarts, so growing this vector is not
        // among the failures tried.
        for (model::HandleTag& tag : tags) batch.push_back(&tag);
        bool threw = false;
        gAllocations.count = 0;
        gAllocations.failAt = n;
        try {
            model::RegisterHandles(batch.data(), batch.size(), &owner);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        gAllocations.failAt = 0;
        if (threw) ++failures;
        reachedEnd = gAllocations.count < n;
        for (std::size_t i = 0; i < kCount; ++i) {
            const bool before = i < 3;
            // After a failure only indexes 0 to 2 are live; after success all 40 are.
            EXPECT_EQ(model::IsLive(&objects[i], model::HandleKind::Section), !threw || before)
                << i;
            if (!threw) {
                // The batch also gives its owner to the three tags that were registered without
                // one.
                EXPECT_EQ(tags[i].Owner(), &owner) << i;
            }
            if (threw && !before) {
                // Given an owner later, one by one, it registers as any unregistered tag does.
                tags[i].SetOwner(&owner);
                EXPECT_TRUE(model::IsLive(&objects[i], model::HandleKind::Section));
            }
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(reachedEnd);
    EXPECT_GT(failures, 0u);
    // The tags were local to each round, and destroying them must have removed their
    // registrations.
    for (const int& object : objects)
        EXPECT_FALSE(model::IsLive(&object, model::HandleKind::Section));
}

}  // namespace
}  // namespace rtplan::catalogue
