// SPDX-License-Identifier: Apache-2.0
// Regression cases found by fuzzing and by the invariant tests, each with the smallest
// input that showed the fault: configuration files the writer could not carry, and a
// package naming the same dependency twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "invariant_support.h"
#include "rtplan.h"

namespace rtplan::invariants {
namespace {

// Adds the packages of the CDF text to the catalogue; the handle of the last one.
RtComponent* AddPackage(const OutputFolder& out, const std::string& text) {
    const std::string path = out.Write("catalogue.cdf", text);
    EXPECT_GT(AddPackages(path.c_str()), 0);
    return interface::ToHandle(&catalogue::TheCatalogue().packages.back());
}

// ---- a configuration file that would not read back is never sent ------------------------------

struct UnwritableCase {
    const char* name;
    const char* configuration;  // a target configuration file the loader accepts
};

// Each file loads, but the library could not write it back: values are written verbatim, so
// the reader would see other software in the new file than the target holds.
const UnwritableCase kUnwritable[] = {
    // The name holds " VERSION=": written before the real VERSION attribute, it is what the
    // reader takes as the version.
    {"name_holding_an_attribute", "<SOFTPKG NAME=\"a VERSION=\"1\"><IMPLEMENTATION/></SOFTPKG>"},
    // An unterminated TITLE runs to the end of the package, markup included; written back
    // inside a TITLE element it swallows every package written after it.
    {"title_holding_markup",
     "<SOFTPKG NAME=\"a\" VERSION=\"1\"><IMPLEMENTATION/><TITLE>t<IMPLEMENTATION>"},
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class UnwritableConfigurationTest : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableConfigurationTest, OutputIsRefusedUntilTheComponentGoes) {
    OutputFolder out;
    const std::string other = std::string("unwritable_") + GetParam().name;
    RtComponent* b[1] = {AddPackage(out, "<SOFTPKG NAME=\"" + other +
                                             "\" VERSION=\"1\"><TITLE>B</TITLE><IMPLEMENTATION>"
                                             "<CODEBASE FILENAME=\"b.bin\" TARGET=\"/b/b.bin\"/>"
                                             "</IMPLEMENTATION></SOFTPKG>")};

    const std::string path = out.Write("config.cdf", GetParam().configuration);
    RtConfiguration* configuration = nullptr;
    ASSERT_EQ(LoadConfiguration(path.c_str(), "", "", "", 0, &configuration), RTPLAN_OK);
    const std::vector<RtComponent*> loaded = Components(configuration);
    ASSERT_EQ(loaded.size(), 1u);

    // The install is planned, but its output would describe other software: refused, with
    // the planned actions kept for the next output and no file left behind.
    char script[1024] = {};
    EXPECT_EQ(Install(configuration, b, 1, script, sizeof(script) - 1, nullptr, 0),
              RTPLAN_FILE_IO_ERROR);
    EXPECT_EQ(Components(configuration).size(), 2u);
    EXPECT_FALSE(ConfigurationOf(configuration).PendingActions().empty());
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
        EXPECT_NE(entry.path().filename().string().rfind("rt", 0), 0u) << entry.path();
    }

