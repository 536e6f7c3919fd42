// SPDX-License-Identifier: Apache-2.0
// The CDF reader gives exactly what the straightforward reference reader gives (result code,
// packages, stacks, sections, every field, in order) on the fuzz corpora and the examples,
// every prefix of a rich file, seeded generated and mutated files, and adversarial inputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"
#include "formats/cdf_reader.h"
#include "oracle/oracle_cdf_reader.h"
#include "oracle/read_result_text.h"

namespace rtplan {
namespace {

using test_support::ReadBytes;
using test_support::TempFolder;

// Feeds the same bytes to the library's reader and to the reference reader and demands equal
// result texts. Each test only makes inputs and hands them to ExpectSameRead, which runs up to
// five reads through Read: a plain pair, one with findings, and a pair that ignores stack images.
// They all use a single file in the fixture's folder, rewritten before every read. A mismatch is a
// fatal failure that leaves only the helper, so long loops ask HasFatalFailure to stop themselves.
class ReaderEquivalence : public ::testing::Test {
protected:
    // The reader's and the reference's results for the same bytes; with withFindings the
    // reader reads the same again with a findings sink given.
    void ExpectSameRead(const std::string& bytes, const std::string& label,
                        bool withFindings = true) {
        const std::string path = folder_.path() + "/input.cdf";
        const std::string fast = Read(path, bytes, [](const std::string& p, auto& content) {
            return formats::ReadCdfFile(p, content);
        });
        const std::string reference = Read(path, bytes, [](const std::string& p, auto& content) {
            return oracle::ReadCdfFile(p, content);
        });
        // The failure message shows at most the first 2000 bytes of the input, as some inputs are
        // a megabyte long.
        ASSERT_EQ(fast, reference)
            << label << "\ninput (" << bytes.size() << " bytes): " << bytes.substr(0, 2000);
        if (!withFindings) return;
        const std::string linted = Read(path, bytes, [](const std::string& p, auto& content) {
            formats::ReadFindings findings;
            return formats::ReadCdfFile(p, content, &findings);
        });
        // Compared with the same reference text as the plain read: asking for findings must not
        // change the result code or the content.
        ASSERT_EQ(linted, reference) << label << " (with findings)";
        // As a target's configuration is read: stack images are not looked for.
        const std::string asWritten = Read(path, bytes, [](const std::string& p, auto& content) {
            return formats::ReadCdfFile(p, content, nullptr, formats::StackImages::Ignored);
        });
        const std::string referenceAsWritten =
            Read(path, bytes, [](const std::string& p, auto& content) {
                return oracle::ReadCdfFile(p, content, formats::StackImages::Ignored);
            });
        ASSERT_EQ(asWritten, referenceAsWritten) << label << " (stack images not looked for)";
    }

    template <typename Reader>
    std::string Read(const std::string& path, const std::string& bytes, Reader reader) {
        // The file is written again and the content starts fresh for each read, so nothing left by
        // one reader can reach the next one's result.
        folder_.Write("input.cdf", bytes);
        formats::CdfContent content;
        const model::ResultCode result = reader(path, content);
        return oracle::ReadResultText(result, content);
    }

    TempFolder folder_;
};

// Collects regular files with the exact extension ".cdf", at any depth below the two source
// folders. The order is whatever the directory walk gives, so nothing may depend on it. A missing
// root makes the iterator throw, which fails the test.
std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    for (const char* root : {"fuzz", "examples"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 std::string(RTPLAN_SOURCE_DIR) + "/" + root)) {
            if (entry.is_regular_file() && entry.path().extension() == ".cdf") {
                files.push_back(entry.path().string());
            }
        }
    }
    return files;
}

TEST_F(ReaderEquivalence, CorpusFilesAndExamples) {
    const std::vector<std::string> files = CorpusFiles();
    // Guards against a vacuous pass: with few or no files found, the loop below would prove little
    // or nothing.
    ASSERT_GE(files.size(), 10u);
    // There is no early stop here, so each differing file is reported under its own name.
    for (const std::string& file : files) ExpectSameRead(ReadBytes(file), file);
}

// Every cut of a file that uses every element and attribute the reader knows: unterminated
// elements, tags without ">", attributes cut in their value.
TEST_F(ReaderEquivalence, EveryPrefixOfARichFile) {
    const std::string rich =
        ReadBytes(std::string(RTPLAN_SOURCE_DIR) + "/fuzz/fixed_catalogue.cdf");
    // Makes sure there are over a thousand cuts to try, and that a nearly empty file cannot pass
    // for the rich one.
    ASSERT_GT(rich.size(), 1000u);
    // Both ends are included: size 0 is the empty file and the last round is the whole file.
    for (std::size_t size = 0; size <= rich.size(); ++size) {
        // (The findings sink is checked on every seventh cut, to keep the time down.)
        ExpectSameRead(rich.substr(0, size), "prefix of " + std::to_string(size) + " bytes",
                       size % 7 == 0);
        // The fatal assertion inside ExpectSameRead returns from that function alone. Without this
        // check the loop would go on and report every later prefix too.
        if (HasFatalFailure()) return;
    }
}

