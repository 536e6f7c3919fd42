// SPDX-License-Identifier: Apache-2.0
// Tests of the catalogue: loading files entirely or not at all, the folder of a
// file, the order of the folder scan, and the package listing by OS and hardware.
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"
#include "model/constants.h"
#include "model/handle_registry.h"

namespace rtplan::catalogue {
namespace {

using test_support::TempFolder;

// Writes small documents into a temporary folder, loads or scans them, and compares what the
// catalogue holds afterwards. Doc wraps a body in the prologue and root element and Softpkg makes
// one package for it; the name listings turn the catalogue's containers into strings whose order
// is compared as well. ScanTree prepares a folder tree for the tests of scan order and of loading
// a whole folder. Loads go into a catalogue local to the test, so counts start from the single
// built-in stack.
std::string Doc(const std::string& body, const char* version = "1.4") {
    return std::string("<?xml version=\"1.0\"?>\n<?CDF VERSION=\"") + version +
           "\"?>\n<INSTALLATION>\n" + body + "</INSTALLATION>\n";
}

// impl is put inside the IMPLEMENTATION element as it is. attrs follows the closing quote of
// VERSION directly, so it has to begin with a space.
std::string Softpkg(const std::string& name, const std::string& impl = "",
                    const std::string& attrs = "") {
    return "<SOFTPKG NAME=\"" + name + "\" VERSION=\"1\"" + attrs + "><IMPLEMENTATION>" + impl +
           "</IMPLEMENTATION></SOFTPKG>\n";
}

std::vector<std::string> PackageNames(const Catalogue& catalogue) {
    std::vector<std::string> names;
    for (const model::Package& p : catalogue.packages) names.push_back(p.identity.name);
    return names;
}

// The built-in stack is part of the list, so expected names begin with its GUID.
std::vector<std::string> StackNames(const Catalogue& catalogue) {
    std::vector<std::string> names;
    for (const model::SoftwareStack& s : catalogue.stacks) names.push_back(s.name);
    return names;
}

std::vector<std::string> SectionNames(const Catalogue& catalogue) {
    std::vector<std::string> names;
    for (const model::Section& s : catalogue.sections) names.push_back(s.identity.name);
    return names;
}

using Names = std::vector<std::string>;

TEST(CatalogueTest, StartsWithTheBuiltInEmptyStack) {
    Catalogue catalogue;
    EXPECT_TRUE(catalogue.packages.empty());
    EXPECT_TRUE(catalogue.sections.empty());
    ASSERT_EQ(catalogue.stacks.size(), 1u);
    EXPECT_EQ(catalogue.stacks[0].name, model::EmptyStackGuid);
    EXPECT_TRUE(catalogue.stacks[0].valid);
    EXPECT_TRUE(catalogue.stacks[0].items.empty());
    // Two calls must return the same object, as the process-wide catalogue is shared by its
    // callers.
    EXPECT_EQ(&TheCatalogue(), &TheCatalogue());
    EXPECT_EQ(TheCatalogue().stacks.front().name, model::EmptyStackGuid);
}

TEST(CatalogueTest, AddPackagesAppendsEverythingOfAFileEachTime) {
    TempFolder folder;
    std::string path =
        folder.Write("sub/p.cdf", Doc(Softpkg("A") + "<STACK NAME=\"{s1}\"/>" + Softpkg("B") +
                                      "<SECTION NAME=\"S\" VERSION=\"1\"/><STACK NAME=\"{s2}\"/>"));
    Catalogue catalogue;
    // The result counts packages only: the file also holds two stacks and a section, yet gives 2.
    EXPECT_EQ(catalogue.AddPackages(path), 2);
    // The address is taken before the second load, so that the check further down can tell whether
    // appending moved the entry.
    const model::Package* first = &catalogue.packages.front();
    EXPECT_EQ(catalogue.AddPackages(path), 2);
    EXPECT_EQ(PackageNames(catalogue), (Names{"A", "B", "A", "B"}));
    // Stack names are held in upper case: {s1} in the file becomes {S1}.
    EXPECT_EQ(StackNames(catalogue),
              (Names{model::EmptyStackGuid, "{S1}", "{S2}", "{S1}", "{S2}"}));
    EXPECT_EQ(SectionNames(catalogue), (Names{"S", "S"}));
    EXPECT_EQ(catalogue.PackageCount(), 4u);
    // Entries never move, carry the absolute folder of their file and belong to
    // the catalogue.
    EXPECT_EQ(first, &catalogue.packages.front());
    for (const model::Package& p : catalogue.packages) {
        EXPECT_EQ(p.folder, folder.path() + "/sub");
        EXPECT_TRUE(model::IsLive(static_cast<const model::ComponentBase*>(&p),
                                  model::HandleKind::Package));
        EXPECT_EQ(p.handleTag.Owner(), nullptr);
    }
    for (const model::SoftwareStack& s : catalogue.stacks) {
        EXPECT_TRUE(model::IsLive(&s, model::HandleKind::Stack));
        EXPECT_EQ(s.handleTag.Owner(), nullptr);
    }
    for (const model::Section& s : catalogue.sections)
        EXPECT_TRUE(model::IsLive(&s, model::HandleKind::Section));
}

// Each case gives no packages for a different reason. Most documents also carry a section and a
// stack, which must stay out together with the packages.
TEST(CatalogueTest, AFileIsTakenEntirelyOrNotAtAll) {
    TempFolder folder;
    const std::string extras = "<SECTION NAME=\"S\" VERSION=\"1\"/><STACK NAME=\"{X}\"/>";
    struct Case {
        const char* label;
        std::string rel;
        std::string text;
        model::ResultCode result;
        bool fileKept;
    };
    using model::ResultCode;
    // The result and the fate of the file are separate matters. A missing stack image counts as
    // Success although nothing is taken, and the file is deleted; a refused version or an unusable
    // folder name is an error but leaves the file in place. In the last case the folder is what
    // decides, so the missing image does not lead to deletion.
    const Case cases[] = {
        {"refused version", "v4.cdf", Doc(Softpkg("A") + extras, "4.0"),
         ResultCode::UnsupportedFormatVersion, true},
        {"missing stack image", "rts.cdf",
         Doc(Softpkg("B") + extras + Softpkg("C", "", " RTS=\"" + folder.path() + "/gone\"")),
         ResultCode::Success, false},
        {"nothing in it", "empty.cdf", Doc(""), ResultCode::Success, true},
        {"folder holding a TAB", "a\tb/t.cdf", Doc(Softpkg("D") + extras), ResultCode::FileIoError,
         true},
        {"folder holding a LF, missing image not deleted", "a\nb/t.cdf",
         Doc(Softpkg("E", "", " RTS=\"gone\"")), ResultCode::FileIoError, true},
    };
    for (const Case& c : cases) {
        Catalogue catalogue;
        std::string path = folder.Write(c.rel, c.text);
        EXPECT_EQ(catalogue.LoadFile(path), c.result) << c.label;
        // A second load must also give 0. For rts.cdf the file is already gone by then, so this
        // call meets a path that does not exist.
        EXPECT_EQ(catalogue.AddPackages(path), 0) << c.label;
        EXPECT_TRUE(catalogue.packages.empty()) << c.label;
        EXPECT_TRUE(catalogue.sections.empty()) << c.label;
        EXPECT_EQ(catalogue.stacks.size(), 1u) << c.label;
        EXPECT_EQ(access(path.c_str(), F_OK) == 0, c.fileKept) << c.label;
    }
    Catalogue catalogue;
    EXPECT_EQ(catalogue.AddPackages(folder.path() + "/none.cdf"), 0);
    // The same extras do arrive with a good package, which shows that their absence above comes
    // from the refusal and not from the extras themselves.
    EXPECT_EQ(catalogue.AddPackages(folder.Write("ok.cdf", Doc(Softpkg("F") + extras))), 1);
    EXPECT_EQ(SectionNames(catalogue), (Names{"S"}));
}

// Compares the resolved folder for absolute, relative, linked and missing paths, and the working
// directory before and after.
TEST(CatalogueTest, FolderOfResolvesWithoutChangingDirectory) {
    TempFolder folder;
    folder.Write("real/x.cdf", "");
    folder.Link(folder.path() + "/real", "link");
    // With a null buffer getcwd allocates the result itself, so both strings are freed at the end.
    char* before = getcwd(nullptr, 0);
    ASSERT_NE(before, nullptr);
    std::string cwd = std::filesystem::canonical(before).string();
    struct Case {
        std::string path;
        std::string folder;
    };
    // Links and dot segments are resolved, and a trailing slash means that the path is itself the
    // folder. If the folder does not exist, the whole path comes back unchanged, file name
    // included. A bare name and an empty path both give the working directory.
    const Case cases[] = {
        {folder.path() + "/real/x.cdf", folder.path() + "/real"},
        {folder.path() + "/link/x.cdf", folder.path() + "/real"},
        {folder.path() + "/real/../real/./x.cdf", folder.path() + "/real"},
        {folder.path() + "/real/", folder.path() + "/real"},
        {"/x.cdf", "/"},
        {"x.cdf", cwd},
        {folder.path() + "/missing/x.cdf", folder.path() + "/missing/x.cdf"},
        {"", cwd},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    char* after = getcwd(nullptr, 0);
    EXPECT_STREQ(before, after);
    free(before);
    free(after);
}

TEST(CatalogueTest, WildcardMatching) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // The pattern has to cover the whole name, without regard to case. A star may stand for
    // nothing, as in .cdf, but a question mark needs exactly one character, so ac fails a?c. For
    // a.cdf.cdf the star must reach past the first .cdf, or the rest of the name would be left
    // over.
    const Case cases[] = {
        {"a.cdf", "*.cdf", true},
        {"A.CDF", "*.cdf", true},
        {".cdf", "*.cdf", true},
        {"x.cdfbak", "*.cdf", false},
        {"xcdf", "*.cdf", false},
        {"a.b.cdf", "*.cdf", true},
        {"a.cdf.cdf", "*.cdf", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"anything", "*", true},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"aXbXc", "a*b*c", true},
        {"aXbX", "a*b*c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

// root: files in no-case order (ties by bytes), then Sub1 (with a link back to
// root and a nested folder), sub2, _u; .svn is not entered, zlink (a second way
// into Sub1) is entered only once.
class ScanTree : public ::testing::Test {
protected:
    void SetUp() override {
        // The files are created in an order other than the expected one. Each package is named
        // after its file's stem, so package names later tell which files were loaded. A.cdf and
        // a.cdf are two files, which takes a file system that distinguishes case.
        for (const char* rel :
             {"b.CDF", "a.cdf", "A.cdf", "x.cdfbak", "c.txt", "Sub1/s1.cdf", "Sub1/deep/d.cdf",
              "sub2/s2.cdf", "_u/u.cdf", ".svn/hidden.cdf", "Sub1/.git/g.cdf"}) {
            folder.Write("root/" + std::string(rel),
                         Doc(Softpkg(std::filesystem::path(rel).stem().string())));
        }
        // This document has neither a version declaration nor an INSTALLATION element, but its
        // package is still expected to load.
        folder.Write("root/broken.cdf",
                     "<SOFTPKG NAME=\"broken\" VERSION=\"1\"><IMPLEMENTATION/></SOFTPKG>");
        folder.Write("root/v9.cdf", Doc(Softpkg("v9"), "9"));
        folder.Folder("root/empty");
        // The link leads back to a folder that is being scanned; a scan that did not remember
        // where it had been would go round in it.
        folder.Link(folder.path() + "/root", "root/Sub1/loop");
        // The target is relative to the link's own folder, so it names root/Sub1.
        folder.Link("Sub1", "root/zlink");
        // Nothing exists at the target. The scan still lists the name, and only loading it fails.
        folder.Link(folder.path() + "/nowhere.cdf", "root/dangling.cdf");
        root = folder.path() + "/root";
    }
    TempFolder folder;
    std::string root;
};

TEST_F(ScanTree, FilesThenSubfoldersInNoCaseOrder) {
    std::vector<std::string> list;
    ScanFolder(root, "*.cdf", list);
    // _u comes after sub2 because names compare as upper case: S is 83 and the underscore 95,
    // whereas a lower-case s would be 115 and reverse the two. A.cdf and a.cdf are equal in that
    // comparison, and their bytes, 65 and 97, decide.
    const Names expected = {"/A.cdf",        "/a.cdf",   "/b.CDF",       "/broken.cdf",
                            "/dangling.cdf", "/v9.cdf",  "/Sub1/s1.cdf", "/Sub1/deep/d.cdf",
                            "/sub2/s2.cdf",  "/_u/u.cdf"};
    Names want;
    for (const std::string& rel : expected) want.push_back(root + rel);
    EXPECT_EQ(list, want);

    std::vector<std::string> again;
    ScanFolder(root + "/", "*.cdf", again);
    EXPECT_EQ(again, want) << "a trailing slash finds the same files";

    // One list serves all three calls, as an empty folder, an empty pattern and a missing folder
    // must each add nothing.
    std::vector<std::string> none;
    ScanFolder("", "*.cdf", none);
    ScanFolder(root, "", none);
    ScanFolder(root + "/missing", "*.cdf", none);
    EXPECT_TRUE(none.empty());
}

TEST_F(ScanTree, FindPackagesLoadsInScanOrderAndGoesOnAfterBadFiles) {
    Catalogue catalogue;
    // dangling.cdf cannot be read and v9.cdf is refused; neither stops the scan.
    EXPECT_EQ(catalogue.FindPackages(root), 8);
    EXPECT_EQ(PackageNames(catalogue), (Names{"A", "a", "b", "broken", "s1", "d", "s2", "u"}));
    // Index 4 is s1, the first package from a subfolder, so its folder must be Sub1 and not the
    // root of the scan.
    EXPECT_EQ(catalogue.packages[4].folder, root + "/Sub1");
    EXPECT_EQ(catalogue.FindPackages(root + "/"), 8);
    EXPECT_EQ(catalogue.FindPackages(root + "/missing"), 0);
    EXPECT_EQ(catalogue.FindPackages(""), 0);
    // Scanning again appends the same eight packages a second time, and the two calls without a
    // usable folder add none.
    EXPECT_EQ(catalogue.PackageCount(), 16u);
}

// Four packages differ in what they require: nothing, one of two processors, a device class, or an
// OS together with a processor. Hidden and system packages are listed like visible ones.
TEST(CatalogueTest, MatchingPackagesByOsAndHardware) {
    TempFolder folder;
    const std::string body =
        Softpkg("Any") +
        Softpkg("Arm86", "<PROCESSOR VALUE=\"nimbus86\"/><PROCESSOR VALUE=\"arm\"/>",
                " TYPE=\"HIDDEN\"") +
        Softpkg("Dev", "<DEVICECLASS VALUE=\"cam\"/>", " TYPE=\"SYSTEM\"") +
        Softpkg("OsN",
                "<OS VALUE=\"Nimbus\"><OSVERSION VALUE=\"13\"/></OS><PROCESSOR VALUE=\"ppc\"/>");
    Catalogue catalogue;
    ASSERT_EQ(catalogue.AddPackages(folder.Write("p.cdf", Doc(body))), 4);
    struct Case {
        const char* processor;
        const char* deviceClass;
        const char* os;
        Names names;
    };
    // With both hardware arguments empty, hardware is not tested. Once either is given, a package
    // that requires the other kind drops out: arm excludes Dev for its device class, and CAM
    // excludes Arm86 for its processors. Part of the processor list is enough, and 6,A even spans
    // the comma between nimbus86 and arm, but a device class must match whole, so ca does not find
    // cam. Case is ignored throughout.
    const Case cases[] = {
        {"", "", "", {"Any", "Arm86", "Dev", "OsN"}},
        {"arm", "", "", {"Any", "Arm86"}},
        {"86", "", "", {"Any", "Arm86"}},
        {"6,A", "", "", {"Any", "Arm86"}},
        {"", "CAM", "", {"Any", "Dev"}},
        {"", "ca", "", {"Any"}},
        {"ppc", "cam", "", {"Any", "Dev", "OsN"}},
        {"", "", "nimbus", {"Any", "Arm86", "Dev", "OsN"}},
        {"", "", "OtherOS", {"Any", "Arm86", "Dev"}},
        {"ppc", "", "OtherOS", {"Any"}},
    };
    for (const Case& c : cases) {
        Names got;
        for (const model::Package* p :
             catalogue.MatchingPackages(c.processor, c.deviceClass, c.os)) {
            got.push_back(p->identity.name);
        }
        EXPECT_EQ(got, c.names) << c.processor << "/" << c.deviceClass << "/" << c.os;
    }
}

}  // namespace
}  // namespace rtplan::catalogue
