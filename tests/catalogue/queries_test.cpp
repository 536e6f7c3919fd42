// SPDX-License-Identifier: Apache-2.0
// Tests of the catalogue queries: the ten-line description, the dependency
// listing, features and sections as text, and the handle listings with their
// overflow rule.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/feature_queries.h"
#include "catalogue/package_queries.h"
#include "interface/buffer_conventions.h"
#include "interface/operations.h"
#include "model/dependency.h"
#include "model/package.h"
#include "model/section.h"
#include "target/configuration.h"

namespace rtplan::catalogue {
namespace {

using model::Identity;
using model::Version;

// Compares the text forms of packages, dependencies, features and sections, and then the exported
// calls that put such texts into caller buffers or list handles in arrays. Model objects are built
// by hand with MakePackage, Id and MakeFeature; Buffer surrounds the written text with guard
// bytes, and Padded works out what it should hold. The CatalogueListings tests use the
// process-wide catalogue, which keeps its entries from one test to the next, so they count from
// what is already there or search for a value of their own.
model::Package MakePackage(const std::string& name, const std::string& version,
                           const std::string& title = "") {
    model::Package p(name, version, model::Visibility::Visible, "", 0);
    p.identity.title = title;
    p.compatibility = Version(version);
    return p;
}

Identity Id(const std::string& name, const std::string& version, const std::string& title = "") {
    return Identity{name, Version(version), title};
}

// The title is there to be left out: the expected feature lines hold only name, version and
// selection, so a title in the output would fail the comparison.
model::Feature MakeFeature(const std::string& name, const std::string& version,
                           model::FeatureSelect select) {
    return model::Feature{Id(name, version, "ignored title"), select};
}

// A caller buffer of size + 1 bytes plus a guard, every byte '#'.
struct Buffer {
    // For n = 10 there are 14 bytes: ten for the text, one at index 10 for the terminating zero,
    // and three that nothing may touch.
    explicit Buffer(int32_t n) : size(n), bytes(static_cast<std::size_t>(n) + 4, '#') {}
    char* data() { return bytes.data(); }
    // Reads up to the first zero, so it may be called only after an export has written its
    // terminator; a fresh buffer holds none.
    std::string Text() const { return std::string(bytes.data(), std::strlen(bytes.data())); }
    int32_t size;
    std::vector<char> bytes;
};

// The expected content of a text buffer: at most size - 1 bytes of the text, then blanks up to
// size. "abc" in 3 bytes becomes "ab" and one blank. size must be at least 1.
std::string Padded(const std::string& text, int32_t size) {
    std::string full = text.substr(0, static_cast<std::size_t>(size - 1));
    full.resize(static_cast<std::size_t>(size), ' ');
    return full;
}

// ---- GetComponentInfo ---------------------------------------------------------------------

TEST(ComponentInfoTest, TenLines) {
    model::Package example = MakePackage("N", "1.0", "T");
    example.processors = "NIMBUS";
    example.osEntries.push_back(Id("Nimbus", "13.1"));
    example.visibility = model::Visibility::Hidden;

    model::Package full = MakePackage("Full", "3.2.1", "Full title");
    full.processors = "PPC4,ARM";
    // The second entry has no version, but the blank between name and version is still written, so
    // the line ends in "B ".
    full.osEntries = {Id("A", "1"), Id("B", "")};
    full.visibility = model::Visibility::System;
    full.abstract = "Abs text";
    full.deviceClasses = {"X", "Y"};
    full.hideVersion = 1;
    // Differs from the compatibility that MakePackage sets to 3.2.1, so the last line shows which
    // of the two fields is listed.
    full.oldestCompatibleVersion = Version("2.0");

    model::Package odd = MakePackage("O", "");
    // Neither this value nor the hideVersion of 2 below has a word of its own; both lines stay
    // empty, and the text keeps its ten lines.
    odd.visibility = static_cast<model::Visibility>(7);
    odd.hideVersion = 2;

    struct Case {
        const model::ComponentBase* item;
        std::string text;
    };
    const Case cases[] = {
        {&example, "N\nT\n1.0\nNIMBUS\nNimbus 13.1\nhidden\n\n\nversion_visible\n\n"},
        {&full,
         "Full\nFull title\n3.2.1\nPPC4,ARM\nA 1,B \nsystem\nAbs text\nX,Y\nversion_hidden\n2.0\n"},
        {&odd, "O\n\n\n\n\n\n\n\n\n\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ComponentInfoText(*c.item), c.text);

    // Padded text: a text of exactly size bytes does not fit and loses its last byte.
    const std::string text = cases[0].text;
    const int32_t length = static_cast<int32_t>(text.size());
    // The text is 53 bytes long. Size 54 holds it; size 53 gives -10 and a blank in place of the
    // last line feed; size 1 leaves a single blank.
    for (int32_t size : {length + 1, length, 1, 200}) {
        Buffer b(size);
        int32_t r = interface::GetComponentInfoExport(&example, b.data(), size);
        EXPECT_EQ(r, size > length ? 0 : -10) << size;
        EXPECT_EQ(std::string(b.data(), static_cast<std::size_t>(size)), Padded(text, size))
            << size;
        // The terminator goes to index size, one past the size passed in, so a caller has to
        // provide size + 1 bytes.
        EXPECT_EQ(b.bytes[static_cast<std::size_t>(size)], '\0') << size;
        EXPECT_EQ(b.bytes[static_cast<std::size_t>(size) + 1], '#') << size;
    }
}

// ---- ListDependencies ---------------------------------------------------------------------

TEST(DependencyListingTest, PairLinesOrderedByDependency) {
    model::Package p = MakePackage("P", "1", "PT");
    auto add = [&p](std::unique_ptr<model::BaseDependency> d) {
        p.dependencies.push_back(std::move(d));
    };
    // The dependencies are added out of order, to show that the listing sorts them.
    add(std::make_unique<model::LooseDependency>(Id("b", "2.0")));
    add(std::make_unique<model::StrictDependency>(Id("A", "1", "At")));
    // Versions 1 and 1.0.0 are equal, so this is the same dependency as the one before, although
    // of another kind. It gets no line of its own, and the title At of the first one stays.
    add(std::make_unique<model::ExactVersionDependency>(Id("A", "1.0.0", "again")));
    add(std::make_unique<model::LooseDependency>(Id("", "")));
    // Each line has name, version and title of the dependency, then the same of the package. The
    // empty dependency sorts first and leaves three tabs. These are three lines, but the expected
    // result is 4, the number of dependencies.
    const std::string lines = "\t\t\tP\t1\tPT\nA\t1\tAt\tP\t1\tPT\nb\t2.0\t\tP\t1\tPT\n";

    struct Case {
        int32_t size;
        int32_t result;
        std::string text;  // before the padding
    };
    // The lines take 10, 14 and 14 bytes with their line feeds, 38 in all. At 37, two lines use 24
    // and the 13 left are not more than the third line's 13, so it is dropped whole. At 9 even the
    // first line, 9 bytes long, finds no room.
    const Case cases[] = {
        {200, 4, lines},
        {static_cast<int32_t>(lines.size()) + 1, 4, lines},
        // A line fits when more bytes than its length are left; the line feed
        // after it then takes one of them.
        {static_cast<int32_t>(lines.size()), 4, lines},
        {static_cast<int32_t>(lines.size()) - 1, -10, "\t\t\tP\t1\tPT\nA\t1\tAt\tP\t1\tPT\n"},
        {9, -10, ""},
    };
    for (const Case& c : cases) {
        Buffer b(c.size);
        EXPECT_EQ(interface::ListDependenciesExport(&p, b.data(), c.size), c.result) << c.size;
        std::string got(b.data(), static_cast<std::size_t>(c.size));
        // Unlike the other texts, this listing may fill all size bytes. Padded keeps one byte less
        // than it is told, so it is called with size + 1 and the extra blank is cut off again.
        EXPECT_EQ(got, Padded(c.text, c.size + 1).substr(0, static_cast<std::size_t>(c.size)))
            << c.size;
        EXPECT_EQ(b.bytes[static_cast<std::size_t>(c.size)], '\0') << c.size;
    }

    model::Package none = MakePackage("Q", "1");
    Buffer b(10);
    // No dependencies is not an error: the result is 0 and the buffer is all blanks.
    EXPECT_EQ(interface::ListDependenciesExport(&none, b.data(), 10), 0);
    EXPECT_EQ(b.Text(), std::string(10, ' '));
}

// ---- features and sections ----------------------------------------------------------------

TEST(FeatureQueriesTest, FeatureAndSectionTexts) {
    model::Package p = MakePackage("P", "1");
    p.features = {MakeFeature("F1", "1.0", model::FeatureSelect::Yes),
                  MakeFeature("F2", "", model::FeatureSelect::No),
                  MakeFeature("F3", "3", model::FeatureSelect::Target),
                  MakeFeature("F4", "4", model::FeatureSelect::YesDeps),
                  MakeFeature("F5", "5", static_cast<model::FeatureSelect>(9))};
    // F2 has no version, which leaves two tabs side by side, and the selection value 9 of F5,
    // which has no name, is written as YES.
    const std::string featureText =
        "F1\t1.0\tYES\nF2\t\tNO\nF3\t3\tTARGET\nF4\t4\tYESDEPS\nF5\t5\tYES\n";
    EXPECT_EQ(FeatureText(p.features), featureText);
    EXPECT_EQ(FeatureText({}), "");

    Buffer fits(200);
    EXPECT_EQ(interface::GetFeaturesExport(&p, fits.data(), 200), 5);
    EXPECT_EQ(fits.Text(), Padded(featureText, 200));
    // A buffer as long as the text is one byte too small: the final line feed gives way to a
    // blank, and the result is -10 instead of the count of five.
    const int32_t exact = static_cast<int32_t>(featureText.size());
    Buffer tight(exact);
    EXPECT_EQ(interface::GetFeaturesExport(&p, tight.data(), exact), -10);
    EXPECT_EQ(tight.Text(), Padded(featureText, exact));
    model::Package bare = MakePackage("B", "1");
    Buffer empty(6);
    EXPECT_EQ(interface::GetFeaturesExport(&bare, empty.data(), 6), 0);
    EXPECT_EQ(empty.Text(), "      ");

    model::Section s;
    s.identity = Id("S1", "1.0", "T");
    s.abstract = "A";
    s.features = {MakeFeature("F", "2.0", model::FeatureSelect::No)};
    // The head line holds name, version, title and abstract, and the feature lines follow. The
    // export returns the number of features, here 1, and not the number of lines.
    const std::string sectionText = "S1\t1.0\tT\tA\nF\t2.0\tNO\n";
    EXPECT_EQ(SectionInfoText(s), sectionText);
    Buffer sb(100);
    EXPECT_EQ(interface::GetSectionInfoExport(&s, sb.data(), 100), 1);
    EXPECT_EQ(sb.Text(), Padded(sectionText, 100));
    const int32_t sectionExact = static_cast<int32_t>(sectionText.size());
    Buffer st(sectionExact);
    EXPECT_EQ(interface::GetSectionInfoExport(&s, st.data(), sectionExact), -10);

    model::Section plain;
    plain.identity = Id("S2", "");
    // Without title, abstract or features only the head line is left, and its three tabs are kept.
    EXPECT_EQ(SectionInfoText(plain), "S2\t\t\t\n");
}

// ---- listings into handle arrays (the process-wide catalogue) ----------------------------

class CatalogueListings : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array. The
        // returned pointer refers to that array, and the name is copied before SetUp returns.
        char pattern[] = "/tmp/rtplan-q-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        folder = made;
    }
    void TearDown() override {
        // With an error code remove_all does not throw for file system errors, so a failed cleanup
        // does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    int32_t Add(const std::string& body) {
        // The counter gives each call its own file. The temporary stream is closed at the end of
        // its statement, so the text is written out before the file is loaded.
        std::string path = folder + "/f" + std::to_string(++files) + ".cdf";
        std::ofstream(path) << "<?xml version=\"1.0\"?>\n<?CDF VERSION=\"1.4\"?>\n<INSTALLATION>"
                            << body << "</INSTALLATION>\n";
        return interface::AddPackagesExport(path.c_str());
    }
    std::string folder;
    int files = 0;
};

TEST_F(CatalogueListings, PackagesOverflowOnlyWithOneMatchMore) {
    EXPECT_EQ(interface::AddPackagesExport(nullptr), 0);
    EXPECT_EQ(interface::FindPackagesExport(nullptr), 0);
    // The packages added next start at this index, whatever earlier tests have left in the
    // catalogue.
    const std::size_t before = TheCatalogue().PackageCount();
    // The processor is unique to this test, so the matches are exactly these.
    ASSERT_EQ(Add("<SOFTPKG NAME=\"L1\" VERSION=\"1\"><IMPLEMENTATION><PROCESSOR "
                  "VALUE=\"zq9\"/></IMPLEMENTATION>"
                  "</SOFTPKG><SOFTPKG NAME=\"L2\" VERSION=\"1\" TYPE=\"HIDDEN\"><IMPLEMENTATION>"
                  "<PROCESSOR VALUE=\"zq9\"/></IMPLEMENTATION></SOFTPKG>"
                  "<SOFTPKG NAME=\"Other\" VERSION=\"1\"><IMPLEMENTATION><PROCESSOR VALUE=\"zz\"/>"
                  "</IMPLEMENTATION></SOFTPKG>"),
              3);
    const model::Package* l1 = &TheCatalogue().packages[before];
    const model::Package* l2 = &TheCatalogue().packages[before + 1];

    // The array has one slot more than the capacity passed in, so a handle written beyond that
    // capacity would show up in the third.
    RtComponent* results[3] = {nullptr, nullptr, nullptr};
    // Two matches in two slots are not an overflow; a full array is still a complete answer. The
    // search is in upper case and finds the lower-case processor.
    EXPECT_EQ(interface::ListPackagesWGroupExport("ZQ9", "", "", results, 2), 2);
    EXPECT_EQ(results[0], interface::ToHandle(l1));
    EXPECT_EQ(results[1], interface::ToHandle(l2));

    ASSERT_EQ(Add("<SOFTPKG NAME=\"L3\" VERSION=\"1\"><IMPLEMENTATION><PROCESSOR "
                  "VALUE=\"zq9\"/></IMPLEMENTATION>"
                  "</SOFTPKG>"),
              1);
    RtComponent* again[3] = {nullptr, nullptr, nullptr};
    // The third match exceeds the capacity and turns the result into -10, but the two handles that
    // fit are written all the same. l1 and l2 must still be valid here, after another load.
    EXPECT_EQ(interface::ListPackagesWGroupExport("zq9", "", "", again, 2), -10);
    EXPECT_EQ(again[0], interface::ToHandle(l1));
    EXPECT_EQ(again[1], interface::ToHandle(l2));
    EXPECT_EQ(again[2], nullptr);
    EXPECT_EQ(interface::ListPackagesWGroupExport("zq9", "", "", again, 3), 3);

    // Every package of the catalogue is listed without hardware or OS to test.
    std::vector<RtComponent*> all(TheCatalogue().PackageCount() + 1);
    EXPECT_EQ(interface::ListPackagesWGroupExport("", "", "", all.data(),
                                                  static_cast<int32_t>(all.size())),
              static_cast<int32_t>(TheCatalogue().PackageCount()));
}

TEST_F(CatalogueListings, SectionsOfTheCatalogueThenOfTheConfiguration) {
    Add("<SECTION NAME=\"C1\" VERSION=\"1\"/><SECTION NAME=\"C2\" VERSION=\"1\"/>");
    const Catalogue& catalogue = TheCatalogue();
    // Sections from earlier tests count as well, so the capacities below are relative to this
    // number.
    const int32_t known = static_cast<int32_t>(catalogue.sections.size());
    ASSERT_GE(known, 2);

    target::Configuration configuration("", "", "");
    std::vector<model::Section> own(1);
    own[0].identity = Id("Own", "1");
    configuration.SetSections(std::move(own));

    std::vector<RtSection*> results(static_cast<std::size_t>(known) + 2, nullptr);
    // Without a configuration only the catalogue's sections are listed, and a capacity of exactly
    // their number is enough.
    EXPECT_EQ(interface::GetSectionsExport(nullptr, results.data(), known), known);
    EXPECT_EQ(results[0], interface::ToHandle(&catalogue.sections.front()));
    // The configuration's own section comes after those of the catalogue, at index known.
    EXPECT_EQ(interface::GetSectionsExport(&configuration, results.data(), known + 1), known + 1);
    EXPECT_EQ(results[static_cast<std::size_t>(known)],
              interface::ToHandle(&configuration.Sections()[0]));
    // Cleared so that the next checks see only what the overflowing call writes: the slots up to
    // the capacity are filled and the one after it stays null.
    std::fill(results.begin(), results.end(), nullptr);
    EXPECT_EQ(interface::GetSectionsExport(&configuration, results.data(), known), -10);
    EXPECT_NE(results[static_cast<std::size_t>(known) - 1], nullptr);
    EXPECT_EQ(results[static_cast<std::size_t>(known)], nullptr);
    // The catalogue's sections alone overflow too, when there is one slot too few.
    EXPECT_EQ(interface::GetSectionsExport(nullptr, results.data(), known - 1), -10);
}

}  // namespace
}  // namespace rtplan::catalogue
