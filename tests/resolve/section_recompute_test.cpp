// SPDX-License-Identifier: Apache-2.0
// Tests of the recomputation of a configuration's sections: the newest section
// of each name, and the selection through installed components and through
// sections already selected.
#include "resolve/section_recompute.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "model/component.h"
#include "target/configuration.h"

namespace rtplan::resolve {
namespace {

// Builds a target configuration and a catalogue's sections from small tables, recomputes the
// sections and compares the outcome as lines of text. Each row goes from descriptions through
// MakeSection into the configuration and a separate deque, then through RecomputeSections and
// Describe. The result is compared in order, so a row checks the sequence of the sections as well
// as the choice among them. At the end the result is handed back to the configuration, which must
// then own every section.
struct SectionDesc {
    const char* name;
    const char* version;
    std::vector<const char*> features;
    const char* title = "";
};

// Each feature name becomes a feature of version 1.0 with the selection Yes. The name may be that
// of an installed component or of another section, and the rows use both.
model::Section MakeSection(const SectionDesc& pkg) {
    model::Section section;
    section.identity = model::Identity{pkg.name, model::Version(pkg.version), pkg.title};
    for (const char* feature : pkg.features) {
        section.features.push_back(model::Feature{
            model::Identity{feature, model::Version("1.0"), ""}, model::FeatureSelect::Yes});
    }
    return section;
}

// The title is added only when there is one. Rows that must tell two copies of a section apart
// therefore give them the titles cfg and cat, while the others expect just name and version.
std::vector<std::string> Describe(const std::vector<model::Section>& sections) {
    std::vector<std::string> lines;
    for (const model::Section& s : sections) {
        lines.push_back(s.identity.name + " " + s.identity.version.text() +
                        (s.identity.title.empty() ? "" : " " + s.identity.title));
    }
    return lines;
}

TEST(RecomputeSectionsTest, NewestPerNameThenSelection) {
    struct Case {
        const char* label;
        std::vector<const char*> installed;
        std::vector<SectionDesc> configurationSections;
        std::vector<SectionDesc> catalogueSections;
        std::vector<std::string> expected;
    };
    // Two rows rest on how names and versions compare. 2.0 and 2.0.0 count as equal, so the title
    // cfg is what shows which copy stayed. Y asks for COMP while comp is installed and is still
    // selected, so component names match without regard to case, unlike the names of sections.
    const std::vector<Case> cases = {
        {"the higher catalogue version replaces the configuration's",
         {"comp"},
         {{"Alpha", "1.0", {"comp"}, "cfg"}},
         {{"Alpha", "2.0", {"comp"}, "cat"}},
         {"Alpha 2.0 cat"}},
        {"of equal versions the configuration's copy stays",
         {"comp"},
         {{"Alpha", "2.0", {"comp"}, "cfg"}},
         {{"Alpha", "2.0.0", {"comp"}, "cat"}},
         {"Alpha 2.0 cfg"}},
        {"a lower catalogue version is dropped, even when only it would apply",
         {"comp"},
         {{"Alpha", "3.0", {"other"}, "cfg"}},
         {{"Alpha", "2.0", {"comp"}, "cat"}},
         {}},
        {"names of sections are compared with case significant",
         {"comp"},
         {{"Alpha", "1.0", {"comp"}}},
         {{"ALPHA", "2.0", {"comp"}}},
         {"Alpha 1.0", "ALPHA 2.0"}},
        {"a section reached through another is selected after it",
         {"comp"},
         {},
         {{"X", "1.0", {"Y"}}, {"Y", "1.0", {"COMP"}}},
         {"Y 1.0", "X 1.0"}},
        {"a chain of three in reverse order",
         {"comp"},
         {},
         {{"P", "1.0", {"Q"}}, {"Q", "1.0", {"R"}}, {"R", "1.0", {"comp"}}, {"S", "1.0", {"none"}}},
         {"R 1.0", "Q 1.0", "P 1.0"}},
        {"section references are case-sensitive; a section naming itself does not count",
         {"comp"},
         {},
         {{"X", "1.0", {"y"}}, {"Y", "1.0", {"comp"}}, {"Z", "1.0", {"Z"}}},
         {"Y 1.0"}},
        {"a replaced section moves to the end before the selection",
         {"a", "b"},
         {},
         {{"S1", "1.0", {"a"}}, {"S2", "1.0", {"b"}}, {"S1", "2.0", {"a"}}},
         {"S2 1.0", "S1 2.0"}},
        {"nothing installed: nothing applies",
         {},
         {{"Alpha", "1.0", {"comp"}}},
         {{"Beta", "1.0", {"Alpha"}}},
         {}},
    };
    for (const Case& c : cases) {
        target::Configuration configuration("", "", "");
        for (const char* name : c.installed) {
            configuration.AddComponent(std::make_unique<model::Component>(
                model::Identity{name, model::Version("1.0"), ""}));
        }
        std::vector<model::Section> current;
        for (const SectionDesc& pkg : c.configurationSections) current.push_back(MakeSection(pkg));
        configuration.SetSections(current);
        std::deque<model::Section> catalogueSections;
        for (const SectionDesc& pkg : c.catalogueSections) {
            catalogueSections.push_back(MakeSection(pkg));
        }
        // The result is a separate vector, so the size checks below can still compare both inputs
        // with the row.
        std::vector<model::Section> result = RecomputeSections(configuration, catalogueSections);
        EXPECT_EQ(Describe(result), c.expected) << c.label;
        // The inputs are copied, not taken.
        EXPECT_EQ(configuration.Sections().size(), c.configurationSections.size()) << c.label;
        EXPECT_EQ(catalogueSections.size(), c.catalogueSections.size()) << c.label;
        // The result is moved only after its last use in Describe. The loop then checks that each
        // section's handle tag names this configuration as its owner; rows that expect no sections
        // pass through it without a check.
        configuration.SetSections(std::move(result));
        for (const model::Section& s : configuration.Sections()) {
            EXPECT_EQ(s.handleTag.Owner(), &configuration) << c.label;
        }
    }
}

}  // namespace
}  // namespace rtplan::resolve
