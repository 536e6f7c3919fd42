// SPDX-License-Identifier: Apache-2.0
// The working list's name index gives what a walk from the front of the list gives
// (FindPackageByName), after every step of seeded sequences of pushes and truncations with
// names that differ only in case, starting from lists that already hold packages.
#include "resolve/package_name_index.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>

#include "resolve/dependency_closure.h"

namespace rtplan::resolve {
namespace {

const char* const kNames[] = {"alpha",   "ALPHA", "Alpha",   "beta",    "Beta", "{ab-cd}",
                              "{AB-CD}", "gamma", "caf\xe9", "CAF\xe9", "delta"};

TEST(PackageNameIndex, FindsWhatTheWalkFindsAfterEveryStep) {
    std::deque<model::Package> packages;
    for (const char* name : kNames) {
        for (const char* version : {"1.0", "2.0"})
            packages.emplace_back(name, version, model::Visibility::Visible, "", 0);
    }
    std::mt19937 random(4242);
    for (int round = 0; round < 50; ++round) {
        model::PackageList list;
        const std::size_t start = random() % 6;
        for (std::size_t i = 0; i < start; ++i)
            list.push_back(&packages[random() % packages.size()]);
        PackageNameIndex index(list);
        for (int step = 0; step < 80; ++step) {
            if (random() % 3 != 0) {
                index.Push(&packages[random() % packages.size()]);
            } else {
                index.TruncateTo(list.empty() ? 0 : random() % (list.size() + 2));
            }
            for (const char* name : kNames) {
                ASSERT_EQ(index.Find(name), FindPackageByName(list, name))
                    << "round " << round << " step " << step << ": " << name;
            }
            ASSERT_EQ(index.Find("epsilon"), nullptr);
        }
    }
}

}  // namespace
}  // namespace rtplan::resolve
