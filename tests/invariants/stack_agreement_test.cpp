// SPDX-License-Identifier: Apache-2.0
// Invariant over generated catalogues and stacks: applying a stack gives the verdict its
// verification gave for the same configuration and add-ons, with the stacks listed for
// other configurations in between. A stack that was not offered is the one documented
// difference: verification says InvalidStack, apply InvalidArguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "../support/c_interface.h"
#include "invariant_support.h"
#include "rtplan.h"

namespace rtplan::invariants {
namespace {

using test_support::VersionOf;

// Drives the C interface with generated cases. Each seed builds a catalogue, adds one more stack
// written as a CDF file, and creates two configurations, of which only the PPC one receives
// installs and stacks. Each step then picks a stack and add-ons, verifies, applies and compares
// the two results. Steps of one seed share that configuration, so a later step starts from
// whatever the earlier ones left. Moving or adding a random draw can change the cases after it.
constexpr std::size_t kSteps = 10;

// The names of the dependencies of a catalogue package (first field of each pair line).
std::vector<std::string> DependencyNames(RtComponent* package) {
    // The buffer is one byte longer than the size passed, so a NUL ends the text even when all
    // 8192 bytes are filled.
    std::string text(8193, '\0');
    if (ListDependencies(package, text.data(), 8192) <= 0) return {};
    std::vector<std::string> names;
    for (std::size_t start = 0; start < text.size() && text[start] != '\0';) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        names.push_back(line.substr(0, line.find('\t')));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return names;
}

std::string Item(const char* kind, RtComponent* package) {
    return std::string("\t<STACKITEM TYPE=\"") + kind + "\" NAME=\"" + NameOf(package) +
           "\" VERSION=\"" + VersionOf(package) + "\"/>\n";
}

// A stack of the case's own packages whose add-on dependencies are what its add-ons need.
std::string StackWithAddonDependencies(Random& random, const GeneratedCatalogue& generated,
                                       const std::string& name) {
    std::string text = "<?CDF VERSION=\"2.0\"?>\n<STACK NAME=\"" + name +
                       "\" TYPE=\"GOLD\">\n\t<TITLE>Add-on dependencies</TITLE>\n";
    text += Item("REQUIRED", random.Pick(generated.packages));
    // The bound is drawn again at each check. With Below(2) giving 0 or 1, index 0 passes, index 1
    // passes only on a 1, and index 2 does not, so the stack gets one or two add-ons.
    for (std::size_t i = 0; i < 1 + random.Below(2); ++i) {
        RtComponent* addon = random.Pick(generated.packages);
        text += Item("ADDON", addon);
        for (const std::string& needed : DependencyNames(addon)) {
            for (RtComponent* package : generated.packages) {
                // The chance is drawn only for a package of the needed name, and the search ends
                // early only once one is written. Two versions of that name thus get a draw each,
                // and if both fail the stack goes without that dependency.
                if (NameOf(package) == needed && random.Chance(60)) {
                    text += Item("ADDONDEP", package);
                    break;
                }
            }
        }
    }
    return text + "</STACK>\n";
}

// The valid add-ons the listing found for stack.
std::vector<RtComponent*> ValidAddons(RtConfiguration* configuration, RtStack* stack) {
    std::vector<RtComponent*> addons(64);
    const int32_t n =
        GetAddonInformation(configuration, stack, addons.data(), 64, nullptr, 0, nullptr, 0);
    // Clamps the returned count to the 64 slots: -3 leaves an empty list, 70 keeps 64 entries.
    // Without it a negative result would turn into a huge size.
    addons.resize(static_cast<std::size_t>(std::max(0, std::min(n, 64))));
    return addons;
}

TEST(StackAgreementTest, ApplyingAStackGivesTheVerdictOfItsVerification) {
    std::size_t applied = 0;
    for (std::uint64_t seed : Seeds(9400, 40)) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (RTPLAN_INVARIANT_SEED repeats it)");
        OutputFolder out;
        const GeneratedCatalogue generated = AddGeneratedCatalogue(seed, out);
        Random random(seed * 17 + 3);
        std::string ownName = "{" + generated.prefix + "ADDONDEPS}";
        std::transform(ownName.begin(), ownName.end(), ownName.begin(), ::toupper);
        const std::string ownPath = out.Write(
            generated.prefix + "stack.cdf", StackWithAddonDependencies(random, generated, ownName));
        AddPackages(ownPath.c_str());

        RtConfiguration* configuration = NewConfiguration("PPC", "RTOS", "3.0");
        RtConfiguration* other = NewConfiguration("ARM", "RTOS", "5.0");
        // At most three installs, as Below(4) is drawn again at each check. The results are not
        // checked: an install that fails simply leaves another starting point.
        for (std::size_t i = 0; i < random.Below(4); ++i) {
            RtComponent* package[1] = {random.Pick(generated.packages)};
            char script[4096] = {};
            Install(configuration, package, 1, script, sizeof(script) - 1, nullptr, 0);
        }
        std::vector<RtStack*> stacks = generated.stacks;
        stacks.push_back(test_support::StackNamed(configuration, ownName));
        ASSERT_NE(stacks.back(), nullptr);

        for (std::size_t step = 0; step < kSteps && !::testing::Test::HasFatalFailure(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            RtStack* stack = random.Pick(stacks);
            // Sometimes the other configuration is listed first and leaves its findings.
            if (random.Chance(30)) test_support::StackNamed(other, ownName);
            std::vector<RtComponent*> addons;
            for (RtComponent* addon : ValidAddons(configuration, stack)) {
                if (random.Chance(60)) addons.push_back(addon);
            }
            // One arbitrary package may join, whether or not it was listed as a valid add-on or is
            // already chosen, so refusals are compared as well.
            if (random.Chance(10)) addons.push_back(random.Pick(generated.packages));
            const int32_t count = static_cast<int32_t>(addons.size());
            char problems[4096] = {};
            // Verification has to run before apply, since a successful apply changes the
            // configuration and the two calls would no longer judge the same state.
            const int32_t verified =
                VerifySoftwareStackWithAddons(configuration, stack, nullptr, 0, nullptr, 0,
                                              addons.data(), count, problems, sizeof(problems) - 1);
            char script[4096] = {};
            const int32_t result =
                ApplySoftwareStackWithAddons(configuration, stack, addons.data(), count, problems,
                                             sizeof(problems) - 1, script, sizeof(script) - 1);
            if (verified == RTPLAN_INVALID_STACK) {
                EXPECT_EQ(result, RTPLAN_INVALID_ARGUMENTS);
            } else {
                EXPECT_EQ(result, verified) << problems;
            }
            if (result == RTPLAN_OK) ++applied;
            out.Clear();
        }
        EXPECT_EQ(DestroyConfiguration(configuration), RTPLAN_OK);
        EXPECT_EQ(DestroyConfiguration(other), RTPLAN_OK);
        if (::testing::Test::HasFailure()) break;
    }
    // Equal verdicts would prove little if every stack were refused, so at least one apply must
    // have succeeded over the seeds run.
    EXPECT_GT(applied, 0u);
}

}  // namespace
}  // namespace rtplan::invariants
