// SPDX-License-Identifier: Apache-2.0
// Invariants over generated request sequences: a change gets the verdict its validation gave
// (and a refused one changes nothing), every action script line is well formed and names
// only target paths the plan produced, and no component keeps a link to a removed one.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "invariant_support.h"
#include "rtplan.h"

namespace rtplan::invariants {
namespace {

constexpr std::size_t kSteps = 14;

// Whether a target directory (with or without its final "/") leads to a known target path.
bool IsDirectoryOf(const std::string& directory, const std::set<std::string>& paths) {
    const std::string withSlash = directory.back() == '/' ? directory : directory + "/";
    for (const std::string& path : paths) {
        if (path.compare(0, withSlash.size(), withSlash) == 0) return true;
    }
    return false;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Every line of the script is a comment ("#Installing" and a title) or one of the six
// actions with its number of fields; targets are those of the case's packages, its INI
// documents, the files the target held before, and the configuration file; host paths are
// the case's package files or this change's own temporary files.
void ExpectWellFormedScript(const std::string& scriptPath, const GeneratedCatalogue& generated,
                            const std::set<std::string>& heldBefore, const OutputFolder& out) {
    const std::vector<std::string> lines = ScriptLines(scriptPath);
    ASSERT_FALSE(lines.empty());
    const std::string folder = std::filesystem::canonical(out.path()).string();
    std::set<std::string> targets = generated.targetPaths;
    targets.insert(generated.iniTargets.begin(), generated.iniTargets.end());
    targets.insert(heldBefore.begin(), heldBefore.end());
    targets.insert("/vtx-rt/system/config.cdf");
    targets.insert("/vtx-rt/system/config.old");
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        ASSERT_FALSE(line.empty());
        if (line[0] == '#') {
            EXPECT_TRUE(StartsWith(line, "#Installing\t"));
            continue;
        }
        const std::vector<std::string> fields = Fields(line);
        const std::string& word = fields[0];
        if (word == "send") {
            ASSERT_EQ(fields.size(), 3u);
            EXPECT_TRUE(targets.count(fields[2]));
            EXPECT_TRUE(StartsWith(fields[1], folder + "/files/") ||
                        StartsWith(fields[1], folder + "/rtcfg") ||
                        StartsWith(fields[1], folder + "/rtini"));
        } else if (word == "rename") {
            ASSERT_EQ(fields.size(), 3u);
            EXPECT_EQ(fields[1], "/vtx-rt/system/config.cdf");
            EXPECT_EQ(fields[2], "/vtx-rt/system/config.old");
        } else if (word == "del") {
            ASSERT_EQ(fields.size(), 2u);
            EXPECT_TRUE(targets.count(fields[1]));
        } else if (word == "ldel") {
            ASSERT_EQ(fields.size(), 2u);
            EXPECT_TRUE(StartsWith(fields[1], folder + "/rt"));
        } else if (word == "mkdir" || word == "rmdir") {
            ASSERT_EQ(fields.size(), 2u);
            EXPECT_TRUE(IsDirectoryOf(fields[1], targets));
        } else {
            ADD_FAILURE() << "unknown action";
        }
    }
}

std::set<std::string> HeldPaths(RtConfiguration* configuration) {
    std::set<std::string> paths;
    for (const auto& record : ConfigurationOf(configuration).Files())
        paths.insert(record->targetPath);
    return paths;
}

std::vector<RtComponent*> SomeOf(Random& random, const std::vector<RtComponent*>& items,
                                 std::size_t most) {
    std::vector<RtComponent*> picked;
    if (items.empty()) return picked;
    const std::size_t n = random.Below(most + 1);
    for (std::size_t i = 0; i < n; ++i) picked.push_back(random.Pick(items));
    return picked;
}

int32_t Count(const std::vector<RtComponent*>& list) { return static_cast<int32_t>(list.size()); }

TEST(ChangeSequenceTest, ChangesFollowTheirValidationAndWriteSoundScripts) {
    std::size_t carriedOut = 0;
    for (std::uint64_t seed : Seeds(7000, 40)) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (RTPLAN_INVARIANT_SEED repeats it)");
        OutputFolder out;
        const GeneratedCatalogue generated = AddGeneratedCatalogue(seed, out);
        Random random(seed * 31 + 7);
        RtConfiguration* configuration = NewConfiguration("PPC", "RTOS", "3.0");
        ASSERT_NE(configuration, nullptr);

        for (std::size_t step = 0; step < kSteps && !::testing::Test::HasFatalFailure(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            std::vector<RtComponent*> removals = SomeOf(random, Components(configuration), 2);
            std::vector<RtComponent*> installs = SomeOf(random, generated.packages, 3);
            const std::set<std::string> heldBefore = HeldPaths(configuration);
            const std::string before = ModelState(configuration);
            char script[4096] = {};
            int32_t result = 0;
            const std::size_t kind = random.Below(10);
            if (kind == 0) {
                result = UninstallAll(configuration, script, sizeof(script) - 1);
            } else if (kind == 1 && !generated.stacks.empty()) {
                RtStack* current = nullptr;
                RtStack* listed[64];
                ListSoftwareStacks(configuration, &current, listed, 64, 1);
                result = ApplySoftwareStack(configuration, random.Pick(generated.stacks), nullptr,
                                            0, script, sizeof(script) - 1);
            } else {
                if (removals.empty() && installs.empty())
                    installs.push_back(random.Pick(generated.packages));
                RtComponent* blockers[16] = {};
                char problems[4096];
                const int32_t validated =
                    ValidateChange(configuration, removals.data(), Count(removals), installs.data(),
                                   Count(installs), blockers, 16, problems, sizeof(problems) - 1);
                EXPECT_EQ(ModelState(configuration), before)
                    << "the validation changed the configuration";
                result = Change(configuration, removals.data(), Count(removals), installs.data(),
                                Count(installs), blockers, 16, problems, sizeof(problems) - 1,
                                script, sizeof(script) - 1);
                if (removals.empty()) {
                    // Only installs: the change also refuses duplicate names, other hardware
                    // and other OS names, which the validation of installs leaves out.
                    if (validated == RTPLAN_OK) {
                        EXPECT_TRUE(result == RTPLAN_OK || result == RTPLAN_DUPLICATE_COMPONENT ||
                                    result == RTPLAN_WRONG_DEVICE || result == RTPLAN_WRONG_OS)
                            << result;
                    } else {
                        EXPECT_LT(result, 0);
                    }
                } else {
                    EXPECT_EQ(result, validated);
                }
                if (result != RTPLAN_OK) {
                    EXPECT_EQ(ModelState(configuration), before)
                        << "a refused change changed the configuration";
                }
            }
            if (result == RTPLAN_OK) {
                ++carriedOut;
                ExpectWellFormedScript(script, generated, heldBefore, out);
            }
            ExpectSoundLinks(configuration);
            out.Clear();
        }
        EXPECT_EQ(DestroyConfiguration(configuration), RTPLAN_OK);
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(carriedOut, 0u);
}

}  // namespace
}  // namespace rtplan::invariants
