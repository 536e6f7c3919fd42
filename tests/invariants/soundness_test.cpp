// SPDX-License-Identifier: Apache-2.0
// Results that must hold whatever the planning rules would give on their own: an output
// leaves alone the target files a change did not alter, verification and apply act on the
// findings of the configuration passed, a load leaves its input file alone, a null script
// buffer of size 0 asks for no path, and every output of a configuration stays writable.
// Only the C interface is used.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/c_interface.h"
#include "../support/file_fixtures.h"
#include "rtplan.h"

namespace rtplan::test_support {
namespace {

using Lines = std::vector<std::string>;

// The script buffers hold one byte more than this size and start zero-filled, while calls are told
// only this size. The last byte thus stays zero and the path read back is terminated even if the
// call fills all 4095 bytes.
constexpr int32_t kScriptSize = 4095;

// Gives each test its own temporary folder and the steps the tests share. A step that exports
// passes a script path buffer, checks the result and returns the script's lines, so a test
// compares text and not paths. Catalogue files go into the process-wide catalogue, which outlives
// a single test, so each test names its packages with a prefix of its own (Ini, Spell, Stk, Ad,
// Nb, Mk, Cr) and each stack has its own GUID. A new test needs names that are not taken yet.
class SoundnessTest : public ::testing::Test {
protected:
    SoundnessTest() : tmpdir_(folder_.path()) {}

    // Adds a catalogue file of these SOFTPKG and STACK elements; returns the packages added.
    int32_t AddCatalogue(const std::string& name, const std::string& body) const {
        const std::string path = folder_.Write(
            name, "<?CDF VERSION=\"1.4\"?>\n<INSTALLATION>\n" + body + "</INSTALLATION>\n");
        // The count covers packages and not stacks: a file with two SOFTPKG elements and a STACK
        // is expected to give 2.
        return AddPackages(path.c_str());
    }

    // The script lines of a change export's result, or none when it failed.
    static Lines Script(int32_t result, const char* script) {
        // This is EXPECT and not ASSERT because ASSERT needs a function returning void. The
        // failure is recorded, and the next line then avoids reading a script that a failed call
        // may not have written.
        EXPECT_EQ(result, RTPLAN_OK);
        return result == RTPLAN_OK ? ScriptLines(script) : Lines();
    }

    // The name is looked up in the catalogue, since Install takes package handles; UninstallNamed
    // starts from the components installed in the configuration instead.
    Lines InstallNamed(RtConfiguration* configuration, const std::string& name) const {
        RtComponent* packages[1] = {PackageNamed(name)};
        EXPECT_NE(packages[0], nullptr) << name;
        char script[kScriptSize + 1] = {};
        return Script(Install(configuration, packages, 1, script, kScriptSize, nullptr, 0), script);
    }

    // Uninstall takes handles of the configuration's own components, so the name is searched among
    // those installed. The first match is removed and ends the search; a name that is not found
    // fails the test and gives no lines.
    Lines UninstallNamed(RtConfiguration* configuration, const std::string& name) const {
        for (RtComponent* component : InstalledHandles(configuration)) {
            if (NameOf(component) != name) continue;
            RtComponent* components[1] = {component};
            char script[kScriptSize + 1] = {};
            return Script(Uninstall(configuration, components, 1, script, kScriptSize, nullptr, 0),
                          script);
        }
        ADD_FAILURE() << name << " is not installed";
        return Lines();
    }

    // Also used on a configuration with nothing installed, where the export is still expected to
    // succeed.
    static Lines RemoveAll(RtConfiguration* configuration) {
        char script[kScriptSize + 1] = {};
        return Script(UninstallAll(configuration, script, kScriptSize), script);
    }

    // Callers pass zero-initialised arrays, so the first null handle marks the end of what the
    // call filled in. The count stops the loop when the array is full and has no null.
    static std::vector<std::string> Names(RtComponent* const* handles, std::size_t count) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < count && handles[i] != nullptr; ++i)
            names.push_back(NameOf(handles[i]));
        return names;
    }

