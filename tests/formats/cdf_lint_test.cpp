// SPDX-License-Identifier: Apache-2.0
// The lint walk tells what the reader passes over, with the line each thing starts on, and
// says nothing about a file the reader takes whole.
#include "formats/cdf_lint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/markup_index.h"

namespace rtplan::formats {
namespace {

// Expected findings are compared as a whole list, so a missing, extra or reordered finding fails
// the case. An empty list demands that nothing at all is reported.
struct LintCase {
    const char* label;
    std::string text;
    std::vector<std::string> expected;  // "line severity kind", in order
};

// Tags stand on separate lines so that expected line numbers can be counted off: SOFTPKG is on 1
// and IMPLEMENTATION on 3. A version line put in front moves each of them down by one.
const std::string kPackage =
    "<SOFTPKG NAME=\"a\" VERSION=\"1.0\" TYPE=\"HIDDEN\">\n"
    "<TITLE>A</TITLE>\n"
    "<IMPLEMENTATION>\n"
    "<PROCESSOR VALUE=\"PPC4\"/>\n"
    "<CODEBASE FILENAME=\"a.so\" TARGET=\"/t/a.so\" VERSION=\"1.0\"/>\n"
    "<DEPENDENCY TYPE=\"STRICT\"><SOFTPKG NAME=\"b\" VERSION=\"2\"/></DEPENDENCY>\n"
    "</IMPLEMENTATION>\n"
    "</SOFTPKG>\n";

const LintCase kCases[] = {
    {"a clean file", "<?CDF VERSION=\"2.0\"?>\n" + kPackage, {}},
    {"cut short in the implementation",
     kPackage.substr(0, kPackage.find("<DEPENDENCY")),
     {"1 error unterminatedElement", "3 error unterminatedElement"}},
    {"a misspelt end tag merges the packages after it",
     "<SOFTPKG NAME=\"a\" VERSION=\"1\"><IMPLEMENTATION/></SOFTPGK>\n"
     "<SOFTPKG NAME=\"b\" VERSION=\"1\"><IMPLEMENTATION/></SOFTPKG>\n",
     {"1 error unterminatedElement", "2 warning nestingSkipped"}},
    {"versions that are not numbers",
     "<SOFTPKG NAME=\"a\" VERSION=\"abc\">\n<IMPLEMENTATION><CODEBASE FILENAME=\"f\" "
     "VERSION=\"1..2\"/></IMPLEMENTATION></SOFTPKG>",
     {"1 error badVersion", "2 error badVersion"}},
    {"unknown elements and attributes",
     "<SOFTPKG NAME=\"a\" VERSION=\"1\" COLOUR=\"red\">\n<IMPLEMENTATION>\n<WIDGET/>\n"
     "</IMPLEMENTATION></SOFTPKG>\n<GADGET/>",
     {"1 warning unknownAttribute", "3 warning unknownElement", "5 warning unknownElement"}},
    {"packages without NAME or VERSION, or of an unknown type",
     "<SOFTPKG VERSION=\"1\"><IMPLEMENTATION/></SOFTPKG>\n"
     "<SOFTPKG NAME=\"b\"><IMPLEMENTATION/></SOFTPKG>\n"
     "<SOFTPKG NAME=\"c\" VERSION=\"1\" TYPE=\"SHY\"><IMPLEMENTATION/></SOFTPKG>",
     {"1 error missingAttribute", "2 error missingAttribute", "3 error badValue"}},
    {"an INI file that is not there, and a file name with a TAB",
     "<SOFTPKG NAME=\"a\" VERSION=\"1\"><IMPLEMENTATION>\n"
     "<MERGEINI FILENAME=\"gone.ini\"/>\n<CODEBASE FILENAME=\"a\tb\"/>\n"
     "</IMPLEMENTATION></SOFTPKG>",
     {"2 error missingFile", "3 error unsafePath"}},
    {"an attribute without quotes is not seen",
     "<SOFTPKG NAME=a VERSION=\"1\"><IMPLEMENTATION/></SOFTPKG>",
     {"1 error unquotedAttribute", "1 error missingAttribute"}},
};

class CdfLintTest : public ::testing::TestWithParam<LintCase> {};

// The path names a folder that does not exist, so gone.ini cannot be found beside it. The clean
// package names a.so in a CODEBASE and still expects no finding, so the missingFile row covers
// MERGEINI only.
TEST_P(CdfLintTest, FindsWhatTheReaderPassesOver) {
    const LintCase& c = GetParam();
    MarkupIndex index;
    index.Build(c.text);
    ReadFindings findings;
    LintCdfText(c.text, index, "/nonexistent-folder/file.cdf", findings);
    std::vector<std::string> found;
    // Folds each finding into the form of the table, such as "1 error badVersion". The message has
    // only to be non-empty, so its wording can change without touching the cases.
    for (const ReadFinding& finding : findings) {
        EXPECT_FALSE(finding.message.empty());
        found.push_back(std::to_string(finding.line) + " " + SeverityWord(finding.severity) + " " +
                        finding.kind);
    }
    EXPECT_EQ(found, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CdfLintTest, ::testing::ValuesIn(kCases));

// Both floods repeat a piece 100000 times: "<A>" nests ever deeper, "<A/>" stays flat and gives
// one unknown element after another. The list must stay at 1001 entries or fewer, and its last
// entry must tell why it stops.
TEST(CdfLint, NestingBombsAndFloodsGiveBoundedLists) {
    struct Flood {
        std::string piece;
        const char* lastKind;
    };
    for (const Flood& flood : {Flood{"<A>", "deepNesting"}, Flood{"<A/>", "moreFindings"}}) {
        std::string text;
        for (int i = 0; i < 100000; ++i) text += flood.piece;
        MarkupIndex index;
        index.Build(text);
        ReadFindings findings;
        LintCdfText(text, index, "file.cdf", findings);
        EXPECT_LE(findings.size(), 1001u);
        // This has to be an ASSERT, since calling back() on an empty list is undefined.
        ASSERT_FALSE(findings.empty());
        EXPECT_EQ(findings.back().kind, flood.lastKind) << flood.piece;
    }
}

}  // namespace
}  // namespace rtplan::formats
