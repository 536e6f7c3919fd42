// SPDX-License-Identifier: Apache-2.0
// Tests of the hardware and OS-name matching of packages and components.
#include "model/component_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rtplan::model {
namespace {

// Checks declared hardware and OS names against queries, row by row, and then what the constructor
// sets. Each row builds a fresh ComponentBase, fills in only the fields the row declares and
// compares one matcher's answer with the expected flag, so no row depends on another. The label or
// query is printed on a mismatch because all rows of a table share one EXPECT line.
struct HardwareCase {
    const char* label;
    std::string processors;
    std::vector<std::string> deviceClasses;
    std::string processor;
    std::string deviceClass;
    bool matches;
};

TEST(ComponentBaseTest, MatchesHardware) {
    // An empty query part is not a match by itself: ARM without device classes refuses class PXI,
    // although an empty processor string is trivially contained in ARM. With both parts empty the
    // query matches whatever is declared. Processors are searched as one string, so 86,A is found
    // in NIMBUS86,ARM, while a device class must equal a whole entry.
    const HardwareCase cases[] = {
        {"no hardware named matches anything", "", {}, "X", "Y", true},
        {"no hardware named, empty query", "", {}, "", "", true},
        {"empty query matches any declaration", "ARM", {"PXI"}, "", "", true},
        {"processor upper-cased", "NIMBUS86,ARM", {}, "arm", "", true},
        {"processor as a substring", "NIMBUS86,ARM", {}, "86", "", true},
        {"processor spanning the comma", "NIMBUS86,ARM", {}, "86,A", "", true},
        {"processor not listed", "NIMBUS86,ARM", {}, "PPC", "", false},
        {"device classes only, processor query", "", {"PXI"}, "X", "", false},
        {"device class upper-cased", "", {"PXI", "CRIO"}, "", "crio", true},
        {"device class must equal a whole entry", "", {"PXI"}, "", "PX", false},
        {"either match is enough (device class)", "ARM", {"PXI"}, "PPC", "pxi", true},
        {"either match is enough (processor)", "ARM", {"PXI"}, "ARM", "OTHER", true},
        {"neither matches", "ARM", {"PXI"}, "PPC", "OTHER", false},
        {"processors only, device class query", "ARM", {}, "", "PXI", false},
    };
    for (const HardwareCase& c : cases) {
        ComponentBase base("{P}", "1", Visibility::Visible, 0);
        base.processors = c.processors;
        base.deviceClasses = c.deviceClasses;
        EXPECT_EQ(base.MatchesHardware(c.processor, c.deviceClass), c.matches) << c.label;
    }
}

struct OsCase {
    std::vector<std::string> osNames;
    std::string query;
    bool matches;
};

TEST(ComponentBaseTest, MatchesOsName) {
    const OsCase cases[] = {
        {{}, "AnyOS", true},
        {{}, "", true},
        {{"Nimbus"}, "nimbus", true},
        {{"Nimbus"}, "NIMBUS", true},
        {{"Nimbus"}, "OtherOS", false},
        {{"Nimbus"}, "", true},
        {{"Other", "Nimbus"}, "nimbus", true},
        {{"Nimbus"}, "Nimbus2", false},
    };
    for (const OsCase& c : cases) {
        ComponentBase base("{P}", "1", Visibility::Visible, 0);
        for (const std::string& name : c.osNames) {
            // MatchesOsName takes only a name, so the version 9.9 has no counterpart in the query
            // and must not affect the answer.
            base.osEntries.push_back(Identity{name, Version("9.9"), ""});
        }
        EXPECT_EQ(base.MatchesOsName(c.query), c.matches) << c.query;
    }
}

TEST(ComponentBaseTest, ConstructorSetsIdentityAndLeavesTheRestEmpty) {
    ComponentBase base("{NAME}", "1.2.0", Visibility::Hidden, 1);
    EXPECT_EQ(base.identity.name, "{NAME}");
    // The version keeps its text as given, including the last zero.
    EXPECT_EQ(base.identity.version.text(), "1.2.0");
    EXPECT_TRUE(base.identity.title.empty());
    EXPECT_EQ(base.visibility, Visibility::Hidden);
    EXPECT_EQ(base.hideVersion, 1);
    EXPECT_TRUE(base.compatibility.text().empty());
    EXPECT_TRUE(base.oldestCompatibleVersion.text().empty());
    EXPECT_TRUE(base.features.empty());
    EXPECT_TRUE(base.mergedIni.empty());
    EXPECT_TRUE(base.osEntries.empty());
    EXPECT_TRUE(base.processors.empty());
    EXPECT_TRUE(base.deviceClasses.empty());
    // Pins the numeric values, so that reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(Visibility::Visible), 0);
    EXPECT_EQ(static_cast<int>(Visibility::Hidden), 1);
    EXPECT_EQ(static_cast<int>(Visibility::System), 2);
}

}  // namespace
}  // namespace rtplan::model
