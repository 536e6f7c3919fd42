// SPDX-License-Identifier: Apache-2.0
// Invariant over generated catalogues: installing packages new to the target and then
// removing them leaves the same components and the same target files as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "invariant_support.h"
#include "model/compare_no_case.h"
#include "rtplan.h"

namespace rtplan::invariants {
namespace {

bool Installed(const std::vector<RtComponent*>& components, const std::string& name) {
    return std::any_of(components.begin(), components.end(),
                       [&](RtComponent* c) { return model::EqualNoCase(NameOf(c), name); });
}

TEST(InstallRemovalTest, RemovingWhatAnInstallAddedRestoresTheTarget) {
    // System packages stay installed for good and System files are never deleted, so they
    // are left out of these catalogues.
    CatalogueShape shape;
    shape.systemPackages = false;
    std::size_t restored = 0;
    for (std::uint64_t seed : Seeds(9100, 60)) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (RTPLAN_INVARIANT_SEED repeats it)");
        OutputFolder out;
        const GeneratedCatalogue generated = AddGeneratedCatalogue(seed, out, shape);
        Random random(seed * 17 + 3);
        RtConfiguration* configuration = NewConfiguration("PPC", "RTOS", "3.0");
        ASSERT_NE(configuration, nullptr);
        char script[4096];

        // A starting point: a few installs, whichever succeed.
        for (std::size_t i = 0; i < 3; ++i) {
            RtComponent* request[1] = {random.Pick(generated.packages)};
            Install(configuration, request, 1, script, sizeof(script) - 1, nullptr, 0);
        }
        for (std::size_t round = 0; round < 4; ++round) {
            const std::vector<RtComponent*> before = Components(configuration);
            const auto filesBefore = FileTable(configuration);
            // A Hidden component that nothing depends on (one requested on its own) goes with
            // the last dependent it gains, as the removal rules say: such targets are left out.
            const auto& installed = ConfigurationOf(configuration).Installed();
            if (std::any_of(installed.begin(), installed.end(), [](const auto& c) {
                    return c->visibility == model::Visibility::Hidden && c->dependents.empty();
                })) {
                break;
            }
            // One or two packages whose names the target does not hold, names distinct.
            std::vector<RtComponent*> request;
            for (std::size_t i = 0; i < 1 + random.Below(2); ++i) {
                RtComponent* package = random.Pick(generated.packages);
                if (!Installed(before, NameOf(package)) && !Installed(request, NameOf(package))) {
                    request.push_back(package);
                }
            }
            if (request.empty()) continue;
            if (Install(configuration, request.data(), static_cast<int32_t>(request.size()), script,
                        sizeof(script) - 1, nullptr, 0) != RTPLAN_OK) {
                continue;
            }
            const std::vector<RtComponent*> after = Components(configuration);
            // An install that replaced a component of the target (an upgrade it needed) cannot
            // be taken back by a removal.
            const bool kept = std::all_of(before.begin(), before.end(), [&](RtComponent* c) {
                return std::find(after.begin(), after.end(), c) != after.end();
            });
            if (!kept) continue;
            std::vector<RtComponent*> added;
            for (RtComponent* component : after) {
                if (Installed(request, NameOf(component))) added.push_back(component);
            }
            ASSERT_EQ(added.size(), request.size());
            RtComponent* blockers[8] = {};
            ASSERT_EQ(Uninstall(configuration, added.data(), static_cast<int32_t>(added.size()),
                                script, sizeof(script) - 1, blockers, 8),
                      RTPLAN_OK);
            EXPECT_EQ(Components(configuration), before)
                << ModelState(configuration) << generated.text;
            EXPECT_EQ(FileTable(configuration), filesBefore);
            ExpectSoundLinks(configuration);
            ++restored;
            out.Clear();
        }
        EXPECT_EQ(DestroyConfiguration(configuration), RTPLAN_OK);
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(restored, 0u);
}

}  // namespace
}  // namespace rtplan::invariants