    // Once the component that cannot be written is gone, the output works again.
    RtComponent* removal[1] = {loaded[0]};
    RtComponent* blockers[4];
    ASSERT_EQ(Uninstall(configuration, removal, 1, script, sizeof(script) - 1, blockers, 4),
              RTPLAN_OK);
    const std::string source = ConfigurationSource(ScriptLines(script));
    RtConfiguration* reloaded = nullptr;
    ASSERT_EQ(LoadConfiguration(source.c_str(), "", "", "", 0, &reloaded), RTPLAN_OK);
    ASSERT_EQ(Components(reloaded).size(), 1u);
    EXPECT_EQ(NameOf(Components(reloaded)[0]), other);
    EXPECT_EQ(DestroyConfiguration(reloaded), RTPLAN_OK);
    EXPECT_EQ(DestroyConfiguration(configuration), RTPLAN_OK);
}

INSTANTIATE_TEST_SUITE_P(Findings, UnwritableConfigurationTest, ::testing::ValuesIn(kUnwritable),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a dependency named twice -------------------------------------------------------------------

struct TwiceCase {
    const char* name;
    const char* dependencies;  // the DEPENDENCY elements of the Visible package "@a"
    bool replaceHidden;        // install "@h" 2.0 over "@h" 1.0 before the removal
};

const TwiceCase kTwice[] = {
    {"same_dependency_twice",
     "<DEPENDENCY><SOFTPKG NAME=\"@h\" VERSION=\"1\"/></DEPENDENCY>"
     "<DEPENDENCY><SOFTPKG NAME=\"@h\" VERSION=\"1\"/></DEPENDENCY>",
     false},
    {"loose_and_strict",
     "<DEPENDENCY><SOFTPKG NAME=\"@h\" VERSION=\"1\"/></DEPENDENCY>"
     "<DEPENDENCY TYPE=\"STRICT\"><SOFTPKG NAME=\"@h\" VERSION=\"1\"/></DEPENDENCY>",
     false},
    {"twice_then_replaced",
     "<DEPENDENCY><SOFTPKG NAME=\"@h\" VERSION=\"1\"/></DEPENDENCY>"
     "<DEPENDENCY><SOFTPKG NAME=\"@h\" VERSION=\"1\"/></DEPENDENCY>",
     true},
};

std::string Replace(std::string text, const std::string& prefix) {
    for (std::size_t at = text.find('@'); at != std::string::npos;
         at = text.find('@', at + prefix.size())) {
        text.replace(at, 1, prefix);
    }
    return text;
}

void PrintTo(const TwiceCase& c, std::ostream* os) { *os << c.name; }

class DependencyNamedTwiceTest : public ::testing::TestWithParam<TwiceCase> {};

// Both links of the package resolve to the Hidden component, which lists the package once
// per link; removing the package takes the Hidden component and its file along.
TEST_P(DependencyNamedTwiceTest, RemovalTakesTheHiddenDependencyAlong) {
    OutputFolder out;
    const std::string prefix = std::string("twice_") + GetParam().name + "_";
    RtComponent* a = AddPackage(
        out, Replace("<SOFTPKG NAME=\"@h\" VERSION=\"1\" TYPE=\"HIDDEN\"><IMPLEMENTATION>"
                     "<CODEBASE FILENAME=\"h.bin\" TARGET=\"/h/h1.bin\"/></IMPLEMENTATION>"
                     "</SOFTPKG><SOFTPKG NAME=\"@h\" VERSION=\"2\" TYPE=\"HIDDEN\" "
                     "COMPATIBILITY=\"1\"><IMPLEMENTATION><CODEBASE FILENAME=\"h2.bin\" "
                     "TARGET=\"/h/h2.bin\"/></IMPLEMENTATION></SOFTPKG>"
                     "<SOFTPKG NAME=\"@a\" VERSION=\"1\"><IMPLEMENTATION>" +
                         std::string(GetParam().dependencies) + "</IMPLEMENTATION></SOFTPKG>",
                     prefix));
    const auto& packages = catalogue::TheCatalogue().packages;
    RtComponent* h2 = interface::ToHandle(&packages[packages.size() - 2]);
    RtConfiguration* configuration = NewConfiguration("", "", "");
    char script[1024];
    RtComponent* request[1] = {a};
    ASSERT_EQ(Install(configuration, request, 1, script, sizeof(script) - 1, nullptr, 0),
              RTPLAN_OK);
    if (GetParam().replaceHidden) {
        request[0] = h2;
        ASSERT_EQ(Install(configuration, request, 1, script, sizeof(script) - 1, nullptr, 0),
                  RTPLAN_OK);
    }
    const auto& installed = ConfigurationOf(configuration).Installed();
    ASSERT_EQ(installed.size(), 2u);
    const bool hiddenFirst = installed[0]->visibility == model::Visibility::Hidden;
    const model::Component& hidden = *installed[hiddenFirst ? 0 : 1];
    model::Component& dependent = *installed[hiddenFirst ? 1 : 0];
    ASSERT_EQ(dependent.links.size(), 2u);
    for (const model::DependencyLink& link : dependent.links) EXPECT_EQ(link.satisfiedBy, &hidden);
    EXPECT_EQ(hidden.dependents.size(), 2u);

    RtComponent* removal[1] = {interface::ToHandle(&dependent)};
    RtComponent* blockers[4];
    ASSERT_EQ(Uninstall(configuration, removal, 1, script, sizeof(script) - 1, blockers, 4),
              RTPLAN_OK);
    EXPECT_TRUE(Components(configuration).empty());
    EXPECT_TRUE(FileTable(configuration).empty());
    EXPECT_EQ(DestroyConfiguration(configuration), RTPLAN_OK);
}

INSTANTIATE_TEST_SUITE_P(Findings, DependencyNamedTwiceTest, ::testing::ValuesIn(kTwice),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rtplan::invariants
