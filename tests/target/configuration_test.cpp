// SPDX-License-Identifier: Apache-2.0
// Tests of the configuration object: loading target configuration files, the
// file table, reset, INI entries and the configuration exports' bodies.
#include "target/configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats/ini_data.h"
#include "interface/operations.h"
#include "interface/result_codes.h"
#include "model/handle_registry.h"
#include "model/result_code.h"

namespace rtplan::target {
namespace {

using interface::ToInt;
using model::ResultCode;
using Names = std::vector<std::string>;

// A SOFTPKG as a configuration file holds it. files: "target@version" or
// "target@version@SYSTEM"; deps: "NAME@VERSION" or "TYPE:NAME@VERSION".
std::string Pkg(const std::string& name, const std::string& version, const Names& files = {},
                const Names& deps = {}) {
    std::string s =
        "<SOFTPKG NAME=\"" + name + "\" VERSION=\"" + version + "\" TYPE=\"VISIBLE\">\r\n";
    s += "\t<IMPLEMENTATION>\r\n";
    for (const std::string& f : files) {
        const auto at = f.find('@');
        const auto at2 = f.find('@', at + 1);
        s += "\t\t<CODEBASE FILENAME=\"" + f.substr(0, at) + "\" VERSION=\"" +
             f.substr(at + 1, at2 == std::string::npos ? std::string::npos : at2 - at - 1) + "\"";
        if (at2 != std::string::npos) s += " TYPE=\"" + f.substr(at2 + 1) + "\"";
        s += "/>\r\n";
    }
    for (const std::string& d : deps) {
        const auto colon = d.find(':');
        const auto at = d.find('@');
        const std::string type = colon == std::string::npos ? "" : d.substr(0, colon);
        const std::size_t nameStart = colon == std::string::npos ? 0 : colon + 1;
        s +=
            "\t\t<DEPENDENCY" + (type.empty() ? std::string() : " TYPE=\"" + type + "\"") + ">\r\n";
        s += "\t\t\t<SOFTPKG NAME=\"" + d.substr(nameStart, at - nameStart) + "\" VERSION=\"" +
             d.substr(at + 1) + "\"/>\r\n\t\t</DEPENDENCY>\r\n";
    }
    s += "\t</IMPLEMENTATION>\r\n</SOFTPKG>\r\n";
    return s;
}

std::string Stack(const std::string& name) {
    return "<STACK NAME=\"" + name +
           "\" TYPE=\"PREDEFINED\">\r\n\t<TITLE>St</TITLE>\r\n"
           "\t<STACKITEM TYPE=\"REQUIRED\" NAME=\"A\" VERSION=\"1\" TITLE=\"a\"/>\r\n</STACK>\r\n";
}

const char kSection[] =
    "<SECTION NAME=\"Sec\" VERSION=\"1.0\" TITLE=\"t\">\r\n"
    "\t<FEATURE NAME=\"A\" VERSION=\"1\" TITLE=\"a\" SELECT=\"YES\" />\r\n</SECTION>\r\n";

std::string CdfText(const std::string& body, const std::string& version = "1.4") {
    return "<?xml version=\"1.0\"?>\r\n<?CDF VERSION=\"" + version + "\"?>\r\n<INSTALLATION>\r\n" +
           body + "</INSTALLATION>\r\n";
}

Names ComponentNames(const Configuration& c) {
    Names names;
    for (const auto& component : c.Installed()) names.push_back(component->identity.name);
    return names;
}

Names PendingLines(const Configuration& c) { return c.PendingActions().Lines(); }

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/cfgtestXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string dir_;
};

TEST_F(ConfigurationTest, RecordFileKeepsTheHighestVersion) {
    struct Step {
        const char* target;
        const char* version;
        bool send;
        int32_t owners;
        const char* recordVersion;
    };
    const Step steps[] = {
        {"/d/f", "1.0", true, 1, "1.0"},  {"/d/f", "2.0", true, 2, "2.0"},
        {"/d/f", "1.5", false, 3, "2.0"}, {"/d/f", "2.0.0", true, 4, "2.0.0"},
        {"/d/F", "0.1", true, 1, "0.1"},  {"/d/g", "", true, 1, ""},
        {"/d/g", "0", true, 2, "0"},
    };
    Configuration c("", "", "");
    for (const Step& s : steps) {
        model::Codebase codebase;
        codebase.fileName = s.target;
        codebase.target = s.target;
        codebase.version = model::Version(s.version);
        const RecordedFile recorded = c.RecordFile(codebase);
        EXPECT_EQ(recorded.send, s.send) << s.target << " " << s.version;
        EXPECT_EQ(recorded.record->owners, s.owners) << s.target << " " << s.version;
        EXPECT_EQ(recorded.record->version.text(), s.recordVersion) << s.target << " " << s.version;
    }
    EXPECT_EQ(c.Files().size(), 3u);  // target paths are compared case-sensitively
}

TEST_F(ConfigurationTest, LoadResults) {
    struct Case {
        const char* name;
        std::string text;
        int32_t result;
        Names components;
        bool stack;
        std::size_t sections;
    };
    const Case cases[] = {
        {"two packages and a section",
         CdfText(Pkg("A", "1") + Pkg("B", "2") + kSection),
         0,
         {"A", "B"},
         false,
         1},
        {"names differing in case",
         CdfText(Pkg("Dup", "1") + Pkg("DUP", "2") + Pkg("C", "1")),
         ToInt(ResultCode::CorruptConfiguration),
         {"Dup", "C"},
         false,
         0},
        {"link to a later component",
         CdfText(Pkg("A", "1", {}, {"b@1"}) + Pkg("B", "1.2")),
         0,
         {"A", "B"},
         false,
         0},
        {"dependency not installed",
         CdfText(Pkg("A", "1", {}, {"X@1"}) + Pkg("B", "1", {}, {"A@1"})),
         ToInt(ResultCode::CorruptConfiguration),
         {"A", "B"},
         false,
         0},
        {"installed version not accepted",
         CdfText(Pkg("A", "1", {}, {"STRICT:B@2"}) + Pkg("B", "1")),
         ToInt(ResultCode::CorruptConfiguration),
         {"A", "B"},
         false,
         0},
        {"one stack", CdfText(Stack("{5tack}") + kSection + Pkg("A", "1")), 0, {"A"}, true, 1},
        {"two stacks take nothing",
         CdfText(Stack("{s1}") + Stack("{s2}") + kSection + Pkg("A", "1")),
         ToInt(ResultCode::CorruptConfiguration),
         {},
         false,
         0},
        {"nothing in the file", CdfText(""), 0, {}, false, 0},
        {"format version 4.0",
         CdfText(Pkg("A", "1"), "4.0"),
         ToInt(ResultCode::UnsupportedFormatVersion),
         {},
         false,
         0},
    };
    for (const Case& k : cases) {
        Configuration c("PPC", "Nimbus", "13");
        const int32_t result = ToInt(c.Load(Write("c.cdf", k.text)));
        EXPECT_EQ(result, k.result) << k.name;
        EXPECT_EQ(ComponentNames(c), k.components) << k.name;
        EXPECT_EQ(c.CurrentStack() != nullptr, k.stack) << k.name;
        EXPECT_EQ(c.Sections().size(), k.sections) << k.name;
        EXPECT_TRUE(c.PendingActions().empty()) << k.name;
    }
    Configuration missing("", "", "");
    EXPECT_EQ(missing.Load(dir_ + "/absent.cdf"), ResultCode::FileIoError);
}

TEST_F(ConfigurationTest, LoadTakesPackagesNamingAGoneStackImageAndLeavesTheFile) {
    Configuration c("", "", "");
    const std::string text =
        CdfText(Pkg("A", "1") +
                "<SOFTPKG NAME=\"B\" VERSION=\"1\" RTS=\"gone.rts\"><IMPLEMENTATION/>"
                "</SOFTPKG>\n");
    const std::string path = Write("c.cdf", text);
    EXPECT_EQ(c.Load(path), ResultCode::Success);
    ASSERT_EQ(c.Installed().size(), 2u);
    EXPECT_EQ(c.Installed()[1]->identity.name, "B");
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(ConfigurationTest, LoadResolvesLinksAndRegistersOwnership) {
    Configuration c("", "", "");
    const std::string text =
        CdfText(Stack("{5tack}") + kSection + Pkg("A", "1", {"/a/f@1"}, {"B@1", "c@1"}) +
                Pkg("B", "1") + Pkg("C", "1", {"/c/f@1", "/c/sys@1@SYSTEM"}, {"b@1"}));
    ASSERT_EQ(c.Load(Write("c.cdf", text)), model::ResultCode::Success);
    model::Component* a = c.FindInstalled("a");
    model::Component* b = c.FindInstalled("B");
    model::Component* cc = c.FindInstalled("c");
    ASSERT_TRUE(a && b && cc);
    ASSERT_EQ(a->links.size(), 2u);
    EXPECT_EQ(a->links[0].satisfiedBy, b);
    EXPECT_EQ(a->links[1].satisfiedBy, cc);
    EXPECT_EQ(cc->links[0].satisfiedBy, b);
    EXPECT_EQ(b->dependents, (std::vector<model::Component*>{a, cc}));
    EXPECT_EQ(cc->dependents, (std::vector<model::Component*>{a}));

    // System files stay out of the file table.
    ASSERT_EQ(c.Files().size(), 2u);
    EXPECT_EQ(cc->fileRecords, (std::vector<model::FileRecord*>{c.Files()[1].get()}));

    for (const auto& component : c.Installed()) {
        EXPECT_EQ(model::OwnerOf(static_cast<const model::ComponentBase*>(component.get())), &c);
    }
    EXPECT_EQ(model::OwnerOf(c.CurrentStack()), &c);
    EXPECT_EQ(c.CurrentStack()->name, "{5TACK}");
    ASSERT_EQ(c.Sections().size(), 1u);
    EXPECT_EQ(model::OwnerOf(&c.Sections()[0]), &c);
    EXPECT_TRUE(model::IsLive(&c, model::HandleKind::Configuration));
}

TEST_F(ConfigurationTest, SharedFileIsOneRecordWithTheHigherVersion) {
    struct Case {
        const char* first;
        const char* second;
    };
    const Case cases[] = {{"1.0", "2.0"}, {"2.0", "1.0"}};
    for (const Case& k : cases) {
        Configuration c("", "", "");
        const std::string text = CdfText(Pkg("A", "1", {"/s/f@" + std::string(k.first)}) +
                                         Pkg("B", "1", {"/s/f@" + std::string(k.second)}));
        ASSERT_EQ(c.Load(Write("c.cdf", text)), model::ResultCode::Success);
        ASSERT_EQ(c.Files().size(), 1u);
        EXPECT_EQ(c.Files()[0]->owners, 2);
        EXPECT_EQ(c.Files()[0]->version.text(), "2.0");
        EXPECT_EQ(c.Installed()[0]->fileRecords[0], c.Files()[0].get());
        EXPECT_EQ(c.Installed()[1]->fileRecords[0], c.Files()[0].get());
    }
}

TEST_F(ConfigurationTest, ResetQueuesDeletesInReverseTableOrder) {
    Configuration c("", "", "");
    const std::string text =
        CdfText(Stack("{st}") + kSection + Pkg("C1", "1", {"/d1/f1@1", "/d1/f2@1"}) +
                Pkg("C2", "2", {"/d2/f3@1"}, {"C1@1"}) +
                Pkg("C3", "3", {"/d3/f4@1", "/d3/f5@1"}, {"STRICT:C2@2"}));
    ASSERT_EQ(c.Load(Write("c.cdf", text)), model::ResultCode::Success);
    c.AddSend("/h/x", "/t/x");
    c.ResetToEmpty();
    EXPECT_TRUE(c.Installed().empty());
    EXPECT_TRUE(c.Files().empty());
    EXPECT_EQ(PendingLines(c), (Names{"del\t/d3/f5", "del\t/d3/f4", "del\t/d2/f3", "del\t/d1/f2",
                                      "del\t/d1/f1", "send\t/h/x\t/t/x"}));
    EXPECT_NE(c.CurrentStack(), nullptr);
    EXPECT_EQ(c.Sections().size(), 1u);
}

TEST_F(ConfigurationTest, LoadConfigurationExportRows) {
    const std::string good =
        Write("good.cdf", CdfText(Pkg("A", "1", {"/a/f@1"}) + Pkg("B", "1", {"/b/f@1"})));
    const std::string dup =
        Write("dup.cdf", CdfText(Pkg("A", "1", {"/a/f@1"}) + Pkg("a", "1", {"/a/g@1"})));
    const std::string unmet =
        Write("unmet.cdf", CdfText(Pkg("A", "1", {"/a/f@1"}, {"B@3"}) + Pkg("B", "1")));
    const std::string stacks =
        Write("stacks.cdf", CdfText(Stack("{1}") + Stack("{2}") + Pkg("A", "1")));
    const std::string empty = Write("empty.cdf", CdfText(""));
    const std::string future = Write("future.cdf", CdfText(Pkg("A", "1"), "4.0"));
    const std::string big = Write("big.cdf", std::string(1048577, ' '));
    struct Case {
        std::string path;
        bool reset;
        int32_t result;
        Names components;
        Names pending;
    };
    const Case cases[] = {
        {good, false, 0, {"A", "B"}, {}},
        {good, true, 0, {}, {"del\t/b/f", "del\t/a/f"}},
        {dup, false, ToInt(ResultCode::CorruptConfiguration), {}, {}},
        {dup, true, 0, {}, {"del\t/a/f"}},
        {unmet, false, ToInt(ResultCode::CorruptConfiguration), {}, {}},
        {unmet, true, 0, {}, {"del\t/a/f"}},
        {stacks, false, ToInt(ResultCode::CorruptConfiguration), {}, {}},
        {stacks, true, 0, {}, {}},
        {empty, false, 0, {}, {}},
        {future, false, ToInt(ResultCode::UnsupportedFormatVersion), {}, {}},
        {future, true, 0, {}, {}},
        {big, false, ToInt(ResultCode::FileIoError), {}, {}},
        {dir_ + "/absent.cdf", false, ToInt(ResultCode::FileIoError), {}, {}},
        {dir_ + "/absent.cdf", true, 0, {}, {}},
        {dir_, false, ToInt(ResultCode::FileIoError), {}, {}},
    };
    for (const Case& k : cases) {
        Configuration sentinel("", "", "");
        Configuration* out = &sentinel;
        const int32_t result =
            interface::LoadConfigurationExport(k.path, "PPC", "Nimbus", "13.1", k.reset, &out);
        EXPECT_EQ(result, k.result) << k.path << " reset " << k.reset;
        if (result != 0) {
            EXPECT_EQ(out, &sentinel) << k.path;
            continue;
        }
        ASSERT_NE(out, &sentinel);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(ComponentNames(*out), k.components) << k.path << " reset " << k.reset;
        EXPECT_EQ(PendingLines(*out), k.pending) << k.path << " reset " << k.reset;
        EXPECT_EQ(out->Processor(), "PPC");
        EXPECT_EQ(out->Os().name, "Nimbus");
        EXPECT_EQ(out->Os().version.text(), "13.1");
        EXPECT_EQ(interface::DestroyConfigurationExport(out), 0);
    }
}

TEST_F(ConfigurationTest, ListComponentsTruncates) {
    Configuration* c = nullptr;
    ASSERT_EQ(interface::LoadConfigurationExport(
                  Write("c.cdf", CdfText(Pkg("A", "1") + Pkg("B", "1") + Pkg("C", "1"))), "", "",
                  "", false, &c),
              0);
    struct Case {
        int32_t count;
        int32_t result;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {5, 3}};
    for (const Case& k : cases) {
        std::vector<RtComponent*> results(6, nullptr);
        EXPECT_EQ(interface::ListComponentsExport(c, results.data(), k.count), k.result) << k.count;
        for (int32_t i = 0; i < k.result; ++i) {
            EXPECT_EQ(results[i], reinterpret_cast<RtComponent*>(
                                      static_cast<model::ComponentBase*>(c->Installed()[i].get())));
        }
        EXPECT_EQ(results[k.result], nullptr) << k.count;
    }
    interface::DestroyConfigurationExport(c);
}

TEST_F(ConfigurationTest, NewConfigurationAndDeviceGroup) {
    Configuration* c = interface::NewConfigurationExport("PPC4", "Nimbus", "13.1");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(model::IsLive(c, model::HandleKind::Configuration));
    EXPECT_EQ(c->Processor(), "PPC4");
    EXPECT_EQ(c->Os().name, "Nimbus");
    EXPECT_EQ(c->Os().version.text(), "13.1");
    EXPECT_TRUE(c->Os().title.empty());
    EXPECT_TRUE(c->DeviceGroup().empty());
    EXPECT_EQ(c->CurrentStack(), nullptr);
    EXPECT_EQ(interface::SetDeviceGroupExport(c, "dev1"), 0);
    EXPECT_EQ(c->DeviceGroup(), "dev1");
    const void* address = c;
    EXPECT_EQ(interface::DestroyConfigurationExport(c), 0);
    EXPECT_FALSE(model::IsLive(address, model::HandleKind::Configuration));
}

TEST_F(ConfigurationTest, LoadIniDataAddressesEntriesByNormalisedName) {
    Configuration c("", "", "");
    struct Case {
        const char* name;
        const char* text;
        int32_t result;
    };
    const Case cases[] = {
        {"c:\\data\\x.ini", "[A]\nk=1\n", 0},
        {"/data/x.ini", "[B]\nm=2\n", 0},
        {"/DATA/X.INI", "[C]\nn=3\n", 0},
        {"y.ini", "no sections", 0},
        {"/a\tb.ini", "[A]\nk=1\n", ToInt(ResultCode::InvalidArguments)},
        {"/a\rb.ini", "[A]\nk=1\n", ToInt(ResultCode::InvalidArguments)},
        {"/a\nb.ini", "[A]\nk=1\n", ToInt(ResultCode::InvalidArguments)},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(interface::LoadINIDataExport(&c, k.name, k.text), k.result) << k.name;
    }
    ASSERT_EQ(c.IniFiles().size(), 2u);
    EXPECT_EQ(c.IniFiles()[0].name, "/data/x.ini");
    EXPECT_FALSE(c.IniFiles()[0].changed);
    EXPECT_EQ(formats::WriteIni(c.IniFiles()[0].content), "[C]\nn=3\n\n");
    EXPECT_EQ(c.IniFiles()[1].name, "/y.ini");
    EXPECT_TRUE(c.IniFiles()[1].content.Empty());
}

TEST_F(ConfigurationTest, FindInstalledPrefersTheLastAdded) {
    Configuration c("", "", "");
    model::Identity first{"Comp", model::Version("1"), ""};
    model::Identity second{"COMP", model::Version("2"), ""};
    model::Component* one = c.AddComponent(std::make_unique<model::Component>(first));
    EXPECT_EQ(c.FindInstalled("comp"), one);
    model::Component* two = c.AddComponent(std::make_unique<model::Component>(second));
    EXPECT_EQ(c.FindInstalled("comp"), two);
    EXPECT_EQ(c.FindInstalled("other"), nullptr);
    c.ClearInstalled();
    EXPECT_EQ(c.FindInstalled("comp"), nullptr);
}

}  // namespace
}  // namespace rtplan::target
