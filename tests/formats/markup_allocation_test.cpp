// SPDX-License-Identifier: Apache-2.0
// Tests that loading a file for reading takes one allocation however large the file and
// whatever line ends it holds: the buffer is sized once from the file's size, the bytes
// are read into it and joined in place, and it is handed over without a copy.
#include <gtest/gtest.h>

#include <string>

#include "../support/failing_allocations.h"
#include "../support/file_fixtures.h"
#include "formats/markup.h"

namespace rtplan::formats {
namespace {

using test_support::gAllocations;

TEST(MarkupAllocationTest, ALoadedFileTakesOneAllocation) {
    test_support::TempFolder folder;
    std::string line = "<SOFTPKG NAME=\"a\" VERSION=\"1\"/>";
    const std::string lf = [&] {
        std::string text;
        while (text.size() < 200000) text += line + "\n";
        return text;
    }();
    const std::string crlf = [&] {
        std::string text;
        for (char c : lf) {
            if (c == '\n') text += '\r';
            text += c;
        }
        return text + std::string("\0\r", 2);
    }();
    const struct {
        const char* label;
        std::string bytes;
        std::size_t size;
    } cases[] = {
        {"LF", lf, lf.size()},
        {"CR LF and NUL", crlf, lf.size() + 2},
        {"small", std::string(40, 'x'), 40},
    };
    for (const auto& c : cases) {
        const std::string path = folder.Write("f.cdf", c.bytes);
        gAllocations.count = 0;
        gAllocations.failAt = 1000000;  // counts without failing
        std::optional<std::string> text = ReadTextFile(path);
        gAllocations.failAt = 0;
        ASSERT_TRUE(text) << c.label;
        EXPECT_EQ(text->size(), c.size) << c.label;
        EXPECT_EQ(gAllocations.count, 1u) << c.label;
    }
}

}  // namespace
}  // namespace rtplan::formats
