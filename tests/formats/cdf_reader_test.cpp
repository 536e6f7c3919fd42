// SPDX-License-Identifier: Apache-2.0
// Tests of the CDF reader: result codes, the version line, the keyword and
// structure rules of the three passes, unterminated elements, the stack-image
// rule, the file-name safety rule, and hostile input.
#include "formats/cdf_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"
#include "formats/ini_data.h"
#include "model/constants.h"
#include "model/dependency.h"
#include "platform/host_services.h"

namespace rtplan::formats {
namespace {

using model::Package;
using model::Section;
using model::SoftwareStack;

using test_support::TempFolder;

// A CDF document around body, as the writer lays it out.
std::string Doc(const std::string& body, const char* version = "1.4") {
    // A null version leaves the version line out, while an empty string writes VERSION="". The
    // text ends in exactly "</INSTALLATION>\n", which the size test relies on when it pads a
    // document just before that tail.
    std::string text = "<?xml version=\"1.0\"?>\n";
    if (version != nullptr) text += std::string("<?CDF VERSION=\"") + version + "\"?>\n";
    return text + "<INSTALLATION>\n" + body + "\n</INSTALLATION>\n";
}

std::string Softpkg(const std::string& name, const std::string& impl = "",
                    const std::string& attrs = "") {
    // The attrs text goes in unescaped straight after VERSION="1", so it must begin with its own
    // space, as in " TYPE=\"HIDDEN\"". The trailing newline lets calls be strung together into one
    // body.
    return "<SOFTPKG NAME=\"" + name + "\" VERSION=\"1\"" + attrs + "><IMPLEMENTATION>" + impl +
           "</IMPLEMENTATION></SOFTPKG>\n";
}

// A read and its outcome as one number: 0 something to take, 1 nothing to take
// (CdfContent::NothingToTake), or the failure's negative code.
struct Read : CdfContent {
    // ReadCdfFile knows only the CdfContent part and cannot set this; ReadInto fills it in after
    // the read.
    int code = 0;
};

int Outcome(model::ResultCode result, const CdfContent& content) {
    // Failure is tested first, so the content is judged only after a successful read. The cast
    // gives the enum's own number, such as -8 for an unreadable file or -11 for a refused version.
    if (result != model::ResultCode::Success) return static_cast<int>(result);
    return content.NothingToTake() ? 1 : 0;
}

// Outcome takes the content by reference, so it sees the lists as the read left them. Whatever r
// held before the call is kept, which the test of appending depends on.
void ReadInto(const std::string& path, Read& r) { r.code = Outcome(ReadCdfFile(path, r), r); }

Read ReadPath(const std::string& path) {
    Read r;
    ReadInto(path, r);
    return r;
}

Read ReadText(const TempFolder& folder, const std::string& text) {
    return ReadPath(folder.Write("t.cdf", text));
}

std::vector<std::string> Names(const std::deque<Package>& packages) {
    // The names come in the order the reader stored them, so comparing them checks the order of
    // the packages as well.
    std::vector<std::string> names;
    for (const Package& p : packages) names.push_back(p.identity.name);
    return names;
}

// ---- compact text forms of what was read -------------------------------------------------

std::string Head(const Package& p) {
    // The nine fields stand in a fixed order that the expected strings of the package tests
    // repeat. The enum is written as its number (0 visible, 1 hidden, 2 system) and hideVersion as
    // 0 or 1.
    return p.identity.name + "|" + p.identity.version.text() + "|" + p.identity.title + "|" +
           p.abstract + "|" + std::to_string(static_cast<int>(p.visibility)) + "|" +
           std::to_string(p.hideVersion) + "|" + p.compatibility.text() + "|" +
           p.oldestCompatibleVersion.text() + "|" + p.rts;
}

std::string Heads(const std::deque<Package>& packages) {
    // Each package ends in a newline, so no package at all gives "", whereas one package with
    // empty fields still gives "||||0|0|||\n".
    std::string text;
    for (const Package& p : packages) text += Head(p) + "\n";
    return text;
}

std::string OsText(const std::vector<model::Identity>& entries) {
    std::string text;
    // Name and version are parted by a space even when both are empty, so an OS element without a
    // value shows up as " ;" and not as nothing.
    for (const model::Identity& e : entries) text += e.name + " " + e.version.text() + ";";
    return text;
}

std::string Joined(const std::vector<std::string>& values) {
    std::string text;
    // The semicolon closes each value and is not put between them, so an empty value would be
    // visible as a lone ";" in the result.
    for (const std::string& v : values) text += v + ";";
    return text;
}

std::string DependencyText(const Package& p) {
    std::string text;
    for (const auto& d : p.dependencies) {
        // The class of the object carries the kind of dependency, so it is read back with casts.
        // Any other class gives "?", which matches no expected string and so fails the comparison.
        const char* kind = dynamic_cast<const model::ExactVersionDependency*>(d.get()) ? "exact"
                           : dynamic_cast<const model::StrictDependency*>(d.get())     ? "strict"
                           : dynamic_cast<const model::LooseDependency*>(d.get())      ? "loose"
                                                                                       : "?";
        text += std::string(kind) + "(" + d->identity.name + "," + d->identity.version.text() +
                "," + d->identity.title + ");";
    }
    return text;
}

std::string CodebaseText(const Package& p) {
    std::string text;
    for (const model::Codebase& c : p.codebases) {
        text += c.fileName + ">" + c.target + "@" + c.version.text() + "#" +
                std::to_string(static_cast<int>(c.kind)) + ";";
    }
    return text;
}

std::string FeatureText(const std::vector<model::Feature>& features) {
    std::string text;
    for (const model::Feature& f : features) {
        // The last number is the SELECT word: 1 for NO, 2 for TARGET, 3 for YESDEPS, and 0 for
        // YES, a missing word or an unknown one.
        text += f.identity.name + "," + f.identity.version.text() + "," + f.identity.title + "," +
                std::to_string(static_cast<int>(f.select)) + ";";
    }
    return text;
}

std::string IniText(const Package& p) {
    std::string text;
    // Files to merge are listed before inline entries, because the package holds them in two
    // lists. The result therefore does not show how the two sorts were mixed in the document.
    for (const model::MergeIniFile& f : p.mergeIniFiles)
        text += "file " + f.fileName + ">" + f.target + ";";
    for (const model::IniEntry& e : p.mergedIni) {
        // Going through WriteIni compares the parsed content and not the raw text. The text
        // "[s]\nk=v\n" comes back as "[S]\nk=v\n\n", with the section name in upper case and an
        // empty line at the end.
        std::string ini = WriteIni(e.content);
        // Line ends become '|' so that an expected value fits on one line: the text above turns
        // into "[S]|k=v||".
        for (char& c : ini) {
            if (c == '\n') c = '|';
        }
        text += "ini " + e.name + "{" + ini + "};";
    }
    return text;
}

std::string StackText(const SoftwareStack& s) {
    // Each list closes its own values with semicolons and is then ended by '|', so empty lists
    // still hold their place. A stack with only the name "in" reads "in|||0|||||".
    std::string text = s.name + "|" + s.title + "|" + s.abstract + "|" +
                       std::to_string(static_cast<int>(s.type)) + "|" + s.group + "|" +
                       OsText(s.osEntries) + "|" + Joined(s.processors) + "|" +
                       Joined(s.deviceClasses) + "|";
    for (const model::StackItem& i : s.items) {
        // Five values per item: name, version, title, oldest compatible version and kind. An item
        // that gives no oldest version shows "0" there and not an empty text, so a bare STACKITEM
        // reads ",,,0,0;".
        text += i.identity.name + "," + i.identity.version.text() + "," + i.identity.title + "," +
                i.oldestCompatible.text() + "," + std::to_string(static_cast<int>(i.kind)) + ";";
    }
    return text;
}

std::string SectionText(const Section& s) {
    // The features come last without a closing '|', so a section that has none ends right after
    // the bar behind its abstract, as in "b||||".
    return s.identity.name + "|" + s.identity.version.text() + "|" + s.identity.title + "|" +
           s.abstract + "|" + FeatureText(s.features);
}

// ---- result codes and the version line ---------------------------------------------------

TEST(CdfReaderTest, VersionLineDecidesAcceptance) {
    struct Case {
        const char* label;
        std::string text;
        int code;
    };
    const std::string body = Softpkg("A");
    // Has no version line of its own, so the cases can place one before, after or inside it.
    const std::string plain = "<?xml version=\"1.0\"?>\n<INSTALLATION>" + body + "</INSTALLATION>";
    // The border lies at 4: 3.10 is still taken, while 10 is refused, so the parts are compared as
    // numbers and not as text. The line is found wherever it stands, even after the last element,
    // but only the first one counts. A 9 in single quotes would be refused if it were read; the
    // expected 0 shows that it is not seen as a version.
    const Case cases[] = {
        {"no version line", Doc(body, nullptr), 0},
        {"empty version", Doc(body, ""), 0},
        {"1.4", Doc(body, "1.4"), 0},
        {"2.0", Doc(body, "2.0"), 0},
        {"3.0", Doc(body, "3.0"), 0},
        {"3.9", Doc(body, "3.9"), 0},
        {"3.10", Doc(body, "3.10"), 0},
        {"4.0", Doc(body, "4.0"), -11},
        {"4", Doc(body, "4"), -11},
        {"4.0.0", Doc(body, "4.0.0"), -11},
        {"4.1", Doc(body, "4.1"), -11},
        {"10", Doc(body, "10"), -11},
        {"line without VERSION", "<?CDF FORMAT=\"9\"?>" + plain, 0},
        {"version in single quotes", "<?CDF VERSION='9'?>" + plain, 0},
        {"version line at the end", plain + "<?CDF VERSION=\"4.0\"?>", -11},
        {"version line inside an element",
         "<INSTALLATION><?CDF VERSION=\"5\"?>" + body + "</INSTALLATION>", -11},
        {"only the first version line counts",
         "<?CDF VERSION=\"1.0\"?><?CDF VERSION=\"5\"?>" + plain, 0},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        Read r = ReadText(folder, c.text);
        EXPECT_EQ(r.code, c.code) << c.label;
        // A refused version must also leave the package list empty, though the SOFTPKG in the body
        // is well formed.
        EXPECT_EQ(r.packages.size(), c.code == 0 ? 1u : 0u) << c.label;
    }
}

TEST(CdfReaderTest, ResultCodesAndUntouchedLists) {
    TempFolder folder;
    const std::string tail = "</INSTALLATION>\n";
    std::string exact = Doc(Softpkg("A"));
    // The blanks go in before the closing tag, so the document stays whole while it grows to
    // exactly 1048576 bytes. Both arguments are worked out from the old size before the insertion
    // changes it.
    exact.insert(exact.size() - tail.size(), std::string(1048576 - exact.size(), ' '));
    // The two size cases mean something only if the text sits right at the limit, so the test
    // stops here when the padding is off by even one byte.
    ASSERT_EQ(exact.size(), 1048576u);
    struct Case {
        const char* label;
        std::string path;
        int code;
        std::size_t packages;
    };
    // A file that can be read but holds nothing gives 1, even at zero bytes, while one that cannot
    // be taken as a file or exceeds 1 MiB gives -8. A lone stack or section is enough for 0,
    // although no package is found.
    const Case cases[] = {
        {"missing file", folder.path() + "/none.cdf", -8, 0},
        {"a folder", folder.path(), -8, 0},
        {"empty path", "", -8, 0},
        {"exactly 1 MiB", folder.Write("exact.cdf", exact), 0, 1},
        {"one byte more", folder.Write("over.cdf", exact + " "), -8, 0},
        {"declaration and version line only",
         folder.Write("empty.cdf", "<?xml version=\"1.0\"?>\n<?CDF VERSION=\"1.4\"?>\n"), 1, 0},
        {"empty file", folder.Write("zero.cdf", ""), 1, 0},
        {"refused version", folder.Write("v5.cdf", Doc(Softpkg("A"), "5")), -11, 0},
        {"a stack only", folder.Write("stack.cdf", Doc("<STACK NAME=\"{S}\"/>")), 0, 0},
        {"a section only", folder.Write("sect.cdf", Doc("<SECTION NAME=\"S\" VERSION=\"1\"/>")), 0,
         0},
    };
    for (const Case& c : cases) {
        // The code is taken from a read that starts with empty lists; the second read below starts
        // with old entries and checks only the lists.
        EXPECT_EQ(ReadPath(c.path).code, c.code) << c.label;
        // The reader appends: what the lists held before stays in front, and a
        // failed read leaves them as they were.
        Read r;
        r.packages.emplace_back("old", "1", model::Visibility::Visible, "", 0);
        r.stacks.emplace_back("old");
        r.sections.emplace_back();
        ReadInto(c.path, r);
        // The old entry counts for one, so the "exactly 1 MiB" case must give 1 + 1 = 2 packages
        // and a failed read must still give 1.
        ASSERT_EQ(r.packages.size(), 1 + c.packages) << c.label;
        EXPECT_EQ(r.packages[0].identity.name, "old") << c.label;
        // Stacks and sections are compared for failures only, because a successful case such as "a
        // stack only" rightly makes one of these lists longer.
        if (c.code < 0) {
            EXPECT_EQ(r.stacks.size(), 1u) << c.label;
            EXPECT_EQ(r.sections.size(), 1u) << c.label;
        }
    }
}

// ---- package pass ------------------------------------------------------------------------

TEST(CdfReaderTest, SoftpkgAttributesAndKeywords) {
    struct Case {
        const char* label;
        std::string body;
        std::string
            heads;  // name|version|title|abstract|visibility|hideVersion|compatibility|oldest|rts
    };
    // The seventh field repeats VERSION when COMPATIBILITY is absent, so version 1.0 alone gives
    // "A|1.0|||0|0|1.0||". TYPE and HIDEVERSION words must match exactly; an unknown one drops
    // that SOFTPKG, and the B after it is still read. A name is upper-cased only when it has both
    // braces. A CR or LF in a title or abstract becomes a blank.
    const Case cases[] = {
        {"plain", "<SOFTPKG NAME=\"A\" VERSION=\"1.0\"><IMPLEMENTATION/></SOFTPKG>",
         "A|1.0|||0|0|1.0||\n"},
        {"no IMPLEMENTATION", "<SOFTPKG NAME=\"A\" VERSION=\"1\"><TITLE>t</TITLE></SOFTPKG>", ""},
        {"NAME missing", "<SOFTPKG VERSION=\"1\"><IMPLEMENTATION/></SOFTPKG>", ""},
        {"VERSION missing", "<SOFTPKG NAME=\"A\"><IMPLEMENTATION/></SOFTPKG>", ""},
        {"empty values count as present",
         "<SOFTPKG NAME=\"\" VERSION=\"\"><IMPLEMENTATION/></SOFTPKG>", "||||0|0|||\n"},
        {"TYPE words",
         Softpkg("H", "", " TYPE=\"HIDDEN\"") + Softpkg("S", "", " TYPE=\"SYSTEM\"") +
             Softpkg("V", "", " TYPE=\"VISIBLE\""),
         "H|1|||1|0|1||\nS|1|||2|0|1||\nV|1|||0|0|1||\n"},
        {"TYPE in lower case passes the SOFTPKG over",
         Softpkg("X", "", " TYPE=\"hidden\"") + Softpkg("B"), "B|1|||0|0|1||\n"},
        {"HIDEVERSION words",
         Softpkg("Y", "", " HIDEVERSION=\"YES\"") + Softpkg("N", "", " HIDEVERSION=\"NO\""),
         "Y|1|||0|1|1||\nN|1|||0|0|1||\n"},
        {"other HIDEVERSION passes the SOFTPKG over",
         Softpkg("X", "", " HIDEVERSION=\"yes\"") + Softpkg("B"), "B|1|||0|0|1||\n"},
        {"GUID name upper-cased", Softpkg("{ab-cd}"), "{AB-CD}|1|||0|0|1||\n"},
        {"half a GUID stays", Softpkg("{ab") + Softpkg("ab}"),
         "{ab|1|||0|0|1||\nab}|1|||0|0|1||\n"},
        {"COMPATIBILITY and OLDESTCOMPATIBLEVERSION",
         "<SOFTPKG NAME=\"A\" VERSION=\"2.0.1\" COMPATIBILITY=\"2.0\" "
         "OLDESTCOMPATIBLEVERSION=\"1.5\">"
         "<IMPLEMENTATION/></SOFTPKG>",
         "A|2.0.1|||0|0|2.0|1.5|\n"},
        {"VERSION found after OLDESTCOMPATIBLEVERSION",
         "<SOFTPKG OLDESTCOMPATIBLEVERSION=\"0.5\" NAME=\"A\" "
         "VERSION=\"3\"><IMPLEMENTATION/></SOFTPKG>",
         "A|3|||0|0|3|0.5|\n"},
        {"title and abstract flattened",
         "<SOFTPKG NAME=\"A\" "
         "VERSION=\"1\"><TITLE>a\nb</TITLE><ABSTRACT>x\ry\n</ABSTRACT><TITLE>2nd</TITLE>"
         "<IMPLEMENTATION/></SOFTPKG>",
         "A|1|a b|x y |0|0|1||\n"},
        {"the first TITLE anywhere, here a dependency's",
         Softpkg("P",
                 "<DEPENDENCY><SOFTPKG NAME=\"Q\" VERSION=\"1\"><TITLE>from "
                 "dep</TITLE></SOFTPKG></DEPENDENCY>"),
         "P|1|from dep||0|0|1||\n"},
        {"two IMPLEMENTATIONs make two packages",
         "<SOFTPKG NAME=\"T\" "
         "VERSION=\"2\"><TITLE>tt</TITLE><ABSTRACT>ab</ABSTRACT><IMPLEMENTATION/>"
         "<IMPLEMENTATION></IMPLEMENTATION></SOFTPKG>",
         "T|2|tt|ab|0|0|2||\nT|2|tt|ab|0|0|2||\n"},
        {"SOFTPKG inside INSTALLATION and deeper", "<A><B>" + Softpkg("D") + "</B></A>",
         "D|1|||0|0|1||\n"},
        {"a nested SOFTPKG is no package, its IMPLEMENTATION is the outer one's",
         "<SOFTPKG NAME=\"O\" VERSION=\"1\"><FEATURE><SOFTPKG NAME=\"F\" "
         "VERSION=\"1\"><IMPLEMENTATION/>"
         "</SOFTPKG></FEATURE></SOFTPKG>",
         "O|1|||0|0|1||\n"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        Read r = ReadText(folder, Doc(c.body));
        // These bodies hold no stacks or sections, so an expected empty text also means a code of
        // 1.
        EXPECT_EQ(r.code, c.heads.empty() ? 1 : 0) << c.label;
        EXPECT_EQ(Heads(r.packages), c.heads) << c.label;
    }
}

TEST(CdfReaderTest, ImplementationContents) {
    using Field = std::function<std::string(const Package&)>;
    // Here the processors are one comma-joined string and not a list. The elements "arm", "", no
    // VALUE and "x86" give "ARM,X86", so those without a value leave no gap between commas.
    const Field processors = [](const Package& p) { return p.processors; };
    // Values are upper-cased and empty ones dropped, so "d1", "" and "D2" become two entries.
    const Field devices = [](const Package& p) { return Joined(p.deviceClasses); };
    // Unlike processors and device classes, an OS element without a value is kept as an empty
    // entry, and a missing or empty OSVERSION leaves the version blank.
    const Field os = [](const Package& p) { return OsText(p.osEntries); };
    // Without TARGET the target is the file name as written, but TARGET="" stays empty. Only the
    // file name has its backslashes turned, so "bin\x.o" alone gives the file "bin/x.o" with the
    // target "bin\x.o". A CODEBASE without FILENAME is still kept, with an empty name.
    const Field codebases = CodebaseText;
    // Only the exact words EXACT and STRICT choose those classes; "strict" or no TYPE gives a
    // loose dependency. One without an inner SOFTPKG is kept with empty fields, as in
    // "exact(,,);".
    const Field dependencies = DependencyText;
    // The two forms treat names differently: {f1} in an inner SOFTPKG becomes {F1}, while {f2} in
    // the NAME attribute stays as written. A feature that has no name in either form is dropped,
    // which is why the row with six elements expects four.
    const Field features = [](const Package& p) { return FeatureText(p.features); };
    // A missing or empty TARGET means /vtx-rt.ini. An inline target loses its drive and has its
    // backslashes turned, so "c:\Data\X.ini" becomes "/Data/X.ini". Targets are matched without
    // regard to case: text for /VTX-RT.INI replaces the earlier content, and the entry keeps its
    // first spelling. An element with neither a file name nor text adds nothing.
    const Field ini = IniText;
    struct Case {
        const char* label;
        std::string impl;
        Field field;
        std::string expected;
    };
    const Case cases[] = {
        {"processors joined upper-cased",
         "<PROCESSOR VALUE=\"arm\"/><PROCESSOR VALUE=\"\"/><PROCESSOR/>"
         "<PROCESSOR VALUE=\"x86\"/>",
         processors, "ARM,X86"},
        {"device classes",
         "<DEVICECLASS VALUE=\"d1\"/><DEVICECLASS VALUE=\"\"/><DEVICECLASS VALUE=\"D2\"/>", devices,
         "D1;D2;"},
        {"OS entries",
         "<OS VALUE=\"Nimbus\"><OSVERSION VALUE=\"13.1\"/></OS><OS VALUE=\"B\"/><OS/>"
         "<OS VALUE=\"C\"><OSVERSION/></OS>",
         os, "Nimbus 13.1;B ; ;C ;"},
        {"OS with two OSVERSIONs takes the first",
         "<OS VALUE=\"A\"><OSVERSION VALUE=\"1\"/><OSVERSION VALUE=\"2\"/></OS>", os, "A 1;"},
        {"codebase targets and kinds",
         "<CODEBASE FILENAME=\"a\" TARGET=\"/t/a\" VERSION=\"1.2\"/><CODEBASE FILENAME=\"/h/b\"/>"
         "<CODEBASE FILENAME=\"c\" TARGET=\"\" TYPE=\"OPTIONAL\"/><CODEBASE FILENAME=\"d\" "
         "TYPE=\"SYSTEM\"/>"
         "<CODEBASE FILENAME=\"e\" TYPE=\"system\"/><CODEBASE TARGET=\"/t/f\"/>",
         codebases, "a>/t/a@1.2#0;/h/b>/h/b@#0;c>@#1;d>d@#2;e>e@#0;>/t/f@#0;"},
        {"backslashes of a host file name become slashes, the target stays",
         "<CODEBASE FILENAME=\"bin\\x.o\"/><CODEBASE FILENAME=\"c:\\h\\y\" TARGET=\"/t\\y\"/>",
         codebases, "bin/x.o>bin\\x.o@#0;c:/h/y>/t\\y@#0;"},
        {"dependency classes",
         "<DEPENDENCY TYPE=\"EXACT\"><SOFTPKG NAME=\"e\" VERSION=\"1\"/></DEPENDENCY>"
         "<DEPENDENCY TYPE=\"STRICT\"><SOFTPKG NAME=\"s\" VERSION=\"2\"/></DEPENDENCY>"
         "<DEPENDENCY TYPE=\"strict\"><SOFTPKG NAME=\"l\" VERSION=\"3\"/></DEPENDENCY>"
         "<DEPENDENCY><SOFTPKG NAME=\"n\" VERSION=\"4\"/></DEPENDENCY>",
         dependencies, "exact(e,1,);strict(s,2,);loose(l,3,);loose(n,4,);"},
        {"dependency name, title and an empty one",
         "<DEPENDENCY><SOFTPKG NAME=\"{dd}\" "
         "VERSION=\"1\"><TITLE>D\nt</TITLE></SOFTPKG></DEPENDENCY>"
         "<DEPENDENCY TYPE=\"EXACT\"></DEPENDENCY>",
         dependencies, "loose({DD},1,D t);exact(,,);"},
        {"features in both forms",
         "<FEATURE SELECT=\"NO\"><SOFTPKG NAME=\"{f1}\" "
         "VERSION=\"1\"><TITLE>T\n1</TITLE></SOFTPKG></FEATURE>"
         "<FEATURE SELECT=\"TARGET\" NAME=\"{f2}\" VERSION=\"2\" TITLE=\"x\ny\"/>"
         "<FEATURE SELECT=\"YESDEPS\"><SOFTPKG NAME=\"f3\" VERSION=\"3\"/></FEATURE>"
         "<FEATURE SELECT=\"maybe\" NAME=\"f4\"/><FEATURE><SOFTPKG "
         "VERSION=\"5\"/></FEATURE><FEATURE SELECT=\"NO\"/>",
         features, "{F1},1,T 1,1;{f2},2,x y,2;f3,3,,3;f4,,,0;"},
        {"inline MERGEINI without target", "<MERGEINI>[s]\nk=v\n</MERGEINI>", ini,
         "ini /vtx-rt.ini{[S]|k=v||};"},
        {"inline MERGEINI in CDATA, target normalised",
         "<MERGEINI TARGET=\"c:\\Data\\X.ini\"><![CDATA[[a]\nk=1;]]></MERGEINI>", ini,
         "ini /Data/X.ini{[A]|k=1;||};"},
        {"file MERGEINI forms",
         "<MERGEINI FILENAME=\"a.ini\" TARGET=\"/A.ini\"/><MERGEINI FILENAME=\"sub\\b.ini\"/>"
         "<MERGEINI FILENAME=\"c.ini\" TARGET=\"\"/><MERGEINI TARGET=\"/only.ini\"></MERGEINI>",
         ini, "file a.ini>/A.ini;file sub/b.ini>/vtx-rt.ini;file c.ini>/vtx-rt.ini;"},
        {"a MERGEINI naming a file and carrying text does both",
         "<MERGEINI FILENAME=\"f.ini\" TARGET=\"/t.ini\">[x]\ny=2</MERGEINI>", ini,
         "file f.ini>/t.ini;ini /t.ini{[X]|y=2||};"},
        {"inline text for the same target replaces the earlier",
         "<MERGEINI>[a]\nk=1</MERGEINI><MERGEINI TARGET=\"/VTX-RT.INI\">[b]\nm=2</MERGEINI>", ini,
         "ini /vtx-rt.ini{[B]|m=2||};"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        Read r = ReadText(folder, Doc(Softpkg("P", c.impl)));
        // The next line takes the first package, so the test has to stop here if the read gave
        // none.
        ASSERT_EQ(r.packages.size(), 1u) << c.label;
        EXPECT_EQ(c.field(r.packages[0]), c.expected) << c.label;
    }
}

// ---- stack and section passes ------------------------------------------------------------

TEST(CdfReaderTest, StackPass) {
    struct Case {
        const char* label;
        std::string body;
        std::string stacks;  // StackText of each, one a line
    };
    // This is the name a stack keeps when its element has no NAME attribute; NAME="" replaces it
    // with an empty one.
    const std::string nullGuid = model::NullGuid;
    // Type numbers are 0 for GOLD or no TYPE, 1 for PREDEFINED and 2 for USERDEFINED; for items
    // ADDON is 1, ADDONDEP is 2 and anything else is 0. An unknown stack TYPE does not drop the
    // stack, as it would a SOFTPKG: the name stays, the rest of the element is ignored, and the
    // next stack is read as usual.
    const Case cases[] = {
        {"every field",
         "<STACK NAME=\"{ab-cd}\" TYPE=\"PREDEFINED\" "
         "GROUP=\"{gg}\"><TITLE>L1\nL2</TITLE><ABSTRACT>Ab</ABSTRACT>"
         "<OS VALUE=\"RTOS\"><OSVERSION VALUE=\"12\"/></OS><OS/><PROCESSOR "
         "VALUE=\"ppc\"/><PROCESSOR VALUE=\"x86\"/>"
         "<DEVICECLASS VALUE=\"d\"/><STACKITEM NAME=\"{it}\" VERSION=\"1.0\" TITLE=\"T\nI\" "
         "TYPE=\"ADDON\" "
         "OLDESTCOMPATIBLEVERSION=\"0.5\"/><STACKITEM NAME=\"p2\" VERSION=\"2\" TYPE=\"ADDONDEP\"/>"
         "<STACKITEM NAME=\"p3\" TYPE=\"addon\"/><STACKITEM/></STACK>",
         "{AB-CD}|L1 L2|Ab|1|{GG}|RTOS 12; ;|PPC;X86;|D;|{IT},1.0,T "
         "I,0.5,1;p2,2,,0,2;p3,,,0,0;,,,0,0;\n"},
        {"no NAME keeps the null GUID", "<STACK TYPE=\"USERDEFINED\"><TITLE>x</TITLE></STACK>",
         nullGuid + "|x||2|||||\n"},
        {"empty NAME and GROUP are kept", "<STACK NAME=\"\" GROUP=\"\" TYPE=\"GOLD\"/>",
         "|||0|||||\n"},
        {"unknown TYPE keeps only the name",
         "<STACK NAME=\"bad\" TYPE=\"SILVER\" GROUP=\"g\"><TITLE>X</TITLE><STACKITEM "
         "NAME=\"q\"/></STACK>"
         "<STACK NAME=\"next\"/>",
         "bad|||0|||||\nnext|||0|||||\n"},
        {"stacks at any depth, empty TITLE leaves the title",
         "<A><STACK NAME=\"in\"><TITLE></TITLE></STACK></A>", "in|||0|||||\n"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        Read r = ReadText(folder, Doc(c.body));
        std::string got;
        for (const SoftwareStack& s : r.stacks) got += StackText(s) + "\n";
        EXPECT_EQ(got, c.stacks) << c.label;
        // Reading does not mark a stack as valid, however complete its element is; the flag has to
        // be still false here.
        for (const SoftwareStack& s : r.stacks) EXPECT_FALSE(s.valid) << c.label;
    }
}

TEST(CdfReaderTest, SectionPass) {
    struct Case {
        const char* label;
        std::string body;
        std::string sections;
    };
    // Section names stay as written, and a line break in the TITLE attribute is kept, though one
    // in the ABSTRACT element becomes a blank. A section needs both NAME and VERSION, but an empty
    // VERSION counts as present. Q has no IMPLEMENTATION and so makes no package, yet the section
    // inside it is found.
    const Case cases[] = {
        {"both feature forms, names as written",
         "<SECTION NAME=\"{s1}\" VERSION=\"1.0\" TITLE=\"T\nx\"><ABSTRACT>A\nb</ABSTRACT>"
         "<FEATURE NAME=\"{f}\" VERSION=\"2\" TITLE=\"t\" SELECT=\"NO\"/>"
         "<FEATURE SELECT=\"YES\"><SOFTPKG NAME=\"{g}\" VERSION=\"3\"/></FEATURE></SECTION>",
         "{s1}|1.0|T\nx|A b|{f},2,t,1;{G},3,,0;\n"},
        {"NAME or VERSION missing",
         "<SECTION NAME=\"a\"/><SECTION VERSION=\"1\"/><SECTION NAME=\"b\" VERSION=\"\"/>",
         "b||||\n"},
        {"sections inside packages are found too",
         Softpkg("P") +
             "<SOFTPKG NAME=\"Q\" VERSION=\"1\"><SECTION NAME=\"in\" VERSION=\"1\"/></SOFTPKG>",
         "in|1|||\n"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        Read r = ReadText(folder, Doc(c.body));
        std::string got;
        for (const Section& s : r.sections) got += SectionText(s) + "\n";
        EXPECT_EQ(got, c.sections) << c.label;
    }
}

// ---- elements without their end tag -------------------------------------------------------

TEST(CdfReaderTest, UnterminatedLastElements) {
    struct Case {
        const char* label;
        std::string text;  // written as is: the file ends where the element does
        std::function<std::string(const Read&)> field;
        std::string expected;
    };
    const auto names = [](const Read& r) { return Joined(Names(r.packages)); };
    // The word "none" tells a read without packages apart from a first package whose processor
    // text is empty.
    const auto first = [](const Read& r) {
        return r.packages.empty() ? std::string("none") : r.packages[0].processors;
    };
    // Leaves both SOFTPKG and IMPLEMENTATION open. It is a plain character pointer, so it must be
    // turned into a std::string before more text can be added to it.
    const auto impl =
        "<SOFTPKG NAME=\"A\" VERSION=\"1\"><IMPLEMENTATION><PROCESSOR VALUE=\"arm\"/>";
    // What happens at the end of the text depends on the element. An open PROCESSOR, CODEBASE,
    // DEPENDENCY, STACK, STACKITEM or SECTION is taken with what it has so far, while an open
    // FEATURE or MERGEINI is dropped. An open IMPLEMENTATION is taken if something follows its
    // start tag, and dropped if nothing does.
    const Case cases[] = {
        {"last SOFTPKG without end tag", std::string(impl) + "</IMPLEMENTATION>", first, "ARM"},
        {"SOFTPKG start tag without >", Softpkg("B") + "<SOFTPKG NAME=\"C\" VERSION=\"1\"", names,
         "B;"},
        {"IMPLEMENTATION without end tag", impl, first, "ARM"},
        {"empty unterminated IMPLEMENTATION is dropped",
         "<SOFTPKG NAME=\"A\" VERSION=\"1\"><IMPLEMENTATION>", names, ""},
        {"unterminated PROCESSOR with attributes",
         "<SOFTPKG NAME=\"A\" VERSION=\"1\"><IMPLEMENTATION><PROCESSOR VALUE=\"x\">", first, "X"},
        {"unterminated CODEBASE is taken",
         "<SOFTPKG NAME=\"A\" VERSION=\"1\"><IMPLEMENTATION><CODEBASE FILENAME=\"f\">",
         [](const Read& r) {
             // Without this guard a lost package would mean reading the first entry of an empty
             // list, and the case could not report a plain mismatch.
             return r.packages.empty() ? std::string("none") : CodebaseText(r.packages[0]);
         },
         "f>f@#0;"},
        {"unterminated FEATURE is dropped",
         std::string(impl) + "<FEATURE SELECT=\"NO\"><SOFTPKG NAME=\"F\" VERSION=\"1\"/>",
         [](const Read& r) { return std::to_string(r.packages.at(0).features.size()); }, "0"},
        {"unterminated MERGEINI is dropped",
         std::string(impl) + "<MERGEINI TARGET=\"/u.ini\">[s]\nk=v\n",
         [](const Read& r) { return IniText(r.packages.at(0)); }, ""},
        {"unterminated DEPENDENCY is taken",
         std::string(impl) + "<DEPENDENCY><SOFTPKG NAME=\"d\" VERSION=\"1\"/>",
         [](const Read& r) { return DependencyText(r.packages.at(0)); }, "loose(d,1,);"},
        {"crossed end tags: the first SOFTPKG runs to the end",
         "<SOFTPKG NAME=\"A\" VERSION=\"1\"><IMPLEMENTATION><PROCESSOR "
         "VALUE=\"arm\"/></IMPLEMENTATION>"
         "<X></SOFTPKG></X>\n" +
             Softpkg("B", "<PROCESSOR VALUE=\"x86\"/>"),
         [](const Read& r) {
             // The end tag inside X does not close the first SOFTPKG, so that element runs on over
             // B. B's IMPLEMENTATION then counts as the second one of A, which gives A twice, once
             // with ARM and once with X86, and no package named B.
             std::string t;
             for (const Package& p : r.packages) t += p.identity.name + ":" + p.processors + ";";
             return t;
         },
         "A:ARM;A:X86;"},
        {"unterminated STACK with content", "<STACK><TITLE>t</TITLE>",
         [](const Read& r) {
             // The name is the null GUID because the STACK has no NAME, and the title shows that
             // the content before the cut was read.
             return r.stacks.empty() ? std::string("none") : StackText(r.stacks[0]);
         },
         std::string(model::NullGuid) + "|t||0|||||"},
        {"unterminated STACKITEM with content", "<STACK><STACKITEM NAME=\"i\" VERSION=\"1\">x",
         [](const Read& r) {
             // The item is open too, with only the text "x" after its start tag; its attributes
             // are enough for it to be taken.
             return r.stacks.empty() ? std::string("none") : StackText(r.stacks[0]);
         },
         std::string(model::NullGuid) + "|||0|||||i,1,,0,0;"},
        {"unterminated SECTION", "<SECTION NAME=\"s\" VERSION=\"1\"><FEATURE NAME=\"f\"/>",
         [](const Read& r) {
             // The FEATURE is closed in itself here and only the SECTION is left open, so the
             // feature is kept, unlike the open FEATURE further up.
             return r.sections.empty() ? std::string("none") : SectionText(r.sections[0]);
         },
         "s|1|||f,,,0;"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        Read r = ReadText(folder, c.text);
        EXPECT_EQ(c.field(r), c.expected) << c.label;
    }
}

// ---- the stack-image rule ----------------------------------------------------------------

TEST(CdfReaderTest, MissingStackImageEndsTheRead) {
    struct Case {
        const char* label;
        std::string rts;   // as written in the RTS attribute; "@" stands for the fixture folder
        bool imageExists;  // whether the fixture creates image.rts beside the CDF file
        // True when the read must stop at package B because its image cannot be found.
        bool missing;
    };
    // The row with "@/sub" needs no image, because writing the CDF file itself creates that
    // folder. An empty RTS counts as no image to look for, so the read goes on.
    const Case cases[] = {
        {"absolute, present", "@/sub/image.rts", true, false},
        {"relative to the CDF folder", "image.rts", true, false},
        {"relative with backslashes", "..\\sub\\image.rts", true, false},
        {"a folder counts as present", "@/sub", false, false},
        {"empty RTS tests nothing", "", false, false},
        {"absolute, missing", "@/sub/image.rts", false, true},
        {"relative, missing", "image.rts", false, true},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps an image written for one row from being found by the
        // "missing" rows that follow.
        TempFolder folder;
        if (c.imageExists) folder.Write("sub/image.rts", "img");
        std::string rts = c.rts;
        // Only a leading "@" is replaced, which makes the path absolute; the other rows reach the
        // reader as they stand in the table.
        if (!rts.empty() && rts[0] == '@') rts = folder.path() + rts.substr(1);
        // B carries the RTS, with A and a stack before it and C after it. The package names then
        // show whether the read stopped at B or went on to C.
        const std::string body = Softpkg("A") + "<STACK NAME=\"{S}\"/>" +
                                 Softpkg("B", "", " RTS=\"" + rts + "\"") + Softpkg("C");
        std::string path = folder.Write("sub/t.cdf", Doc(body));
        // The test of a relative RTS must not depend on the current directory.
        Read r = ReadPath(path);
        EXPECT_EQ(r.missingStackImage, c.missing) << c.label;
        // Deleting the stale file is the callers' decision.
        EXPECT_EQ(access(path.c_str(), F_OK), 0) << c.label;
        // When the image is missing, A stays in the list although the code is 1, the number for
        // nothing to take. A caller must therefore look at the result and not just at whether the
        // package list is empty.
        if (c.missing) {
            EXPECT_EQ(r.code, 1) << c.label;
            EXPECT_EQ(Joined(Names(r.packages)), "A;") << c.label;
        } else {
            EXPECT_EQ(r.code, 0) << c.label;
            EXPECT_EQ(Joined(Names(r.packages)), "A;B;C;") << c.label;
            // The attribute is stored unchanged: "..\sub\image.rts" keeps its backslashes and is
            // not replaced by the path that was tested.
            EXPECT_EQ(r.packages[1].rts, c.rts.empty() ? std::string() : rts) << c.label;
        }
    }
}

TEST(CdfReaderTest, MissingStackImageIsTestedBeforeTheKeywords) {
    TempFolder folder;
    std::string path = folder.Write("t.cdf", Doc("<SOFTPKG NAME=\"A\" VERSION=\"1\" TYPE=\"odd\" "
                                                 "RTS=\"gone.rts\"><IMPLEMENTATION/></SOFTPKG>"));
    // TYPE="odd" alone would also pass the SOFTPKG over and give a code of 1. Only the
    // missingStackImage flag proves that the image was tested before the type word was turned
    // down.
    const Read r = ReadPath(path);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.missingStackImage);
}

// ---- the file-name safety rule -----------------------------------------------------------

TEST(CdfReaderTest, TabOrLineBreakInFileNamesPassesTheSoftpkgOver) {
    struct Case {
        const char* label;
        std::string body;
        std::string names;
    };
    // Puts the faulty package between two good ones, so that "G1;G2;" proves both that it was
    // dropped and that reading went on after it.
    const auto bad = [](const std::string& impl) {
        return Softpkg("G1") + Softpkg("BAD", impl) + Softpkg("G2");
    };
    // One bad name drops the whole SOFTPKG: with the fault in the second IMPLEMENTATION, the first
    // one gives no package either. The rule covers the file name and target of CODEBASE and
    // MERGEINI, inline text included, but not titles or the INI text itself, where a TAB is
    // allowed.
    const Case cases[] = {
        {"TAB in CODEBASE FILENAME", bad("<CODEBASE FILENAME=\"a\tb\" TARGET=\"/t\"/>"), "G1;G2;"},
        {"CR in CODEBASE FILENAME", bad("<CODEBASE FILENAME=\"a\rb\" TARGET=\"/t\"/>"), "G1;G2;"},
        {"LF in CODEBASE TARGET", bad("<CODEBASE FILENAME=\"a\" TARGET=\"/t\nx\"/>"), "G1;G2;"},
        {"LF in FILENAME without TARGET", bad("<CODEBASE FILENAME=\"a\nb\"/>"), "G1;G2;"},
        {"TAB in MERGEINI FILENAME", bad("<MERGEINI FILENAME=\"m\t.ini\"/>"), "G1;G2;"},
        {"LF in MERGEINI TARGET of inline text",
         bad("<MERGEINI TARGET=\"/m\n.ini\">[s]\nk=v</MERGEINI>"), "G1;G2;"},
        {"only in the second IMPLEMENTATION",
         "<SOFTPKG NAME=\"BAD\" VERSION=\"1\"><IMPLEMENTATION><CODEBASE "
         "FILENAME=\"ok\"/></IMPLEMENTATION>"
         "<IMPLEMENTATION><CODEBASE FILENAME=\"x\" TARGET=\"/t\ty\"/></IMPLEMENTATION></SOFTPKG>" +
             Softpkg("G"),
         "G;"},
        {"TAB in a title and in INI text is free text",
         "<SOFTPKG NAME=\"T\" VERSION=\"1\"><TITLE>x\ty</TITLE><IMPLEMENTATION><CODEBASE "
         "FILENAME=\"ok\"/>"
         "<MERGEINI>[s]\nk=a\tb\n</MERGEINI></IMPLEMENTATION></SOFTPKG>",
         "T;"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        Read r = ReadText(folder, Doc(c.body));
        EXPECT_EQ(Joined(Names(r.packages)), c.names) << c.label;
    }
}

// ---- hostile input -----------------------------------------------------------------------

// Serves one text for every file read, so that thousands of inputs need no files.
class TextHost : public platform::PosixHostServices {
public:
    // The path is ignored and a copy of the text is returned, so a read through this host does not
    // fail for want of a file.
    std::optional<std::string> ReadFileBytes(const std::string&) override { return text; }
    // Reports success without touching the disk, so a removal asked of this host has no effect.
    bool RemoveFile(const std::string&) override { return true; }
    // ReadServed sets this before each read; it holds one input at a time.
    std::string text;
};

// Works only while a ScopedHostOverride for this host is in force, because the path it passes does
// not exist on disk. Each call starts with new content, so one input cannot affect the outcome of
// the next.
int ReadServed(TextHost& host, const std::string& text) {
    host.text = text;
    CdfContent content;
    return Outcome(ReadCdfFile("/nonexistent/t.cdf", content), content);
}

// The full set of codes the hostile inputs may end in: something taken, nothing to take,
// unreadable or refused version. Any other number fails, and so would a crash or a hang, since the
// test would not get this far.
bool IsReaderResult(int code) { return code == 0 || code == 1 || code == -8 || code == -11; }

TEST(CdfReaderTest, EveryPrefixOfAFileReadsToACode) {
    // Holds a stack, a package and a section with most of their inner elements, a CDATA part and a
    // comment, so that the cuts fall inside many kinds of tag, attribute and text.
    const std::string full = Doc(
        "<STACK NAME=\"{s}\" TYPE=\"GOLD\"><TITLE>t</TITLE><OS VALUE=\"o\"><OSVERSION "
        "VALUE=\"1\"/></OS>"
        "<STACKITEM NAME=\"a\" VERSION=\"1\"/></STACK>"
        "<SOFTPKG NAME=\"{a}\" VERSION=\"1\" TYPE=\"HIDDEN\" "
        "RTS=\"\"><TITLE>A</TITLE><ABSTRACT>x</ABSTRACT>"
        "<IMPLEMENTATION><CODEBASE FILENAME=\"f\" TARGET=\"/f\"/><DEPENDENCY TYPE=\"EXACT\">"
        "<SOFTPKG NAME=\"b\" VERSION=\"2\"><TITLE>B</TITLE></SOFTPKG></DEPENDENCY><OS VALUE=\"o\"/>"
        "<PROCESSOR VALUE=\"p\"/><FEATURE SELECT=\"NO\"><SOFTPKG NAME=\"c\" "
        "VERSION=\"1\"/></FEATURE>"
        "<MERGEINI><![CDATA[[s]\nk=v;]]></MERGEINI><!-- c --></IMPLEMENTATION></SOFTPKG>"
        "<SECTION NAME=\"s\" VERSION=\"1\"><FEATURE NAME=\"a\"/><ABSTRACT>y</ABSTRACT></SECTION>");
    TextHost host;
    // Declared after the host, so it is destroyed first and the override ends while the host still
    // exists.
    platform::ScopedHostOverride scoped(host);
    // Both ends are included: n = 0 serves an empty text and n = full.size() the whole document.
    for (std::size_t n = 0; n <= full.size(); ++n) {
        // Stops at the first bad prefix and prints its length, which is enough to build the same
        // input again.
        ASSERT_TRUE(IsReaderResult(ReadServed(host, full.substr(0, n)))) << n;
    }
    // Guards the loop above: if the sample itself were no longer accepted, its prefixes would test
    // much less than they seem to.
    EXPECT_EQ(ReadServed(host, full), 0);
}

TEST(CdfReaderTest, GarbageAndLargeInputsReadToACode) {
    // The fixed seed gives the same inputs on each run, so an input number from a failure can be
    // looked up again. Adding or moving a call to random() changes all inputs made after it.
    std::mt19937 random(12345);
    // These fourteen are inputs 0 to 13. They stop inside a tag, an attribute value, a comment or
    // a CDATA part, and the last two fill a whole MiB with a single character.
    std::vector<std::string> inputs = {
        "",
        "<",
        "<<<<>>>>",
        "</SOFTPKG>",
        "<SOFTPKG",
        "<SOFTPKG NAME=\"",
        "<SOFTPKG NAME=\"a\" VERSION=\"1\"/>",
        "<?CDF VERSION=\"",
        "<!--",
        "<![CDATA[",
        "<SOFTPKG NAME=\"a\" VERSION=\"1\"><IMPLEMENTATION><MERGEINI>[",
        "<SOFTPKG NAME=\"a\" VERSION=\"1\"><IMPLEMENTATION><MERGEINI><![CDATA[",
        std::string(1048576, '<'),
        std::string(1048576, '\0'),
    };
    // Whole tags and loose characters are mixed on purpose, so that random runs give crossed
    // elements, stray quotes, and comments or CDATA parts that swallow the tags after them.
    const char* pieces[] = {"<SOFTPKG NAME=\"a\" VERSION=\"1\">",
                            "<IMPLEMENTATION>",
                            "</IMPLEMENTATION>",
                            "</SOFTPKG>",
                            "<STACK>",
                            "<SECTION NAME=\"s\" VERSION=\"1\">",
                            "<FEATURE>",
                            "<OS VALUE=\"o\">",
                            "<DEPENDENCY>",
                            "<MERGEINI>",
                            "[s]\nk=v\n",
                            "<!-- ",
                            " -->",
                            "<![CDATA[ ",
                            "]]>",
                            "/>",
                            ">",
                            "<",
                            "\"",
                            "=",
                            "\n",
                            "<A>",
                            "</A>"};
    // Deep nesting and long runs of one element, up to the size limit.
    for (const std::string& piece :
         {std::string("<IMPLEMENTATION>"), std::string("<OS VALUE=\"x\">"),
          std::string("<FEATURE><SOFTPKG NAME=\"f\" VERSION=\"1\">"),
          std::string("<CODEBASE FILENAME=\"f\"/>")}) {
        // The loop below adds pieces while the total stays under 1048576 bytes. With the 16-byte
        // "<IMPLEMENTATION>" after this 46-byte start, that makes 65533 more tags, none of them
        // closed, and 1048574 bytes in all.
        std::string text = "<SOFTPKG NAME=\"a\" VERSION=\"1\"><IMPLEMENTATION>";
        while (text.size() + piece.size() < 1048576) text += piece;
        inputs.push_back(text);
    }
    for (int i = 0; i < 200; ++i) {
        std::string text;
        // Gives 0 to 399 pieces, so an empty text can occur among the 200 mixtures.
        std::size_t count = random() % 400;
        for (std::size_t k = 0; k < count; ++k)
            text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        inputs.push_back(text);
    }
    for (int i = 0; i < 50; ++i) {
        // The length runs from 0 to 4999, and the loop below overwrites each zero byte with the
        // low eight bits of a random number. NUL and bytes above 127 can therefore turn up
        // anywhere.
        std::string text(random() % 5000, '\0');
        for (char& c : text) c = static_cast<char>(random());
        inputs.push_back(text);
    }
    TextHost host;
    platform::ScopedHostOverride scoped(host);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // Prints the input's number and not its text, which may be a MiB long: 0 to 13 are the
        // fixed ones, 14 to 17 the long runs, 18 to 217 the mixtures and 218 to 267 the random
        // bytes.
        EXPECT_TRUE(IsReaderResult(ReadServed(host, inputs[i]))) << "input " << i;
    }
}

}  // namespace
}  // namespace rtplan::formats