// Pieces from which the generated files are made: whole elements of every kind, their
// parts, the lenient corners (comments, CDATA, long tag words, odd separators), line ends.
const char* const kPieces[] = {
    "<?CDF VERSION=\"2.0\"?>",
    "<?CDF VERSION=\"4.0\"?>",
    "<?CDF VERSION=\"abc\"?>",
    "<SOFTPKG NAME=\"a\" VERSION=\"1.0\">",
    "<SOFTPKG NAME=\"{ab-cd}\" VERSION=\"2.1\" TYPE=\"HIDDEN\" HIDEVERSION=\"YES\">",
    "<SOFTPKG NAME=\"b\" VERSION=\"1\" TYPE=\"SYSTEM\" COMPATIBILITY=\"0.5\" "
    "OLDESTCOMPATIBLEVERSION=\"0.1\">",
    "<SOFTPKG NAME=\"c\" VERSION=\"1\" TYPE=\"ODD\">",
    "<SOFTPKG NAME=\"d\" VERSION=\"1\" RTS=\"gone.rts\">",
    "<SOFTPKG\tNAME = \"e\"\aVERSION=\"3\"/>",
    "</SOFTPKG>",
    "<IMPLEMENTATION>",
    "</IMPLEMENTATION>",
    "<IMPLEMENTATION/>",
    "<CODEBASE FILENAME=\"f.so\" TARGET=\"/t/f.so\" VERSION=\"1.2\" TYPE=\"OPTIONAL\"/>",
    "<CODEBASE FILENAME=\"g\\h.so\" VERSION=\"1\" TYPE=\"SYSTEM\"/>",
    "<CODEBASE FILENAME=\"bad\tname\"/>",
    "<DEPENDENCY TYPE=\"EXACT\"><SOFTPKG NAME=\"a\" VERSION=\"1.0\"><TITLE>T\nU</TITLE>"
    "</SOFTPKG></DEPENDENCY>",
    "<DEPENDENCY TYPE=\"STRICT\">",
    "<DEPENDENCY>",
    "</DEPENDENCY>",
    "<OS VALUE=\"Nimbus\"><OSVERSION VALUE=\"12.1\"/></OS>",
    "<OS VALUE=\"x\">",
    "<PROCESSOR VALUE=\"ppc4\"/>",
    "<PROCESSOR VALUE=\"\"/>",
    "<DEVICECLASS VALUE=\"panel\"/>",
    "<FEATURE SELECT=\"NO\" NAME=\"f\" VERSION=\"1\" TITLE=\"t\"/>",
    "<FEATURE SELECT=\"YESDEPS\"><SOFTPKG NAME=\"g\" VERSION=\"2\"><TITLE>x</TITLE></SOFTPKG>"
    "</FEATURE>",
    "<MERGEINI TARGET=\"/x.ini\">[S]\nk=v;w\n</MERGEINI>",
    "<MERGEINI FILENAME=\"m.ini\"/>",
    "<MERGEINI><![CDATA[[T]\nq=1\n]]></MERGEINI>",
    "<TITLE>",
    "</TITLE>",
    "<TITLE>A title</TITLE>",
    "<ABSTRACT>Some\r\ntext</ABSTRACT>",
    "<STACK NAME=\"{s1}\" TYPE=\"PREDEFINED\" GROUP=\"{g}\">",
    "<STACK NAME=\"s2\" TYPE=\"BAD\">",
    "</STACK>",
    "<STACKITEM NAME=\"a\" VERSION=\"1.0\" TYPE=\"ADDON\" OLDESTCOMPATIBLEVERSION=\"0.9\" "
    "TITLE=\"i\"></STACKITEM>",
    "<STACKITEM NAME=\"b\" VERSION=\"1\" TYPE=\"ADDONDEP\">x</STACKITEM>",
    "<SECTION NAME=\"sec\" VERSION=\"1\" TITLE=\"S\">",
    "</SECTION>",
    "<!-- a comment <SOFTPKG NAME=\"z\" VERSION=\"1\"> -->",
    "<!--",
    "-->",
    "<![CDATA[",
    "]]>",
    "<ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN>",
    "</ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN>",
    "<A>",
    "</A>",
    "< SOFTPKG NAME=\"sp\" VERSION=\"1\">",
    "</>SOFTPKG>",
    "<",
    ">",
    "/",
    "/>",
    "\"",
    "=",
    " NAME=\"n\"",
    " VERSION=\"9\"",
    "\r\n",
    "\n",
    "\r",
    " ",
    "\t",
    "\a",
    "text",
};

// Joins 1 to 60 pieces drawn at random, with no care for nesting, and adds a NUL byte after about
// one piece in sixteen. Remainders of raw mt19937 output are used instead of library
// distributions, whose results differ between implementations, so a seed gives the same files
// everywhere.
std::string Generated(std::mt19937& random) {
    const std::size_t pieces = sizeof(kPieces) / sizeof(kPieces[0]);
    std::string text;
    const std::size_t count = 1 + random() % 60;
    for (std::size_t i = 0; i < count; ++i) {
        text += kPieces[random() % pieces];
        if (random() % 16 == 0) text += '\0';
    }
    return text;
}

