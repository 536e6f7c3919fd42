// SPDX-License-Identifier: Apache-2.0
// The configuration's indexed look-ups give what straight walks over its lists give, after
// every step of seeded random sequences of the operations that change those lists: adding
// components (names that differ only in case among them), releasing some, hiding names for a
// while, recording and dropping files, loading and clearing, and changes planned on a working
// copy, committed or dropped.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "../support/file_fixtures.h"
#include "model/constants.h"
#include "model/package.h"
#include "oracle/oracle_lookups.h"
#include "resolve/linked_components.h"
#include "target/configuration.h"
#include "target/working_copy.h"

namespace rtplan {
namespace {

const char* const kNames[] = {"alpha", "ALPHA",   "Alpha",   "beta",  "Beta",
                              "gamma", "{ab-cd}", "{AB-CD}", "delta", "epsilon"};
const char* const kPaths[] = {"/t/a", "/t/A", "/t/b", "/t/c", "/t/a ", "/t/d"};

void ExpectSameLookups(const target::Configuration& configuration, const std::string& step) {
    for (const char* name : kNames) {
        ASSERT_EQ(configuration.FindInstalled(name), oracle::FindInstalled(configuration, name))
            << step << ": " << name;
    }
    ASSERT_EQ(configuration.FindInstalled(model::NullGuid),
              oracle::FindInstalled(configuration, model::NullGuid))
        << step;
    for (const char* path : kPaths) {
        model::Codebase probe{path, path, model::Version("0"), model::CodebaseKind::Normal};
        const model::FileRecord* expected = oracle::FindFileRecord(configuration, path);
        // RecordFile is the look-up's only user: its record is the one the walk finds.
        if (expected != nullptr) {
            target::Configuration& changeable = const_cast<target::Configuration&>(configuration);
            const int owners = expected->owners;
            target::RecordedFile recorded = changeable.RecordFile(probe);
            ASSERT_EQ(recorded.record, expected) << step << ": " << path;
            ASSERT_EQ(recorded.record->owners, owners + 1);
            --recorded.record->owners;
        }
    }
}

// One seeded step of the operations that change the lists. Hidden names are checked while
// they are hidden, under label.
void RandomStep(target::Configuration& configuration, std::mt19937& random,
                const std::string& label) {
    switch (random() % 7) {
        case 0:
        case 1:
        case 2: {
            model::Package package(kNames[random() % std::size(kNames)], "1.0",
                                   model::Visibility::Visible, "", 0);
            model::Component* added =
                configuration.AddComponent(std::make_unique<model::Component>(package));
            const char* path = kPaths[random() % std::size(kPaths)];
            added->fileRecords.push_back(
                configuration
                    .RecordFile(model::Codebase{path, path, model::Version("1"),
                                                model::CodebaseKind::Normal})
                    .record);
            break;
        }
        case 3: {
            std::vector<const model::Component*> chosen;
            for (const auto& component : configuration.Installed()) {
                if (random() % 3 == 0) chosen.push_back(component.get());
            }
            configuration.ReleaseComponents(chosen);
            break;
        }
        case 4: {
            // Names hidden while a question is tested, then restored.
            resolve::HiddenNames hidden;
            for (const auto& component : configuration.Installed()) {
                if (random() % 2 == 0) hidden.Hide(*component);
            }
            ExpectSameLookups(configuration, label + " (hidden)");
            break;
        }
        case 5: {
            std::unordered_set<const model::FileRecord*> dropped;
            for (const auto& record : configuration.Files()) {
                if (random() % 4 == 0) dropped.insert(record.get());
            }
            // Only records no component holds may go.
            for (const auto& component : configuration.Installed()) {
                for (const model::FileRecord* held : component->fileRecords) {
                    dropped.erase(held);
                }
            }
            configuration.DropFileRecords(dropped);
            break;
        }
        default:
            if (random() % 4 == 0) configuration.ClearInstalled();
            break;
    }
}

TEST(ConfigurationLookups, IndexedLookupsAgreeWithWalksAfterEveryStep) {
    std::mt19937 random(1312);
    for (int round = 0; round < 60; ++round) {
        target::Configuration configuration("PPC4", "Nimbus", "12.1");
        for (int step = 0; step < 120; ++step) {
            const std::string label =
                "round " + std::to_string(round) + " step " + std::to_string(step);
            RandomStep(configuration, random, label);
            ExpectSameLookups(configuration, label);
            if (HasFatalFailure()) return;
        }
    }
}

// A change planned on a working copy: the copy's look-ups agree with its lists from the
// start and after its own steps, and the configuration's agree with its lists whether the
// copy is committed or dropped.
TEST(ConfigurationLookups, WorkingCopiesAndTheirCommitsKeepTheLookups) {
    std::mt19937 random(2718);
    for (int round = 0; round < 40; ++round) {
        target::Configuration configuration("PPC4", "Nimbus", "12.1");
        for (int step = 0; step < 40; ++step) {
            const std::string label =
                "round " + std::to_string(round) + " step " + std::to_string(step);
            if (random() % 3 != 0) {
                RandomStep(configuration, random, label);
            } else {
                target::WorkingCopy working(configuration);
                ExpectSameLookups(working.Copy(), label + " (fresh copy)");
                const int steps = static_cast<int>(random() % 5);
                for (int i = 0; i < steps; ++i) {
                    RandomStep(working.Copy(), random, label + " (copy)");
                    ExpectSameLookups(working.Copy(), label + " (copy)");
                }
                if (random() % 2 == 0) {
                    working.PrepareCommit();
                    working.Commit();
                }
            }
            ExpectSameLookups(configuration, label);
            if (HasFatalFailure()) return;
        }
    }
}

// A configuration file with names that differ only in case: the later one is skipped, as a
// walk would find the first, and every dependency is resolved to the component a walk finds.
TEST(ConfigurationLookups, LoadResolvesLinksAsTheWalk) {
    test_support::TempFolder folder;
    std::string text = "<?CDF VERSION=\"1.4\"?>\n";
    for (int i = 0; i < 300; ++i) {
        const std::string need = "n" + std::to_string(i / 3);
        text += "<SOFTPKG NAME=\"" + std::string(i % 7 == 0 ? "N" : "n") + std::to_string(i) +
                "\" VERSION=\"1\"><IMPLEMENTATION><CODEBASE FILENAME=\"/t/f" +
                std::to_string(i % 40) + "\" VERSION=\"1\"/><DEPENDENCY><SOFTPKG NAME=\"" + need +
                "\" VERSION=\"1\"/></DEPENDENCY></IMPLEMENTATION></SOFTPKG>\n";
    }
    target::Configuration configuration("", "", "");
    configuration.Load(folder.Write("config.cdf", text));
    ASSERT_FALSE(configuration.Installed().empty());
    for (const auto& component : configuration.Installed()) {
        for (const model::DependencyLink& link : component->links) {
            EXPECT_EQ(link.satisfiedBy,
                      oracle::FindInstalled(configuration, link.dependency->name()));
        }
    }
    for (const auto& record : configuration.Files()) {
        EXPECT_EQ(oracle::FindFileRecord(configuration, record->targetPath), record.get());
    }
}

}  // namespace
}  // namespace rtplan
