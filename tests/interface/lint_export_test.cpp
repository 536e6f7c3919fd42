// SPDX-License-Identifier: Apache-2.0
// rtplan_lint_file: the buffer rule, the argument checks, and a document that names each
// finding with its file, line, severity and kind.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"
#include "rtplan_ext.h"

namespace {

using rtplan::test_support::TempFolder;

// Lints small files through rtplan_lint_file and compares the JSON that comes back. Lint asks for
// the length, retries one byte short and then with the exact size, so each test that goes through
// it also checks the buffer rule. Trouble with the file itself comes back as a document with a
// code and findings, while a bad argument gives RTPLAN_INVALID_ARGUMENTS instead of a length.
nlohmann::json Lint(const std::string& path) {
    const int32_t length = rtplan_lint_file(path.c_str(), nullptr, 0);
    EXPECT_GT(length, 0);
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, 'x');
    // Too small by one: nothing is written, the length is still told.
    EXPECT_EQ(rtplan_lint_file(path.c_str(), buffer.data(), length), length);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(rtplan_lint_file(path.c_str(), buffer.data(), length + 1), length);
    EXPECT_EQ(buffer[static_cast<std::size_t>(length)], '\0');
    return nlohmann::json::parse(std::string(buffer.data()));
}

// Covers a null path, an empty path, a null buffer with a non-zero size, and a negative size. The
// test creates no x.cdf, so the last two must be rejected on their arguments and not reported as a
// missing file.
TEST(LintExport, RejectsBadArguments) {
    char out[8];
    EXPECT_EQ(rtplan_lint_file(nullptr, out, 8), RTPLAN_INVALID_ARGUMENTS);
    EXPECT_EQ(rtplan_lint_file("", out, 8), RTPLAN_INVALID_ARGUMENTS);
    EXPECT_EQ(rtplan_lint_file("x.cdf", nullptr, 8), RTPLAN_INVALID_ARGUMENTS);
    EXPECT_EQ(rtplan_lint_file("x.cdf", out, -1), RTPLAN_INVALID_ARGUMENTS);
}

TEST(LintExport, NamesEachFindingAndTheReadersCode) {
    TempFolder folder;
    struct Case {
        const char* label;
        std::string text;
        int code;
        std::vector<std::string> findings;  // "line severity kind"; line "-" for the file
    };
    // The code is the reader's status, not a verdict on the findings: the cut file has three
    // errors and code 0, one error for each element left open, at the line where it starts. The
    // binary text passes its length of 6 because it contains a NUL, where a plain C string would
    // end.
    const Case cases[] = {
        {"a clean file",
         "<?CDF VERSION=\"2.0\"?>\n<SOFTPKG NAME=\"a\" VERSION=\"1\"><IMPLEMENTATION/></SOFTPKG>",
         0,
         {}},
        {"a cut file",
         "<SOFTPKG NAME=\"a\" VERSION=\"1\">\n<IMPLEMENTATION>\n<CODEBASE FILENAME=\"f\"",
         0,
         {"1 error unterminatedElement", "2 error unterminatedElement",
          "3 error unterminatedElement"}},
        {"a format version that is not read",
         "<?CDF VERSION=\"4.1\"?>",
         -11,
         {"- error unsupportedVersion"}},
        {"binary garbage", std::string("\x01\xe9\x02\x00zz", 6), 0, {"- warning nothingRead"}},
    };
    for (const Case& c : cases) {
        const nlohmann::json document = Lint(folder.Write("file.cdf", c.text));
        EXPECT_EQ(document["document"], "lint") << c.label;
        EXPECT_EQ(document["code"], c.code) << c.label;
        std::vector<std::string> found;
        for (const auto& finding : document["findings"]) {
            EXPECT_EQ(finding["file"], document["file"]);
            found.push_back(
                (finding["line"].is_null() ? std::string("-") : finding["line"].dump()) + " " +
                finding["severity"].get<std::string>() + " " + finding["kind"].get<std::string>());
        }
        // Compares order and count as well as content, so an extra finding fails too.
        EXPECT_EQ(found, c.findings) << c.label;
    }
}

TEST(LintExport, AMissingFileIsOneIoError) {
    const nlohmann::json document = Lint("/nonexistent-folder/missing.cdf");
    EXPECT_EQ(document["code"], RTPLAN_FILE_IO_ERROR);
    // Fatal on a wrong count, since the checks below index the first finding.
    ASSERT_EQ(document["findings"].size(), 1u);
    EXPECT_EQ(document["findings"][0]["kind"], "io");
    EXPECT_NE(document["findings"][0]["message"].get<std::string>().find("does not exist"),
              std::string::npos);
}

}  // namespace