    // The order of these two members matters: tmpdir_ is built from the path of folder_, so
    // folder_ must be constructed first. Destruction runs the other way round, which ends the
    // TMPDIR setting before the folder object goes.
    TempFolder folder_;
    ScopedTmpdir tmpdir_;
};

// ---- INI files a change did not alter ------------------------------------------------------

TEST_F(SoundnessTest, AnOutputSendsOnlyTheIniFilesTheChangeAltered) {
    // IniU has a file but no INI data, while IniM merges x=1 into /y.ini. The first shows that an
    // unrelated change leaves the INI file out of the script, the second that a related one puts
    // it in.
    ASSERT_EQ(AddCatalogue("ini.cdf",
                           "<SOFTPKG NAME=\"IniU\" VERSION=\"1.0\"><IMPLEMENTATION>"
                           "<CODEBASE FILENAME=\"u.bin\" TARGET=\"/u/u.bin\"/>"
                           "</IMPLEMENTATION></SOFTPKG>\n"
                           "<SOFTPKG NAME=\"IniM\" VERSION=\"1.0\"><IMPLEMENTATION>"
                           "<MERGEINI TARGET=\"/y.ini\">[m]\nx=1\n</MERGEINI>"
                           "</IMPLEMENTATION></SOFTPKG>\n"),
              2);
    struct Case {
        const char* label;
        const char* content;  // what the target's /y.ini holds
        Lines kept;           // lines of it that come back once IniM is gone
    };
    // Section names are expected back in upper case, keys and values as they were: "[s]\nk=v"
    // returns as "[S]" and "k=v". The rows differ in whether keys stand before a section, inside
    // one or both, because keys with no section must survive the round trip too.
    const Case cases[] = {
        {"keys before any section",
         "key=before any section\nother=2\n",
         {"key=before any section", "other=2"}},
        {"one section", "[s]\nk=v\n", {"[S]", "k=v"}},
        {"keys before a section", "lead=1\n[s]\nk=v\n", {"lead=1", "[S]", "k=v"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RtConfiguration* configuration = NewConfiguration("", "", "");
        // This stands for what the target already holds, so the text belongs to no package and
        // must outlast the removal of IniM.
        ASSERT_EQ(LoadINIData(configuration, "/y.ini", c.content), RTPLAN_OK);
        // A package with no INI data comes and goes: /y.ini is never named.
        EXPECT_EQ(LinesFor(InstallNamed(configuration, "IniU"), "/y.ini"), Lines());
        EXPECT_EQ(LinesFor(UninstallNamed(configuration, "IniU"), "/y.ini"), Lines());
        // IniU is already gone here, so this is an export of a configuration with no components
        // that still holds the loaded INI document.
        EXPECT_EQ(LinesFor(RemoveAll(configuration), "/y.ini"), Lines());
        // A package merging into it and leaving again: the file is sent back with the
        // target's own content, never deleted.
        const Lines installed = InstallNamed(configuration, "IniM");
        // Exactly one line may name the file. The test stops here otherwise, because the next step
        // needs that line to find the host file that was sent.
        ASSERT_EQ(LinesFor(installed, "/y.ini").size(), 1u);
        const std::string merged = ReadBytes(SentFile(installed, "/y.ini"));
        EXPECT_NE(merged.find("x=1"), std::string::npos) << merged;
        const Lines removed = UninstallNamed(configuration, "IniM");
        ASSERT_EQ(LinesFor(removed, "/y.ini").size(), 1u) << "the target's own content is sent";
        const std::string back = ReadBytes(SentFile(removed, "/y.ini"));
        EXPECT_EQ(back.find("x=1"), std::string::npos) << back;
        // The content was loaded with bare LF line ends, but the file sent is expected to have CR
        // LF, so each kept line is searched for with that ending.
        for (const std::string& line : c.kept) {
            EXPECT_NE(back.find(line + "\r\n"), std::string::npos) << back;
        }
        EXPECT_EQ(DestroyConfiguration(configuration), RTPLAN_OK);
    }
}

TEST_F(SoundnessTest, ATargetIniFileKeepsTheCallersSpelling) {
    // Two packages name one file in two spellings, and the configuration gets a third from the
    // caller. All of them must land in the same document.
    ASSERT_EQ(AddCatalogue("spelling.cdf",
                           "<SOFTPKG NAME=\"SpellN\" VERSION=\"1.0\"><IMPLEMENTATION>"
                           "<MERGEINI TARGET=\"/app.ini\">[n]\nx=1\n</MERGEINI>"
                           "</IMPLEMENTATION></SOFTPKG>\n"
                           "<SOFTPKG NAME=\"SpellO\" VERSION=\"1.0\"><IMPLEMENTATION>"
                           "<MERGEINI TARGET=\"/App.ini\">[o]\ny=2\n</MERGEINI>"
                           "</IMPLEMENTATION></SOFTPKG>\n"),
              2);
    RtConfiguration* configuration = NewConfiguration("", "", "");
    // Loading comes before the installs, so /APP.INI is the first spelling the configuration sees
    // and the one its scripts must keep using.
    ASSERT_EQ(LoadINIData(configuration, "/APP.INI", "[s]\nk=v\n"), RTPLAN_OK);
    // Installs and removals while another component's data stays in the document.
    for (const Lines& script :
         {InstallNamed(configuration, "SpellN"), InstallNamed(configuration, "SpellO"),
          UninstallNamed(configuration, "SpellO")}) {
        // A braced list is evaluated left to right in full before the loop body starts, so all
        // three changes have been made by the first check. This works because each element holds
        // its script's lines as copied text. In the last script SpellN is still installed, so the
        // document is sent again and not dropped.
        EXPECT_EQ(LinesFor(script, "/APP.INI").size(), 1u);
        EXPECT_EQ(LinesFor(script, "/app.ini"), Lines());
        EXPECT_EQ(LinesFor(script, "/App.ini"), Lines());
    }
    EXPECT_EQ(DestroyConfiguration(configuration), RTPLAN_OK);
}

// ---- stack findings of another configuration -------------------------------------------------

TEST_F(SoundnessTest, StackVerificationAndApplyUseTheFindingsOfTheirConfiguration) {
    // The stack is limited to PPC4, so it fits the first configuration below and not the ARM9 one.
    // StkQ is outside the stack and StkA is required by it, which gives verification one finding
    // of each sort.
    ASSERT_EQ(
        AddCatalogue("stack.cdf",
                     "<SOFTPKG NAME=\"StkA\" VERSION=\"1.0\"><IMPLEMENTATION>"
                     "</IMPLEMENTATION></SOFTPKG>\n"
                     "<SOFTPKG NAME=\"StkQ\" VERSION=\"1.0\"><IMPLEMENTATION>"
                     "</IMPLEMENTATION></SOFTPKG>\n"
                     "<STACK NAME=\"{5A5A0014-0000-4000-8000-000000000001}\" TYPE=\"GOLD\">"
                     "<TITLE>PPC4 only</TITLE><PROCESSOR VALUE=\"PPC4\"/>"
                     "<STACKITEM TYPE=\"REQUIRED\" NAME=\"StkA\" VERSION=\"1.0\"/></STACK>\n"),
        2);
    const std::string name = "{5A5A0014-0000-4000-8000-000000000001}";
    RtConfiguration* c1 = NewConfiguration("PPC4", "", "");
    // Installed so that the configuration holds a component the stack does not name.
    InstallNamed(c1, "StkQ");
    RtStack* stack = StackNamed(c1, name);
    ASSERT_NE(stack, nullptr);
    RtComponent* first[8] = {};
    RtComponent* second[8] = {};
    // The first array receives what is installed but not part of the stack (StkQ), the second what
    // the stack requires and the configuration lacks (StkA).
    ASSERT_EQ(VerifySoftwareStack(c1, stack, first, 8, second, 8, nullptr, 0), RTPLAN_OK);
    EXPECT_EQ(Names(first, 8), Lines{"StkQ"});
    EXPECT_EQ(Names(second, 8), Lines{"StkA"});

    // Another configuration, which the stack does not fit, is listed in between.
    RtConfiguration* c2 = NewConfiguration("ARM9", "", "");
    // The returned handle is ignored; the call is made for the listing it does on c2, which must
    // not disturb the findings held for c1.
    StackNamed(c2, name);
    // A configuration never listed still has no stack to verify.
    RtConfiguration* unlisted = NewConfiguration("PPC4", "", "");
    // The processor is the same as that of c1 and the stack handle is a good one, so the refusal
    // can come only from the stacks of this configuration never having been listed.
    EXPECT_EQ(VerifySoftwareStack(unlisted, stack, nullptr, 0, nullptr, 0, nullptr, 0),
              RTPLAN_INVALID_STACK);

    RtComponent* again1[8] = {};
    RtComponent* again2[8] = {};
    ASSERT_EQ(VerifySoftwareStack(c1, stack, again1, 8, again2, 8, nullptr, 0), RTPLAN_OK);
    EXPECT_EQ(Names(again1, 8), Lines{"StkQ"});
    EXPECT_EQ(Names(again2, 8), Lines{"StkA"});
    // Lists c2 once more, so that apply, like the verification before it, directly follows a
    // listing for another configuration.
    StackNamed(c2, name);
    char script[kScriptSize + 1] = {};
    ASSERT_EQ(ApplySoftwareStack(c1, stack, nullptr, 0, script, kScriptSize), RTPLAN_OK);
    // Applying acts on both findings: StkQ is removed and StkA installed.
    EXPECT_EQ(InstalledNames(c1), Lines{"StkA"});
    for (RtConfiguration* c : {c1, c2, unlisted}) EXPECT_EQ(DestroyConfiguration(c), RTPLAN_OK);
}

// A Visible package among the add-on dependencies: what verification accepts, apply does.
TEST_F(SoundnessTest, AStackWithItsAddonDependenciesIsAppliedAsVerified) {
    // AdX depends on AdD, and the stack lists AdD as ADDONDEP. AdD has no TYPE, so it is an
    // ordinary package that could also be chosen by itself.
    ASSERT_EQ(AddCatalogue("addons.cdf",
                           "<SOFTPKG NAME=\"AdR\" VERSION=\"1.0\"><IMPLEMENTATION>"
                           "</IMPLEMENTATION></SOFTPKG>\n"
                           "<SOFTPKG NAME=\"AdD\" VERSION=\"1.0\"><TITLE>D</TITLE>"
                           "<IMPLEMENTATION></IMPLEMENTATION></SOFTPKG>\n"
                           "<SOFTPKG NAME=\"AdX\" VERSION=\"1.0\"><IMPLEMENTATION>"
                           "<DEPENDENCY><SOFTPKG NAME=\"AdD\" VERSION=\"1.0\"/></DEPENDENCY>"
                           "</IMPLEMENTATION></SOFTPKG>\n"
                           "<STACK NAME=\"{5A5A0014-0000-4000-8000-000000000002}\" TYPE=\"GOLD\">"
                           "<TITLE>With add-ons</TITLE>"
                           "<STACKITEM TYPE=\"REQUIRED\" NAME=\"AdR\" VERSION=\"1.0\"/>"
                           "<STACKITEM TYPE=\"ADDON\" NAME=\"AdX\" VERSION=\"1.0\"/>"
                           "<STACKITEM TYPE=\"ADDONDEP\" NAME=\"AdD\" VERSION=\"1.0\"/>"
                           "</STACK>\n"),
              3);
    RtConfiguration* configuration = NewConfiguration("", "", "");
    RtStack* stack = StackNamed(configuration, "{5A5A0014-0000-4000-8000-000000000002}");
    ASSERT_NE(stack, nullptr);
    // Only AdX is passed; AdD must follow from the dependency, as the final list of three names
    // checks.
    RtComponent* addons[1] = {PackageNamed("AdX")};
    char problems[1024] = {};
    const int32_t verified = VerifySoftwareStackWithAddons(configuration, stack, nullptr, 0,
                                                           nullptr, 0, addons, 1, problems, 1023);
    EXPECT_EQ(verified, RTPLAN_OK) << problems;
    char script[kScriptSize + 1] = {};
    const int32_t applied = ApplySoftwareStackWithAddons(configuration, stack, addons, 1, problems,
                                                         1023, script, kScriptSize);
    // Compared with the result of verification and not with a constant, because the agreement of
    // the two calls is the property under test.
    EXPECT_EQ(applied, verified) << problems;
    Lines installed = InstalledNames(configuration);
    // The order of installation is not part of this test, so the names are sorted before they are
    // compared.
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(installed, (Lines{"AdD", "AdR", "AdX"}));
    EXPECT_EQ(DestroyConfiguration(configuration), RTPLAN_OK);
}

// ---- loading a configuration file -------------------------------------------------------------

TEST_F(SoundnessTest, LoadingAConfigurationLeavesItsFileAlone) {
    // LdB refers to gone.img, which this test never creates. The load must accept the missing
    // file, keep LdB as a component and still not write to its input.
    const std::string text =
        "<?CDF VERSION=\"1.4\"?>\n"
        "<SOFTPKG NAME=\"LdA\" VERSION=\"1.0\"><IMPLEMENTATION></IMPLEMENTATION></SOFTPKG>\n"
        "<SOFTPKG NAME=\"LdB\" VERSION=\"1.0\" RTS=\"gone.img\"><IMPLEMENTATION>"
        "</IMPLEMENTATION></SOFTPKG>\n";
    const std::string path = folder_.Write("config.cdf", text);
    RtConfiguration* loaded = nullptr;
    ASSERT_EQ(LoadConfiguration(path.c_str(), "", "", "", 0, &loaded), RTPLAN_OK);
    // A byte comparison also catches a rewrite that keeps the meaning: the text has bare LF line
    // ends, so even a change to CR LF would show.
    EXPECT_EQ(ReadBytes(path), text);
    EXPECT_EQ(InstalledNames(loaded), (Lines{"LdA", "LdB"}));
    EXPECT_EQ(DestroyConfiguration(loaded), RTPLAN_OK);
}

// ---- a null script buffer of size 0 --------------------------------------------------------

TEST_F(SoundnessTest, ANullScriptBufferOfSizeZeroAsksForNoPath) {
    // NbP installs without conditions, while NbNeeds depends on NbMissing, which this catalogue
    // does not define. The pair separates a refusal for the buffer from a refusal for the
    // dependencies.
    ASSERT_EQ(AddCatalogue("nullbuf.cdf",
                           "<SOFTPKG NAME=\"NbP\" VERSION=\"1.0\"><TITLE>P</TITLE>"
                           "<IMPLEMENTATION></IMPLEMENTATION></SOFTPKG>\n"
                           "<SOFTPKG NAME=\"NbNeeds\" VERSION=\"1.0\"><IMPLEMENTATION>"
                           "<DEPENDENCY><SOFTPKG NAME=\"NbMissing\" VERSION=\"1.0\"/></DEPENDENCY>"
                           "</IMPLEMENTATION></SOFTPKG>\n"
                           "<STACK NAME=\"{5A5A0014-0000-4000-8000-000000000003}\" TYPE=\"GOLD\">"
                           "<TITLE>P only</TITLE>"
                           "<STACKITEM TYPE=\"REQUIRED\" NAME=\"NbP\" VERSION=\"1.0\"/></STACK>\n"),
              2);
    RtComponent* p[1] = {PackageNamed("NbP")};
    RtComponent* needs[1] = {PackageNamed("NbNeeds")};
    struct Case {
        const char* label;
        int32_t size;
        int32_t installed;  // Install of NbP; then Uninstall, Change, UninstallAll and the stack
        Lines after;        // installed after the install
    };
    // With a size of 0 or less the overflow code reports that no path could be returned, yet the
    // install has taken effect, as the names in the last column show. A null buffer with a
    // positive size is a wrong call, refused with nothing installed.
    const Case cases[] = {
        {"size 0", 0, RTPLAN_BUFFER_OVERFLOW, {"NbP"}},
        {"negative size", -5, RTPLAN_BUFFER_OVERFLOW, {"NbP"}},
        {"positive size", 16, RTPLAN_INVALID_ARGUMENTS, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RtConfiguration* configuration = NewConfiguration("", "", "");
        RtStack* stack = StackNamed(configuration, "{5A5A0014-0000-4000-8000-000000000003}");
        char problems[512] = {};
        // Shows which check comes first. With size 16 the arguments are refused before
        // dependencies are looked at, so the problem text stays empty; with 0 or -5 planning runs
        // and NbMissing is reported.
        const int32_t refused = Install(configuration, needs, 1, nullptr, c.size, problems, 511);
        if (c.size > 0) {
            EXPECT_EQ(refused, RTPLAN_INVALID_ARGUMENTS);
            EXPECT_STREQ(problems, "");
        } else {
            EXPECT_EQ(refused, RTPLAN_MISSING_REQUIRED);
            EXPECT_NE(std::string(problems).find("NbMissing"), std::string::npos) << problems;
        }
        EXPECT_EQ(Install(configuration, p, 1, nullptr, c.size, nullptr, 0), c.installed);
        EXPECT_EQ(InstalledNames(configuration), c.after);
        // The refused install left this row empty, so NbP is installed here with a real buffer.
        // The calls below then start from the same state in all rows.
        if (c.size > 0) {
            char script[kScriptSize + 1] = {};
            ASSERT_EQ(Install(configuration, p, 1, script, kScriptSize, nullptr, 0), RTPLAN_OK);
        }
        ASSERT_EQ(InstalledNames(configuration), Lines{"NbP"});
        RtComponent* mine[1] = {InstalledHandles(configuration).front()};
        // The order of these calls matters when they take effect: NbP is removed, put back by
        // Change, removed by UninstallAll and put back by the stack. For the positive size all of
        // them are refused and NbP simply stays.
        EXPECT_EQ(Uninstall(configuration, mine, 1, nullptr, c.size, nullptr, 0), c.installed);
        EXPECT_EQ(Change(configuration, nullptr, 0, p, 1, nullptr, 0, nullptr, 0, nullptr, c.size),
                  c.installed);
        EXPECT_EQ(UninstallAll(configuration, nullptr, c.size), c.installed);
        EXPECT_EQ(ApplySoftwareStack(configuration, stack, nullptr, 0, nullptr, c.size),
                  c.installed);
        EXPECT_EQ(ApplySoftwareStackWithAddons(configuration, stack, nullptr, 0, nullptr, 0,
                                               nullptr, c.size),
                  c.installed);
        // Both routes end with NbP installed: through the stack for sizes 0 and -5, through the
        // refusals for 16.
        EXPECT_EQ(InstalledNames(configuration), Lines{"NbP"});
        EXPECT_EQ(DestroyConfiguration(configuration), RTPLAN_OK);
    }
}

// ---- INI values that look like markup ------------------------------------------------------

TEST_F(SoundnessTest, MarkupInAnIniValueKeepsTheConfigurationWritable) {
    struct Case {
        const char* package;
        const char* value;  // as the package's CDATA text gives it
    };
    // The values cover a tag, the end tag of the element that carries the data, an entity next to
    // a bare "<", and a comment. Inside CDATA "&amp;" is plain text, so it must come back as those
    // five characters and not as "&".
    const Case cases[] = {
        {"MkElement", "<v>"},
        {"MkEndTag", "</MERGEINI>"},
        {"MkEntity", "a&amp;b<c"},
        {"MkComment", "<!-- x -->"},
    };
    std::string body;
    for (const Case& c : cases) {
        // CDATA keeps the reader from taking the value as markup; without it "</MERGEINI>" would
        // end the element early.
        body += std::string("<SOFTPKG NAME=\"") + c.package +
                "\" VERSION=\"1.0\"><IMPLEMENTATION><MERGEINI TARGET=\"/m.ini\"><![CDATA[ [s]\nk=" +
                c.value + "\n]]></MERGEINI></IMPLEMENTATION></SOFTPKG>\n";
    }
    ASSERT_EQ(AddCatalogue("markup.cdf", body), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        // All four packages merge the same key into /m.ini, so each case gets its own
        // configuration to keep the values apart.
        RtConfiguration* configuration = NewConfiguration("", "", "");
        const Lines installed = InstallNamed(configuration, c.package);
        ASSERT_FALSE(installed.empty());
        const std::string sent = ReadBytes(SentFile(installed, "/m.ini"));
        EXPECT_NE(sent.find(std::string("k=") + c.value + "\r\n"), std::string::npos) << sent;
        // The configuration file sent loads back with the component and its value.
        const std::string written = SentFile(installed, "/vtx-rt/system/config.cdf");
        // Loading the written file back proves more than a successful export: a value written
        // without proper quoting would break the parse or lose the component.
        RtConfiguration* loaded = nullptr;
        ASSERT_EQ(LoadConfiguration(written.c_str(), "", "", "", 0, &loaded), RTPLAN_OK);
        ASSERT_EQ(InstalledNames(loaded), Lines{c.package});
        char names[256] = {};
        RtComponent* components[1] = {InstalledHandles(loaded).front()};
        EXPECT_EQ(ListINIFiles(components, 1, names, 255), RTPLAN_OK);
        EXPECT_STREQ(names, "/m.ini");
        EXPECT_EQ(DestroyConfiguration(loaded), RTPLAN_OK);
        // Every later output still works.
        EXPECT_FALSE(RemoveAll(configuration).empty());
        EXPECT_EQ(DestroyConfiguration(configuration), RTPLAN_OK);
    }
}

// A value holding both markup and "]]>" fits in no form of a configuration file.
TEST_F(SoundnessTest, AnIniValueNoFileCanCarryIsRefusedBeforeAnythingChanges) {
    // The value comes from a separate file because "]]>" would end a CDATA section in the
    // catalogue text. The file is written to the folder of the catalogue, which names it without a
    // path.
    folder_.Write("carry.ini", "[s]\nk=<v>]]>\n");
    ASSERT_EQ(AddCatalogue("carry.cdf",
                           "<SOFTPKG NAME=\"CrBad\" VERSION=\"1.0\"><IMPLEMENTATION>"
                           "<MERGEINI FILENAME=\"carry.ini\" TARGET=\"/c.ini\"/>"
                           "</IMPLEMENTATION></SOFTPKG>\n"
                           "<SOFTPKG NAME=\"CrGood\" VERSION=\"1.0\"><IMPLEMENTATION>"
                           "</IMPLEMENTATION></SOFTPKG>\n"),
              2);
    RtConfiguration* configuration = NewConfiguration("", "", "");
    // Installed first so that the refused install has a state to preserve.
    InstallNamed(configuration, "CrGood");
    RtComponent* bad[1] = {PackageNamed("CrBad")};
    char script[kScriptSize + 1] = {};
    // The refusal comes when the change is exported, as a file error and not as a planning result,
    // so the checks below make sure the model was not left half changed.
    EXPECT_EQ(Install(configuration, bad, 1, script, kScriptSize, nullptr, 0),
              RTPLAN_FILE_IO_ERROR);
    EXPECT_EQ(InstalledNames(configuration), Lines{"CrGood"});
    // A successful export afterwards shows that the refused value did not stay behind in the
    // configuration, where it would block later outputs as well.
    EXPECT_FALSE(RemoveAll(configuration).empty());
    EXPECT_EQ(DestroyConfiguration(configuration), RTPLAN_OK);
}

}  // namespace
}  // namespace rtplan::test_support