// A well-formed file of a few packages, stacks and sections, then cut, spliced or with a
// piece dropped in somewhere.
std::string Mutated(std::mt19937& random, const std::string& rich) {
    std::string text = rich;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
        // The range includes the position just past the end. There an insertion appends and an
        // erasure removes nothing, and both are valid calls even when earlier edits have emptied
        // the text.
        const std::size_t at = random() % (text.size() + 1);
        switch (random() % 4) {
            case 0:
                // Removes up to 63 characters; erase stops at the end of the text by itself.
                text.erase(at, random() % 64);
                break;
            case 1:
                text.insert(at, kPieces[random() % (sizeof(kPieces) / sizeof(kPieces[0]))]);
                break;
            case 2:
                // Copies up to 199 characters from anywhere in the text to the chosen place.
                // substr makes a separate string first, so the insertion does not read from the
                // text it is changing.
                text.insert(at, text.substr(random() % (text.size() + 1), random() % 200));
                break;
            default:
                // The literal holds eleven characters and its closing NUL, so a remainder of 11
                // writes a NUL byte. A position at the very end has no character to replace, and
                // this edit then does nothing.
                if (at < text.size()) text[at] = "<>/\"= \nA?!-"[random() % 12];
                break;
        }
    }
    return text;
}

TEST_F(ReaderEquivalence, SeededGeneratedFiles) {
    // The fixed seed makes every run try the same files. One generator serves all rounds, so file
    // 5 can only be made again by generating files 0 to 4 first.
    std::mt19937 random(20261231);
    for (int i = 0; i < 3000; ++i) {
        ExpectSameRead(Generated(random), "generated file " + std::to_string(i));
        if (HasFatalFailure()) return;
    }
}

TEST_F(ReaderEquivalence, SeededMutationsOfARichFile) {
    const std::string rich =
        ReadBytes(std::string(RTPLAN_SOURCE_DIR) + "/fuzz/fixed_catalogue.cdf");
    std::mt19937 random(17);
    for (int i = 0; i < 1500; ++i) {
        ExpectSameRead(Mutated(random, rich), "mutation " + std::to_string(i));
        if (HasFatalFailure()) return;
    }
}

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string text;
    // Reserving the full length up front avoids repeated growth for the larger texts, such as
    // 300,000 copies of "<A>".
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST_F(ReaderEquivalence, AdversarialInputs) {
    const std::string package =
        "<SOFTPKG NAME=\"p\" VERSION=\"1\"><IMPLEMENTATION>"
        "<CODEBASE FILENAME=\"f\"/></IMPLEMENTATION></SOFTPKG>";
    // 1,048,576 bytes, the largest file the reference's ReadTextFile accepts; the cases below sit
    // at, just under and just over it.
    const std::size_t mebibyte = 1 << 20;
    const std::string head = "<SOFTPKG NAME=\"wide\" VERSION=\"1.0\"><TITLE>";
    const std::string tail = "</TITLE><IMPLEMENTATION/></SOFTPKG>";
    struct Case {
        const char* label;
        std::string bytes;
    };
    // Sizes matter here. The padding makes head, filler and tail add up to exactly 1 MiB in one
    // case and one byte more in the next, so both sides of the limit are tried. The attribute case
    // has 29 bytes before its blanks and one after them: 29 + 1,048,576 - 40 + 1 is ten bytes
    // below the limit, so its size does not get it refused. The nested implementations have 20,000
    // start tags but 19,999 end tags, which leaves one open.
    const Case cases[] = {
        {"unterminated nesting bomb", Repeat("<A>", 300000) + package},
        {"terminated nesting bomb", Repeat("<A>", 50000) + package + Repeat("</A>", 50000)},
        {"nested packages", Repeat("<SOFTPKG NAME=\"n\" VERSION=\"1\">", 20000) + package},
        {"nested implementations",
         "<SOFTPKG NAME=\"n\" VERSION=\"1\">" + Repeat("<IMPLEMENTATION>", 20000) +
             "<CODEBASE FILENAME=\"f\"/>" + Repeat("</IMPLEMENTATION>", 19999) + "</SOFTPKG>"},
        {"end tags of other names", package + Repeat("</B>", 100000) + package},
        {"a line of 1 MiB", head + std::string(mebibyte - head.size() - tail.size(), 't') + tail},
        {"a file one byte over 1 MiB",
         head + std::string(mebibyte + 1 - head.size() - tail.size(), 't') + tail},
        {"1 MiB of <", std::string(mebibyte, '<')},
        {"1 MiB of <A", Repeat("<A", mebibyte / 2)},
        {"an attribute text of 1 MiB",
         "<SOFTPKG NAME=\"x\" VERSION=\"1\"" + std::string(mebibyte - 40, ' ') + ">"},
        {"comments without end", Repeat("<!--", 1000) + package},
        {"CR LF everywhere", Repeat("\r\n" + package + "\r\r\n", 1000)},
    };
    for (const Case& c : cases) {
        ExpectSameRead(c.bytes, c.label);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace rtplan
