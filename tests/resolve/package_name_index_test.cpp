// SPDX-License-Identifier: Apache-2.0
// The working list's name index gives what a walk from the front of the list gives
// (FindPackageByName), after every step of seeded sequences of pushes and truncations with
// names that differ only in case, starting from lists that already hold packages, short
// ones and long ones.
#include "resolve/package_name_index.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        // Short lists are walked and long ones filed: both, and the step between them.
        const std::size_t start = random() % 48;
        for (std::size_t i = 0; i < start; ++i)
            list.push_back(&packages[random() % packages.size()]);
        PackageNameIndex index(list);
        for (int step = 0; step < 80; ++step) {
            const unsigned kind = random() % 8;
            if (kind < 5) {
                index.Push(&packages[random() % packages.size()]);
            } else if (kind < 7) {
                index.TruncateTo(list.size() - std::min<std::size_t>(list.size(), random() % 4));
            } else {
                index.TruncateTo(random() % (list.size() + 2));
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
