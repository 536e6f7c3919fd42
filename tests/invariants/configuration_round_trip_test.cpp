// SPDX-License-Identifier: Apache-2.0
// Invariant over generated request sequences: the configuration file a change writes loads
// back into the same components, links, sections and stack, and writes the same bytes again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "invariant_support.h"
#include "rtplan.h"

namespace rtplan::invariants {
namespace {

// The parts of a configuration its file carries, as text: components with their fields,
// resolved links, files and INI data, sections, and the current stack with its items.
std::string Described(RtConfiguration* handle) {
    const target::Configuration& c = ConfigurationOf(handle);
    std::string out;
    for (const auto& component : c.Installed()) {
        out += "component " + component->identity.name + " " + component->identity.version.text() +
               " [" + component->identity.title + "] visibility " +
               std::to_string(static_cast<int>(component->visibility)) + " oldest " +
               component->oldestCompatibleVersion.text() + " compatibility " +
               component->compatibility.text() + "\n";
        // A link no installed component resolves (one met by a System package) is not
        // written: the loader would refuse the file for it.
        for (const model::DependencyLink& link : component->links) {
            if (link.satisfiedBy == nullptr) continue;
            out += "  link " + link.dependency->name() + " " + link.dependency->version().text() +
                   " -> " + link.satisfiedBy->identity.name + "\n";
        }
        for (const model::FileRecord* record : component->fileRecords) {
            out += "  file " + record->targetPath + " " + record->version.text() + "\n";
        }
        for (const model::IniEntry& entry : component->mergedIni) {
            out += "  ini " + entry.name + "\n" + formats::WriteIni(entry.content);
        }
    }
    for (const model::Section& section : c.Sections()) {
        out += "section " + section.identity.name + " " + section.identity.version.text() +
               " features " + std::to_string(section.features.size()) + "\n";
    }
    if (const model::SoftwareStack* stack = c.CurrentStack()) {
        out += "stack " + stack->name + " [" + stack->title + "] items " +
               std::to_string(stack->items.size()) + "\n";
    }
    return out;
}

TEST(ConfigurationRoundTripTest, WrittenConfigurationLoadsBackAndWritesTheSameBytes) {
    std::size_t reloaded = 0;
    for (std::uint64_t seed : Seeds(5200, 40)) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (RTPLAN_INVARIANT_SEED repeats it)");
        OutputFolder out;
        const GeneratedCatalogue generated = AddGeneratedCatalogue(seed, out);
        Random random(seed * 13 + 1);
        RtConfiguration* configuration = NewConfiguration("PPC", "RTOS", "3.0");
        ASSERT_NE(configuration, nullptr);

        for (std::size_t step = 0; step < 10; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            char script[4096] = {};
            int32_t result;
            if (random.Below(8) == 0 && !generated.stacks.empty()) {
                RtStack* current = nullptr;
                RtStack* listed[64];
                ListSoftwareStacks(configuration, &current, listed, 64, 1);
                result = ApplySoftwareStack(configuration, random.Pick(generated.stacks), nullptr,
                                            0, script, sizeof(script) - 1);
            } else if (random.Below(3) == 0 && !Components(configuration).empty()) {
                RtComponent* removal[1] = {random.Pick(Components(configuration))};
                RtComponent* blockers[8];
                result =
                    Uninstall(configuration, removal, 1, script, sizeof(script) - 1, blockers, 8);
            } else {
                RtComponent* request[2] = {random.Pick(generated.packages),
                                           random.Pick(generated.packages)};
                result = Install(configuration, request, 1 + static_cast<int32_t>(random.Below(2)),
                                 script, sizeof(script) - 1, nullptr, 0);
            }
            if (result != RTPLAN_OK) continue;

            const std::string source = ConfigurationSource(ScriptLines(script));
            ASSERT_FALSE(source.empty());
            const std::string written = JoinCrLf(ReadBytes(source));
            const target::Configuration& c = ConfigurationOf(configuration);
            RtConfiguration* loaded = nullptr;
            ASSERT_EQ(LoadConfiguration(source.c_str(), c.Processor().c_str(), c.Os().name.c_str(),
                                        c.Os().version.text().c_str(), 0, &loaded),
                      RTPLAN_OK)
                << written;
            EXPECT_EQ(Described(loaded), Described(configuration)) << written;
            const std::string again = target::CdfFileText(ConfigurationOf(loaded));
            const model::SoftwareStack* stack = c.CurrentStack();
            if (stack != nullptr && !stack->validAddons.empty()) {
                // The "3.0" format version follows the stack's valid add-ons, a finding of the
                // stack listing that the file does not carry; the reloaded stack has none.
                EXPECT_EQ(WithoutVersionLine(again), WithoutVersionLine(written));
            } else {
                EXPECT_EQ(again, written);
            }
            ExpectSoundLinks(loaded);
            EXPECT_EQ(DestroyConfiguration(loaded), RTPLAN_OK);
            ++reloaded;
            out.Clear();
        }
        EXPECT_EQ(DestroyConfiguration(configuration), RTPLAN_OK);
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(reloaded, 0u);
}

}  // namespace
}  // namespace rtplan::invariants
