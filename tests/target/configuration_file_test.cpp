// SPDX-License-Identifier: Apache-2.0
// Tests of the configuration file writer: the exact text of each element, the
// version line, the file on disk (CR LF, size limit) and reading it back.
#include "target/configuration_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"
#include "formats/cdf_writer.h"
#include "formats/ini_data.h"
#include "model/component.h"
#include "model/dependency.h"
#include "model/package.h"
#include "model/section.h"
#include "model/software_stack.h"
#include "platform/host_services.h"
#include "target/configuration.h"

namespace rtplan::target {
namespace {

using formats::FitsReadLimit;
using formats::PackageFromComponent;
using formats::WriteSection;
using formats::WriteSoftpkg;
using formats::WriteStack;

using model::Identity;
using model::ResultCode;
using model::Version;
using test_support::ReadBytes;
using test_support::WithCrLf;

// Takes the version as text, since the writer gives that text back: an empty version is a valid
// input and usually means that the attribute is left out.
Identity Id(const std::string& name, const std::string& version, const std::string& title = "") {
    return Identity{name, Version(version), title};
}

// Binary mode keeps the bytes as given, so a later ReadBytes can be compared with the same text.
void WriteBytes(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Gives each test a fresh folder, so tests can reuse file names without meeting each other's
// output. Most cases build a configuration in memory and compare its text; those that write files
// then load them again, because the format is only right if the loader accepts it.
class CdfWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. Otherwise the folder would be made directly under the
        // root.
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/cdfwriterXXXXXX";
        // mkdtemp replaces the six X in place, so pattern holds the real folder name only after
        // this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // Runs after a failed test as well, so its files do not stay behind.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

// An installed component with a file record and an optional dependency link.
model::Component& AddComponent(target::Configuration& config, const Identity& identity,
                               model::Visibility visibility = model::Visibility::Visible) {
    auto component = std::make_unique<model::Component>(identity);
    component->identity.title = identity.title;
    component->visibility = visibility;
    // Starts out equal to the version, and in that case no COMPATIBILITY attribute is written. A
    // test that wants the attribute sets another value afterwards.
    component->compatibility = identity.version;
    // The configuration takes ownership. The returned reference is used by the tests while they
    // add further components.
    return *config.AddComponent(std::move(component));
}

void AddFile(target::Configuration& config, model::Component& component, const std::string& target,
             const std::string& version) {
    // The target path also serves as the file name, because an installed file is known by where it
    // lies on the target.
    model::Codebase codebase{target, target, Version(version), model::CodebaseKind::Normal};
    // Components that install the same path share one record. A later call with a higher version
    // therefore changes what the earlier component shows as well.
    component.fileRecords.push_back(config.RecordFile(codebase).record);
}

void AddLink(model::Component& component, std::unique_ptr<model::BaseDependency> dependency) {
    // The link starts without a satisfying component. The writer still writes it when an installed
    // component meets it; a test that needs the pointer sets it by hand.
    component.links.push_back(model::DependencyLink{std::move(dependency), nullptr});
}

// A configuration that uses every element and attribute the writer produces
// for a configuration, and whose text reads back unchanged.
std::unique_ptr<target::Configuration> RichConfiguration() {
    // The order of the steps fixes the expected text and the indexes used after reading back: the
    // components are Dee, Cee, Sys and Rich, at 0 to 3.
    auto config = std::make_unique<target::Configuration>("ARM", "Nimbus", "11.0");

    auto stack = std::make_unique<model::SoftwareStack>("{5A5A0000-0000-0000-0000-000000000001}");
    stack->type = model::StackType::UserDefined;
    stack->group = "{5A5A0000-0000-0000-0000-0000000000FF}";
    stack->title = "Base stack";
    stack->abstract = "Stack abstract";
    // The second version is the oldest compatible one, written as OLDESTCOMPATIBLEVERSION. The
    // three items together cover the three values of the TYPE attribute: REQUIRED, ADDON and
    // ADDONDEP.
    stack->items.push_back(model::StackItem{Id("Rich", "1.0", "Rich item"), Version("0.5"),
                                            model::StackItemKind::Required});
    stack->items.push_back(
        model::StackItem{Id("Addon", "2", "Add-on"), Version("0"), model::StackItemKind::Addon});
    stack->items.push_back(
        model::StackItem{Id("AddDep", "3", ""), Version("1"), model::StackItemKind::AddonDep});
    config->SetCurrentStack(std::move(stack));

    model::Section section;
    section.identity = Id("Sec1", "1.0", "Section one");
    section.abstract = "Sec abstract";
    // Set before the features here but written after them, as the expected text shows.
    section.features.push_back(
        model::Feature{Id("Rich", "1.0", "Rich feature"), model::FeatureSelect::No});
    section.features.push_back(model::Feature{Id("Other", "", ""), model::FeatureSelect::YesDeps});
    std::vector<model::Section> sections;
    sections.push_back(section);
    // A section with neither features nor an abstract must still come out with its opening and
    // closing lines.
    model::Section bare;
    bare.identity = Id("Sec2", "2", "");
    sections.push_back(bare);
    config->SetSections(std::move(sections));

    // Dee and Cee are added ahead of Rich, whose links name them, so they also come first in the
    // file.
    model::Component& dee = AddComponent(*config, Id("Dee", "3.0"), model::Visibility::Hidden);
    (void)dee;
    model::Component& cee = AddComponent(*config, Id("Cee", "2.0.1"), model::Visibility::Hidden);
    // Differs from the version 2.0.1, which is what brings out the COMPATIBILITY attribute. Dee
    // keeps its compatibility equal to its version and shows the form without it.
    cee.compatibility = Version("2.0");
    AddFile(*config, cee, "/lib/c.bin", "");
    model::Component& sys =
        AddComponent(*config, Id("Sys", "1", "System part"), model::Visibility::System);
    (void)sys;

    model::Component& rich = AddComponent(*config, Id("Rich", "1.0", "Rich title"));
    // Written as HIDEVERSION="YES"; the components that leave the field alone get "NO".
    rich.hideVersion = 1;
    rich.compatibility = Version("0.9");
    // This single value raises the version line of the file to 2.0. The current stack has no valid
    // add-on and so does not raise it further.
    rich.oldestCompatibleVersion = Version("0.5");
    rich.abstract = "Line one line two";
    // One text with commas becomes one PROCESSOR element for each part, while the device classes
    // are a list from the start.
    rich.processors = "ARM,X86";
    rich.deviceClasses = {"RACK9", "DESK"};
    // An OS without a version is written as a single closed element, with no OSVERSION inside.
    rich.osEntries = {Id("Nimbus", "11.0"), Id("Other", "")};
    AddFile(*config, rich, "/opt/rich/rich.bin", "1.2.0");
    // The empty version leaves out the VERSION attribute of the file, in contrast to the file
    // above.
    AddFile(*config, rich, "/opt/rich/opt.dat", "");
    rich.features.push_back(
        model::Feature{Id("FEATONE", "1.0", "Feature one"), model::FeatureSelect::Target});
    rich.features.push_back(model::Feature{Id("FEATTWO", "", ""), model::FeatureSelect::Yes});
    // The three links give the three forms of DEPENDENCY: no TYPE, STRICT and EXACT. Only this one
    // has a title, so only its SOFTPKG has a child element. None has its satisfying component set,
    // yet all are written because the installed Cee and Dee meet them.
    AddLink(rich, std::make_unique<model::LooseDependency>(Id("Cee", "2.0", "Cee dep")));
    AddLink(rich, std::make_unique<model::StrictDependency>(Id("Cee", "2.0")));
    AddLink(rich, std::make_unique<model::ExactVersionDependency>(Id("Dee", "3.0")));
    model::IniData ini;
    // The section name comes out in upper case, "[NET]", while keys and values keep their letters.
    // The semicolons show that they are part of the value and do not start a comment.
    formats::ParseIni(ini, "[net]\nk=a;b\nm=c;\n");
    rich.mergedIni.push_back(model::IniEntry{"/vtx-rt.ini", ini, false});
    model::IniData other;
    formats::ParseIni(other, "[x]\ny=1\n");
    rich.mergedIni.push_back(model::IniEntry{"/etc/app.ini", other, false});
    return config;
}

// Line ends are plain LF here, as CdfFileText gives them; the file on disk has CR LF. The uneven
// indentation, such as the closing STACK tag at the margin, is part of the format under test, so
// the text must not be tidied.
const char kRichText[] =
    "<?xml version=\"1.0\"?>\n"
    "<?CDF VERSION=\"2.0\"?>\n"
    "<INSTALLATION>\n"
    "\t<STACK NAME=\"{5A5A0000-0000-0000-0000-000000000001}\" TYPE=\"USERDEFINED\""
    " GROUP=\"{5A5A0000-0000-0000-0000-0000000000FF}\">\n"
    "\t\t<TITLE>Base stack</TITLE>\n"
    "\t\t<ABSTRACT>Stack abstract</ABSTRACT>\n"
    "\t\t<STACKITEM TYPE=\"REQUIRED\" NAME=\"Rich\" VERSION=\"1.0\" OLDESTCOMPATIBLEVERSION=\"0.5\""
    " TITLE=\"Rich item\"/>\n"
    "\t\t<STACKITEM TYPE=\"ADDON\" NAME=\"Addon\" VERSION=\"2\" OLDESTCOMPATIBLEVERSION=\"0\" "
    "TITLE=\"Add-on\"/>\n"
    "\t\t<STACKITEM TYPE=\"ADDONDEP\" NAME=\"AddDep\" VERSION=\"3\" OLDESTCOMPATIBLEVERSION=\"1\" "
    "TITLE=\"\"/>\n"
    "</STACK>\n"
    "<SECTION NAME=\"Sec1\" VERSION=\"1.0\" TITLE=\"Section one\">\n"
    "\t<FEATURE NAME=\"Rich\" VERSION=\"1.0\" TITLE=\"Rich feature\" SELECT=\"NO\" />\n"
    "\t<FEATURE NAME=\"Other\" VERSION=\"\" TITLE=\"\" SELECT=\"YESDEPS\" />\n"
    "\t\t<ABSTRACT>Sec abstract</ABSTRACT>\n"
    "</SECTION>\n"
    "<SECTION NAME=\"Sec2\" VERSION=\"2\" TITLE=\"\">\n"
    "</SECTION>\n"
    "<SOFTPKG NAME=\"Dee\" VERSION=\"3.0\" TYPE=\"HIDDEN\" HIDEVERSION=\"NO\">\n"
    "\t<IMPLEMENTATION>\n"
    "\t</IMPLEMENTATION>\n"
    "</SOFTPKG>\n"
    "<SOFTPKG NAME=\"Cee\" VERSION=\"2.0.1\" TYPE=\"HIDDEN\" HIDEVERSION=\"NO\" "
    "COMPATIBILITY=\"2.0\">\n"
    "\t<IMPLEMENTATION>\n"
    "\t\t<CODEBASE FILENAME=\"/lib/c.bin\"/>\n"
    "\t</IMPLEMENTATION>\n"
    "</SOFTPKG>\n"
    "<SOFTPKG NAME=\"Sys\" VERSION=\"1\" TYPE=\"SYSTEM\" HIDEVERSION=\"NO\">\n"
    "\t<TITLE>System part</TITLE>\n"
    "\t<IMPLEMENTATION>\n"
    "\t</IMPLEMENTATION>\n"
    "</SOFTPKG>\n"
    "<SOFTPKG NAME=\"Rich\" VERSION=\"1.0\" TYPE=\"VISIBLE\" HIDEVERSION=\"YES\" "
    "COMPATIBILITY=\"0.9\""
    " OLDESTCOMPATIBLEVERSION=\"0.5\">\n"
    "\t<TITLE>Rich title</TITLE>\n"
    "\t<ABSTRACT>Line one line two</ABSTRACT>\n"
    "\t<IMPLEMENTATION>\n"
    "\t\t<PROCESSOR VALUE=\"ARM\"/>\n"
    "\t\t<PROCESSOR VALUE=\"X86\"/>\n"
    "\t\t<DEVICECLASS VALUE=\"RACK9\"/>\n"
    "\t\t<DEVICECLASS VALUE=\"DESK\"/>\n"
    "\t\t<OS VALUE=\"Nimbus\"><OSVERSION VALUE=\"11.0\"/></OS>\n"
    "\t\t<OS VALUE=\"Other\"/>\n"
    "\t\t<CODEBASE FILENAME=\"/opt/rich/rich.bin\" VERSION=\"1.2.0\"/>\n"
    "\t\t<CODEBASE FILENAME=\"/opt/rich/opt.dat\"/>\n"
    "\t\t<FEATURE SELECT=\"TARGET\">\n"
    "\t\t\t<SOFTPKG NAME=\"FEATONE\" VERSION=\"1.0\">\n"
    "\t\t\t\t<TITLE>Feature one</TITLE>\n"
    "\t\t\t</SOFTPKG>\n"
    "\t\t</FEATURE>\n"
    "\t\t<FEATURE SELECT=\"YES\">\n"
    "\t\t\t<SOFTPKG NAME=\"FEATTWO\"/>\n"
    "\t\t</FEATURE>\n"
    "\t\t<DEPENDENCY>\n"
    "\t\t\t<SOFTPKG NAME=\"Cee\" VERSION=\"2.0\">\n"
    "\t\t\t\t<TITLE>Cee dep</TITLE>\n"
    "\t\t\t</SOFTPKG>\n"
    "\t\t</DEPENDENCY>\n"
    "\t\t<DEPENDENCY TYPE=\"STRICT\">\n"
    "\t\t\t<SOFTPKG NAME=\"Cee\" VERSION=\"2.0\"/>\n"
    "\t\t</DEPENDENCY>\n"
    "\t\t<DEPENDENCY TYPE=\"EXACT\">\n"
    "\t\t\t<SOFTPKG NAME=\"Dee\" VERSION=\"3.0\"/>\n"
    "\t\t</DEPENDENCY>\n"
    "\t\t<MERGEINI TARGET=\"/vtx-rt.ini\">[NET]\n"
    "k=a;b\n"
    "m=c;\n"
    "\n"
    "\t\t</MERGEINI>\n"
    "\t\t<MERGEINI TARGET=\"/etc/app.ini\">[X]\n"
    "y=1\n"
    "\n"
    "\t\t</MERGEINI>\n"
    "\t</IMPLEMENTATION>\n"
    "</SOFTPKG>\n"
    "</INSTALLATION>\n";

TEST_F(CdfWriterTest, WholeConfigurationText) {
    auto config = RichConfiguration();
    EXPECT_EQ(CdfFileText(*config), kRichText);
}

// With no components and no stack the writer chooses the lowest of the versions it is tested with,
// 1.4, and still writes the INSTALLATION element.
TEST_F(CdfWriterTest, EmptyConfigurationIsFourLines) {
    target::Configuration config("", "", "");
    EXPECT_EQ(
        CdfFileText(config),
        "<?xml version=\"1.0\"?>\n<?CDF VERSION=\"1.4\"?>\n<INSTALLATION>\n</INSTALLATION>\n");
}

// A valid add-on of the current stack asks for 3.0 and outranks an oldest compatible version,
// which asks for 2.0. A stack by itself asks for nothing, so the file stays at 1.4.
TEST_F(CdfWriterTest, ChooseVersion) {
    struct Case {
        bool oldest;      // a component with an OLDESTCOMPATIBLEVERSION text
        bool stack;       // a current stack
        bool validAddon;  // ... with a valid add-on
        const char* version;
    };
    const Case cases[] = {
        {false, false, false, "1.4"}, {true, false, false, "2.0"}, {false, true, false, "1.4"},
        {false, true, true, "3.0"},   {true, true, true, "3.0"},   {true, true, false, "2.0"},
    };
    // The stacks below keep only its address, so it is declared outside the loop and outlives the
    // configurations.
    const model::Package addon("Addon", "1", model::Visibility::Visible, "", 0);
    for (const Case& c : cases) {
        target::Configuration config("", "", "");
        // Present in all cases, so 1.4 is also shown to hold for a configuration that is not
        // empty.
        AddComponent(config, Id("Plain", "1"));
        // Even "0" counts: having a text at all decides the version line, not how high that
        // version is.
        if (c.oldest) AddComponent(config, Id("Old", "2")).oldestCompatibleVersion = Version("0");
        if (c.stack) {
            auto stack = std::make_unique<model::SoftwareStack>("S");
            if (c.validAddon) stack->validAddons.push_back(&addon);
            config.SetCurrentStack(std::move(stack));
        }
        // The three flags are printed on failure, since nothing else tells which row was being
        // checked.
        EXPECT_EQ(ChooseCdfVersion(config), c.version) << c.oldest << c.stack << c.validAddon;
    }
}

// Fields a configuration's component never carries, written for a package.
TEST_F(CdfWriterTest, SoftpkgOptionalAttributes) {
    // Casts put values such as 7 into the enumerations to pin down the fallbacks: this visibility
    // gives an empty TYPE, while codebase kind 5 and feature select 9 leave their attribute out.
    // The processor text "ARM,,X86," gives four elements, two of them empty, and compatibility "1"
    // counts as equal to version "1.0", so it is not written.
    model::Package package("{AB}", "1.0", static_cast<model::Visibility>(7), "images/x.rts", 2);
    package.compatibility = Version("1");
    package.processors = "ARM,,X86,";
    package.codebases.push_back(
        model::Codebase{"a.bin", "/t/a.bin", Version("2"), model::CodebaseKind::Optional});
    package.codebases.push_back(
        model::Codebase{"s.bin", "", Version(""), model::CodebaseKind::System});
    package.codebases.push_back(
        model::Codebase{"n.bin", "/t/n.bin", Version(""), static_cast<model::CodebaseKind>(5)});
    package.features.push_back(
        model::Feature{Id("F", "1", "t"), static_cast<model::FeatureSelect>(9)});
    package.mergeIniFiles.push_back(model::MergeIniFile{"x.ini", "/vtx-rt.ini"});
    // Without sections there is no line break after the opening tag, and the closing tag follows
    // on the same line after its two tabs.
    model::IniData empty;
    package.mergedIni.push_back(model::IniEntry{"/e.ini", empty, true});
    std::string out;
    // Appends to out and does not clear it, so the text has to start empty for the comparison to
    // hold.
    WriteSoftpkg(out, package);
    EXPECT_EQ(
        out,
        "<SOFTPKG NAME=\"{AB}\" VERSION=\"1.0\" TYPE=\"\" RTS=\"images/x.rts\">\n"
        "\t<IMPLEMENTATION>\n"
        "\t\t<PROCESSOR VALUE=\"ARM\"/>\n"
        "\t\t<PROCESSOR VALUE=\"\"/>\n"
        "\t\t<PROCESSOR VALUE=\"X86\"/>\n"
        "\t\t<PROCESSOR VALUE=\"\"/>\n"
        "\t\t<CODEBASE FILENAME=\"a.bin\" VERSION=\"2\" TARGET=\"/t/a.bin\" TYPE=\"OPTIONAL\"/>\n"
        "\t\t<CODEBASE FILENAME=\"s.bin\" TYPE=\"SYSTEM\"/>\n"
        "\t\t<CODEBASE FILENAME=\"n.bin\" TARGET=\"/t/n.bin\"/>\n"
        "\t\t<FEATURE>\n"
        "\t\t\t<SOFTPKG NAME=\"F\" VERSION=\"1\">\n"
        "\t\t\t\t<TITLE>t</TITLE>\n"
        "\t\t\t</SOFTPKG>\n"
        "\t\t</FEATURE>\n"
        "\t\t<MERGEINI FILENAME=\"x.ini\" TARGET=\"/vtx-rt.ini\"/>\n"
        "\t\t<MERGEINI TARGET=\"/e.ini\">\t\t</MERGEINI>\n"
        "\t</IMPLEMENTATION>\n"
        "</SOFTPKG>\n");
}

TEST_F(CdfWriterTest, StackAndSectionEdgeForms) {
    std::string out;
    // No stack is a normal state of a configuration and must add nothing to the text.
    WriteStack(out, nullptr);
    EXPECT_EQ(out, "");
    model::SoftwareStack stack("S");
    // Here the cast value 4 still gets a name, GOLD, and the item kind 3 below becomes REQUIRED.
    // This differs from a package, where an odd codebase kind leaves the attribute out.
    stack.type = static_cast<model::StackType>(4);
    stack.items.push_back(
        model::StackItem{Id("I", "1"), Version("0"), static_cast<model::StackItemKind>(3)});
    // The OS, processor and device class limits of a stack are not part of the written form, and
    // the expected text shows no trace of them. The empty TITLE is written all the same, while the
    // empty abstract is left out.
    stack.osEntries.push_back(Id("Nimbus", "1"));
    stack.processors.push_back("ARM");
    stack.deviceClasses.push_back("RACK");
    WriteStack(out, &stack);
    EXPECT_EQ(out,
              "\t<STACK NAME=\"S\" TYPE=\"GOLD\">\n\t\t<TITLE></TITLE>\n"
              "\t\t<STACKITEM TYPE=\"REQUIRED\" NAME=\"I\" VERSION=\"1\" "
              "OLDESTCOMPATIBLEVERSION=\"0\" TITLE=\"\"/>\n"
              "</STACK>\n");
    // WriteSection also appends, so the stack's text is removed before the next comparison.
    out.clear();
    model::Section section;
    section.identity = Id("{ab}", "1", "T");
    section.features.push_back(
        model::Feature{Id("F", "2", "x"), static_cast<model::FeatureSelect>(-1)});
    // For a select value without a name the attribute disappears but the spaces around it stay,
    // hence the two spaces before "/>" in the expected line.
    WriteSection(out, section);
    EXPECT_EQ(out,
              "<SECTION NAME=\"{ab}\" VERSION=\"1\" TITLE=\"T\">\n"
              "\t<FEATURE NAME=\"F\" VERSION=\"2\" TITLE=\"x\"  />\n"
              "</SECTION>\n");
}

// Turning a component into a package must give a value of its own: the files are taken from the
// shared records and the dependencies are copied.
TEST_F(CdfWriterTest, PackageFromComponentTakesTheFileRecords) {
    target::Configuration config("", "", "");
    model::Component& a = AddComponent(config, Id("A", "1", "A title"));
    model::Component& b = AddComponent(config, Id("B", "1"));
    AddFile(config, a, "/shared.bin", "1.0");
    AddFile(config, b, "/shared.bin", "2.5");  // the record keeps the higher version
    AddFile(config, a, "/own.bin", "");
    AddLink(a, std::make_unique<model::StrictDependency>(Id("B", "1")));
    // Gives the link a component that meets it, as after a real install; the package takes over
    // the dependency but no such pointer is checked on it.
    a.links[0].satisfiedBy = &b;
    model::Package package = PackageFromComponent(a);
    EXPECT_EQ(package.identity.name, "A");
    EXPECT_EQ(package.identity.title, "A title");
    EXPECT_TRUE(package.folder.empty());
    EXPECT_TRUE(package.rts.empty());
    ASSERT_EQ(package.codebases.size(), 2u);
    EXPECT_EQ(package.codebases[0].fileName, "/shared.bin");
    // A installed this file at 1.0, but B then raised the shared record to 2.5, and the package
    // shows the record's present state.
    EXPECT_EQ(package.codebases[0].version.text(), "2.5");
    // The installed path has moved into the file name, so the target stays empty and no TARGET
    // attribute appears when the package is written.
    EXPECT_TRUE(package.codebases[0].target.empty());
    EXPECT_EQ(package.codebases[1].fileName, "/own.bin");
    ASSERT_EQ(package.dependencies.size(), 1u);
    // A different address shows that the dependency was copied, so the component and the package
    // do not share it. The check after it makes sure that the copy kept its class, on which the
    // TYPE attribute depends.
    EXPECT_NE(package.dependencies[0].get(), a.links[0].dependency.get());
    EXPECT_NE(dynamic_cast<model::StrictDependency*>(package.dependencies[0].get()), nullptr);
    EXPECT_EQ(package.dependencies[0]->identity.name, "B");
}

TEST_F(CdfWriterTest, FileHasCrLfAndReadsBackToTheSameText) {
    auto config = RichConfiguration();
    const std::string path = Path("config.cdf");
    ASSERT_EQ(WriteCdfFile(*config, path), ResultCode::Success);
    // The stored bytes equal the LF text with a CR put before each LF, and nothing else may
    // differ.
    EXPECT_EQ(ReadBytes(path), WithCrLf(kRichText));

    target::Configuration loaded("ARM", "Nimbus", "11.0");
    ASSERT_EQ(loaded.Load(path), model::ResultCode::Success);
    // Comparing the text covers the fields that are written. The checks below look at what the
    // text cannot show.
    EXPECT_EQ(CdfFileText(loaded), kRichText);

    // What the reader rebuilt, beyond the text: links resolved, file table, classes.
    ASSERT_EQ(loaded.Installed().size(), 4u);
    const model::Component& rich = *loaded.Installed()[3];
    ASSERT_EQ(rich.links.size(), 3u);
    // Cee is at index 1 and Dee at 0. The configuration that was written had no satisfying
    // components set, so these pointers come from the loader.
    EXPECT_EQ(rich.links[0].satisfiedBy, loaded.Installed()[1].get());
    EXPECT_EQ(rich.links[2].satisfiedBy, loaded.Installed()[0].get());
    EXPECT_NE(dynamic_cast<model::ExactVersionDependency*>(rich.links[2].dependency.get()),
              nullptr);
    EXPECT_EQ(rich.hideVersion, 1);
    EXPECT_EQ(rich.compatibility.text(), "0.9");
    EXPECT_EQ(loaded.Installed()[2]->visibility, model::Visibility::System);
    // The file table follows the order of the components: Cee's "/lib/c.bin" is at index 0 and
    // Rich's two files come after it, so index 1 is "/opt/rich/rich.bin".
    ASSERT_EQ(loaded.Files().size(), 3u);
    EXPECT_EQ(loaded.Files()[1]->targetPath, "/opt/rich/rich.bin");
    EXPECT_EQ(loaded.Files()[1]->version.text(), "1.2.0");
    ASSERT_NE(loaded.CurrentStack(), nullptr);
    EXPECT_EQ(loaded.CurrentStack()->type, model::StackType::UserDefined);
    EXPECT_EQ(loaded.Sections().size(), 2u);
}

// Differences the file format cannot carry: the second write equals the first.
TEST_F(CdfWriterTest, SecondWriteOfWhatWasReadIsStable) {
    // This configuration holds details that are lost in the first write, so its text cannot be
    // compared with what comes back. The comparison at the end is between the first and the second
    // reading, where nothing more may change.
    target::Configuration config("", "", "");
    model::Component& a = AddComponent(config, Id("A", "1"));
    a.compatibility = Version("1.0");  // equal to the version: not written
    a.processors = "ARM,,X86";         // the empty part reads back as nothing
    auto stack = std::make_unique<model::SoftwareStack>("S");
    stack->osEntries.push_back(Id("Nimbus", "1"));
    config.SetCurrentStack(std::move(stack));

    const std::string first = Path("first.cdf");
    ASSERT_EQ(WriteCdfFile(config, first), ResultCode::Success);
    target::Configuration loaded("", "", "");
    ASSERT_EQ(loaded.Load(first), model::ResultCode::Success);
    EXPECT_EQ(loaded.Installed()[0]->processors, "ARM,X86");
    // No attribute was written, so the loader fell back on the version, whose text is "1" and not
    // the "1.0" set above.
    EXPECT_EQ(loaded.Installed()[0]->compatibility.text(), "1");
    EXPECT_TRUE(loaded.CurrentStack()->osEntries.empty());
    const std::string second = Path("second.cdf");
    ASSERT_EQ(WriteCdfFile(loaded, second), ResultCode::Success);
    target::Configuration again("", "", "");
    ASSERT_EQ(again.Load(second), model::ResultCode::Success);
    EXPECT_EQ(CdfFileText(again), CdfFileText(loaded));
}

// The file must load again: a dependency that no installed component satisfies
// (met by a System package, which is never installed) would make the loader
// refuse the whole file, so it is not written.
TEST_F(CdfWriterTest, DependenciesThatWouldNotLoadAreLeftOut) {
    // Of App's four links, two would fail on loading and must stay out of the file; the other two
    // must be kept in their order.
    target::Configuration config("", "", "");
    model::Component& lib = AddComponent(config, Id("Lib", "1.0"));
    model::Component& app = AddComponent(config, Id("App", "1"));
    AddLink(app,
            std::make_unique<model::LooseDependency>(Id("NIMBUS", "12.0")));  // a System package
    AddLink(app,
            std::make_unique<model::LooseDependency>(Id("lib", "1.0")));  // case differs: loads
    AddLink(app,
            std::make_unique<model::ExactVersionDependency>(Id("Lib", "2.0")));  // not satisfied
    AddLink(app, std::make_unique<model::StrictDependency>(Id("Lib", "1")));
    // This link names its satisfying component, while the others leave the writer to look for one
    // among the installed components.
    app.links[3].satisfiedBy = &lib;
    const std::string path = Path("deps.cdf");
    ASSERT_EQ(WriteCdfFile(config, path), ResultCode::Success);
    const std::string text = ReadBytes(path);
    EXPECT_EQ(text.find("NIMBUS"), std::string::npos);
    // Searching for this version alone is enough: no oldest compatible version is set, so the
    // version line of the file says 1.4 and cannot match.
    EXPECT_EQ(text.find("VERSION=\"2.0\""), std::string::npos);
    // The name is written as the dependency spells it, "lib", and not as the installed component
    // "Lib" does.
    EXPECT_NE(text.find("<SOFTPKG NAME=\"lib\" VERSION=\"1.0\"/>"), std::string::npos);
    // The text was read from disk, so the pattern needs CR LF between the two lines.
    EXPECT_NE(
        text.find("<DEPENDENCY TYPE=\"STRICT\">\r\n\t\t\t<SOFTPKG NAME=\"Lib\" VERSION=\"1\"/>"),
        std::string::npos);
    target::Configuration loaded("", "", "");
    ASSERT_EQ(loaded.Load(path), model::ResultCode::Success);
    // App is at index 1 because Lib was added first. Its two remaining links are the loose one on
    // "lib" and the strict one on "Lib".
    ASSERT_EQ(loaded.Installed()[1]->links.size(), 2u);
    EXPECT_EQ(loaded.Installed()[1]->links[0].satisfiedBy, loaded.Installed()[0].get());
    // In memory the configuration keeps all four links.
    EXPECT_EQ(app.links.size(), 4u);
}

// FitsReadLimit gets the text with LF ends but has to count what will be stored, two bytes for
// each line end.
TEST_F(CdfWriterTest, ReadLimitCountsTheStoredLineEnds) {
    const std::size_t limit = platform::kMaxTextFileSize;
    struct Case {
        std::size_t plain;     // bytes other than line ends
        std::size_t newlines;  // "\n" bytes, stored as two each
        bool fits;
    };
    // With limit - 2 plain bytes and one line end the stored size is limit - 2 + 2, exactly the
    // limit, and fits. With limit - 1 it is limit + 1 and does not, although the text in memory is
    // just limit bytes long.
    const Case cases[] = {
        {limit, 0, true},      {limit + 1, 0, false}, {limit - 2, 1, true},
        {limit - 1, 1, false}, {0, limit / 2, true},
    };
    for (const Case& c : cases) {
        std::string text(c.plain, 'x');
        text.append(c.newlines, '\n');
        EXPECT_EQ(FitsReadLimit(text), c.fits) << c.plain << " + " << c.newlines;
    }
}

TEST_F(CdfWriterTest, TooLargeOrUncreatableFileIsAnError) {
    // One component whose abstract alone passes the limit: nothing is written,
    // an existing file at the path is left as it was.
    target::Configuration big("", "", "");
    // The abstract fills the limit by itself, so the tags around it are what push the file over.
    AddComponent(big, Id("Big", "1")).abstract = std::string(platform::kMaxTextFileSize, 'a');
    const std::string path = Path("big.cdf");
    WriteBytes(path, "old");
    EXPECT_EQ(WriteCdfFile(big, path), ResultCode::FileIoError);
    // The old content must survive, so the size has to be checked before the file is opened for
    // writing, which would empty it.
    EXPECT_EQ(ReadBytes(path), "old");

    target::Configuration empty("", "", "");
    // The writer does not create missing parent folders, and the next check uses a folder as the
    // file path. Both give the same error as a file that is too large.
    EXPECT_EQ(WriteCdfFile(empty, Path("missing/folder/x.cdf")), ResultCode::FileIoError);
    EXPECT_EQ(WriteCdfFile(empty, dir_), ResultCode::FileIoError);
}

}  // namespace
}  // namespace rtplan::target
