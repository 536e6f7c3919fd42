// SPDX-License-Identifier: Apache-2.0
// Tests of the reading of the dependencies CDF files declare, with their kinds, for the
// rtplan tool's `show`.
#include <gtest/gtest.h>

#ifdef RTPLAN_HAVE_TOOL_FILES

#include <string>
#include <vector>

#include "declared_dependencies.h"

namespace rtplan::tool {
namespace {

// A package A 1.0 with the given body inside its IMPLEMENTATION.
std::string Package(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<SOFTPKG NAME=\"A\" VERSION=\"1.0\"><IMPLEMENTATION>" + body +
           "</IMPLEMENTATION></SOFTPKG>\n";
}

std::string Listed(const std::vector<DeclaredDependency>& found) {
    std::string text;
    for (const DeclaredDependency& d : found) {
        text += d.package + " " + d.packageVersion + " -> " + d.name + " " + d.version + " " +
                DependencyKindWord(d.kind) + "\n";
    }
    return text;
}

TEST(DeclaredDependenciesTest, KindsComeFromTheTypeAttribute) {
    struct Case {
        std::string cdf;
        std::string expected;
    };
    const Case cases[] = {
        {Package("<DEPENDENCY><SOFTPKG NAME=\"B\" VERSION=\"2.0\"/></DEPENDENCY>"),
         "A 1.0 -> B 2.0 loose\n"},
        {Package("<DEPENDENCY TYPE=\"STRICT\"><SOFTPKG NAME=\"B\" VERSION=\"2\"><TITLE>Bee</TITLE>"
                 "</SOFTPKG></DEPENDENCY>"),
         "A 1.0 -> B 2 strict\n"},
        {Package("<DEPENDENCY TYPE='EXACT'>\n  <SOFTPKG NAME='B' VERSION='1.4'/>\n</DEPENDENCY>"),
         "A 1.0 -> B 1.4 exact\n"},
        // The TYPE value is compared exactly: anything else is a loose dependency.
        {Package("<DEPENDENCY TYPE=\"exact\"><SOFTPKG NAME=\"B\" VERSION=\"1\"/></DEPENDENCY>"),
         "A 1.0 -> B 1 loose\n"},
        // GUID names as the catalogue keeps them, upper-cased.
        {"<SOFTPKG NAME=\"{ab-cd}\" VERSION=\"3\"><DEPENDENCY><SOFTPKG NAME=\"{ef}\" "
         "VERSION=\"1\"/></DEPENDENCY></SOFTPKG>",
         "{AB-CD} 3 -> {EF} 1 loose\n"},
        // Comments and CDATA sections hold no markup.
        {Package("<!-- <DEPENDENCY><SOFTPKG NAME=\"X\" VERSION=\"1\"/></DEPENDENCY> -->"
                 "<![CDATA[<DEPENDENCY>]]><DEPENDENCY><SOFTPKG NAME=\"B\" "
                 "VERSION=\"1\"/></DEPENDENCY>"),
         "A 1.0 -> B 1 loose\n"},
        // Several packages in one file, each with its own dependencies.
        {Package("<DEPENDENCY TYPE=\"STRICT\"><SOFTPKG NAME=\"B\" VERSION=\"1\"/></DEPENDENCY>") +
             "<SOFTPKG NAME=\"C\" VERSION=\"2\"><DEPENDENCY><SOFTPKG NAME=\"A\" "
             "VERSION=\"1.0\"/></DEPENDENCY></SOFTPKG>",
         "A 1.0 -> B 1 strict\nC 2 -> A 1.0 loose\n"},
        // Markup that does not parse ends the reading with what was found before it.
        {Package("<DEPENDENCY><SOFTPKG NAME=\"B\" VERSION=\"1\"/></DEPENDENCY>") +
             "<SOFTPKG NAME=\"C",
         "A 1.0 -> B 1 loose\n"},
        {Package(""), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Listed(ReadDeclaredDependencies(c.cdf)), c.expected) << c.cdf;
    }
}

}  // namespace
}  // namespace rtplan::tool

#else

TEST(DeclaredDependenciesTest, NeedsTheTool) {
    GTEST_SKIP() << "the rtplan tool is not part of this build";
}

#endif
