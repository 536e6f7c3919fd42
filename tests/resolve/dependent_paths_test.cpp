// SPDX-License-Identifier: Apache-2.0
// Tests of the chains of dependents: the full listing, and the upgrade walk,
// which must give exactly what walking every listed chain gives, also on
// graphs whose chains are too many to list.
#include "resolve/dependent_paths.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "target/configuration.h"

namespace rtplan::resolve {
namespace {

using model::Component;

// Components joined only by their dependents lists, which is all the walks read.
class Graph {
public:
    explicit Graph(int size) {
        for (int i = 0; i < size; ++i) {
            nodes_.push_back(std::make_unique<Component>(
                model::Identity{"n" + std::to_string(i), model::Version("1"), ""}));
        }
    }
    // from is a dependent of to.
    void Depends(int from, int to) { nodes_[to]->dependents.push_back(nodes_[from].get()); }
    const Component& operator[](int i) const { return *nodes_[i]; }
    int size() const { return static_cast<int>(nodes_.size()); }

private:
    std::vector<std::unique_ptr<Component>> nodes_;
};

std::vector<std::string> ChainNames(const std::vector<ComponentChain>& chains) {
    std::vector<std::string> names;
    for (const ComponentChain& chain : chains) {
        std::string text;
        for (const Component* c : chain) text += (text.empty() ? "" : ">") + c->identity.name;
        names.push_back(text);
    }
    return names;
}

TEST(FindDependentPathsTest, ListsEverySimpleChainInDependentsOrder) {
    // n0 <- n1 <- n3, n0 <- n2 <- n3, n3 <- n0 (a cycle back), n0 <- n4.
    Graph g(5);
    g.Depends(1, 0);
    g.Depends(2, 0);
    g.Depends(4, 0);
    g.Depends(3, 1);
    g.Depends(3, 2);
    g.Depends(0, 3);
    target::Configuration configuration("", "", "");
    EXPECT_EQ(ChainNames(FindDependentPaths(configuration, g[3], g[0])),
              (std::vector<std::string>{"n3>n1>n0", "n3>n2>n0"}));
    EXPECT_EQ(ChainNames(FindDependentPaths(configuration, g[0], g[0])),
              (std::vector<std::string>{"n0"}));
    EXPECT_TRUE(FindDependentPaths(configuration, g[4], g[3]).empty() == false);
    EXPECT_EQ(ChainNames(FindDependentPaths(configuration, g[4], g[3])),
              (std::vector<std::string>{"n4>n0>n3"}));
    EXPECT_TRUE(FindDependentPaths(configuration, g[1], g[4]).empty());
}

// A stand-in for the request list: each step proposes a package name (or
// none) decided by the step's two components; a proposal is taken when the
// list does not hold the name yet.
class Proposals {
public:
    Proposals(unsigned seed, int names) : seed_(seed), names_(names) {}

    bool Step(const Component* previous, const Component& element) {
        unsigned h = seed_;
        h = h * 31 + (previous == nullptr ? 7u : std::hash<std::string>()(previous->identity.name));
        h = h * 31 + static_cast<unsigned>(std::hash<std::string>()(element.identity.name));
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        if (h % 3 == 0) return false;  // no candidate
        std::string name = "p" + std::to_string(h % static_cast<unsigned>(names_));
        if (!taken_.insert(name).second) return false;
        appended_.push_back((previous == nullptr ? std::string("-") : previous->identity.name) +
                            "/" + element.identity.name + ":" + name);
        return true;
    }
    const std::vector<std::string>& appended() const { return appended_; }

private:
    unsigned seed_;
    int names_;
    std::set<std::string> taken_;
    std::vector<std::string> appended_;
};

// The upgrade retry as written: every listed chain, every step.
void PlainWalk(const Component& top, const Component& bottom, Proposals& proposals) {
    target::Configuration configuration("", "", "");
    for (const ComponentChain& chain : FindDependentPaths(configuration, top, bottom)) {
        const Component* previous = nullptr;
        for (const Component* element : chain) {
            if (proposals.Step(previous, *element)) break;
            previous = element;
        }
    }
}

TEST(DependentPathWalkTest, SameUpgradesAsWalkingEveryChain) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 400; ++round) {
        int size = 3 + static_cast<int>(random() % 10);
        Graph g(size);
        // Mostly upward edges (a DAG), some backward ones (cycles), repeats.
        int edges = static_cast<int>(random() % (size * 3));
        for (int e = 0; e < edges; ++e) {
            int a = static_cast<int>(random() % size);
            int b = static_cast<int>(random() % size);
            if (a == b) continue;
            if (random() % 5 != 0 && a < b) std::swap(a, b);
            g.Depends(a, b);
        }
        unsigned seed = static_cast<unsigned>(random());
        int names = 2 + static_cast<int>(random() % 12);
        // Several walks in a row share the request list, as the retry's
        // conflict entries do.
        std::vector<std::pair<int, int>> walks;
        for (int w = 0; w < 3; ++w) {
            walks.emplace_back(static_cast<int>(random() % size),
                               static_cast<int>(random() % size));
        }
        Proposals plain(seed, names);
        Proposals pruned(seed, names);
        DependentPathWalk walk([&pruned](const Component* previous, const Component& element) {
            return pruned.Step(previous, element);
        });
        for (const auto& [top, bottom] : walks) {
            PlainWalk(g[top], g[bottom], plain);
            walk.Walk(g[top], g[bottom]);
        }
        ASSERT_EQ(pruned.appended(), plain.appended()) << "round " << round;
    }
}

// k layers of two components, each depending on both of the layer below:
// 2^k chains from the top to the bottom. The walk visits each step once.
TEST(DependentPathWalkTest, LatticeOfSharedDependentsStaysSmall) {
    constexpr int kLayers = 40;
    Graph g(2 * kLayers + 2);
    const int bottom = 0;
    const int top = 2 * kLayers + 1;
    for (int i = 1; i <= 2; ++i) g.Depends(i, bottom);
    for (int layer = 1; layer < kLayers; ++layer) {
        for (int upper = 0; upper < 2; ++upper) {
            for (int lower = 0; lower < 2; ++lower) {
                g.Depends(2 * layer + 1 + upper, 2 * layer - 1 + lower);
            }
        }
    }
    g.Depends(top, 2 * kLayers - 1);
    g.Depends(top, 2 * kLayers);

    std::map<std::pair<const Component*, const Component*>, int> calls;
    DependentPathWalk walk([&calls](const Component* previous, const Component& element) {
        ++calls[{previous, &element}];
        return false;  // nothing to propose: every chain is walked to its end
    });
    walk.Walk(g[top], g[bottom]);
    // Every step of the lattice is visited exactly once.
    EXPECT_EQ(calls.size(), static_cast<std::size_t>(1 + 2 + 4 * (kLayers - 1) + 2));
    for (const auto& [step, count] : calls) EXPECT_EQ(count, 1);
}

TEST(DependentPathWalkTest, TenThousandLongChain) {
    constexpr int kLength = 10000;
    Graph g(kLength);
    for (int i = 1; i < kLength; ++i) g.Depends(i, i - 1);
    int calls = 0;
    DependentPathWalk walk([&calls](const Component*, const Component&) {
        ++calls;
        return false;
    });
    walk.Walk(g[kLength - 1], g[0]);
    EXPECT_EQ(calls, kLength);
    target::Configuration configuration("", "", "");
    std::vector<ComponentChain> chains = FindDependentPaths(configuration, g[kLength - 1], g[0]);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0].size(), static_cast<std::size_t>(kLength));
    EXPECT_EQ(chains[0].front(), &g[kLength - 1]);
}

}  // namespace
}  // namespace rtplan::resolve
