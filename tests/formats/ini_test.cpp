// SPDX-License-Identifier: Apache-2.0
// Tests of INI documents and named INI lists: parsing, the written layout,
// merging and subtracting, entry lists, target paths and file reading/writing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"
#include "formats/ini_data.h"
#include "formats/ini_entry.h"

namespace rtplan::formats {
namespace {

using model::ResultCode;

// A compact picture of a document: "[NAME]" per section, then per key
// name=v1|v2 followed by "." for a closed key or "+" for an open one.
std::string Dump(const IniData& data) {
    std::string out;
    for (const IniSection& section : data.sections) {
        out += "[" + section.name + "]";
        for (const IniKey& key : section.keys) {
            out += key.name + "=";
            for (std::size_t i = 0; i < key.values.size(); ++i)
                out += (i ? "|" : "") + key.values[i];
            out += key.closed ? "." : "+";
        }
    }
    return out;
}

IniData Parse(const std::string& text) {
    IniData data;
    ParseIni(data, text);
    return data;
}

struct ParseCase {
    std::string text;
    std::string dump;
};

const ParseCase kParseCases[] = {
    {"", ""},
    {"k=v\nm=w", ""},
    {"k=v\n[a]\nx=1", "[A]x=1."},
    {"[net]\n[NET]", "[NET][NET]"},
    {"[ a b ]\nk=v", "[ A B ]k=v."},
    {"[a]\nk=x[y]z", "[A]k=x.[Y]"},
    {"[s]\nk=a;b\nm=c;", "[S]k=a|b.m=c+"},
    {"[s]\nk= a ; b ", "[S]k= a | b ."},
    {"[s]\nk=", "[S]k=+"},
    {"[s]\nk=;", "[S]k=+"},  // one empty value, open
    {"[s]\nk=;;", "[S]k=|+"},
    {"[s]\nk=a;;b", "[S]k=a||b."},
    {"[s]\n  my key=v", "[S]my=v."},
    {"[s]\n\tk\t=v", "[S]k=v."},
    {"[s]\n=v", "[S]=v."},
    {"[s]\n  =v", "[S]=v."},
    {"[s]\n;x=1", "[S];x=1."},
    {"[s]\n; just a remark", "[S]"},
    {"[s]\nk=1=2", "[S]k=1=2."},
    {"[s]\nk=1\nk=2", "[S]k=1.k=2."},
    {"[s]\r\nk=1\r\n\r\nm=2\rn=3", "[S]k=1.m=2.n=3."},
    {"[s]\nno equals sign\n\n\nk=1", "[S]k=1."},
    {"[a", ""},
    {"[a]k=1\n[b", "[A]k=1."},
    {"[a]]\nk=1", "[A]k=1."},
    {"[a[b]\nk=1", "[A[B]k=1."},
    {"[]\nk=1", "[]k=1."},
    {"junk [a]\nk=1\n[b]\n[c]\nm=;2", "[A]k=1.[B][C]m=|2."},
    {std::string("[a]\nk=\xe9\x01") + '\x7f', "[A]k=\xe9\x01\x7f."},
};

TEST(ParseIni, BuildsSectionsAndKeys) {
    for (const ParseCase& c : kParseCases) EXPECT_EQ(Dump(Parse(c.text)), c.dump) << c.text;
}

TEST(ParseIni, LoneSemicolonGivesOneEmptyValue) {
    IniData data = Parse("[s]\nk=;\nm=");
    ASSERT_EQ(data.sections.size(), 1u);
    ASSERT_EQ(data.sections[0].keys.size(), 2u);
    EXPECT_EQ(data.sections[0].keys[0].values, std::vector<std::string>{""});
    EXPECT_TRUE(data.sections[0].keys[1].values.empty());
}

TEST(ParseIni, ReplacesEarlierContent) {
    IniData data = Parse("[a]\nk=1");
    ParseIni(data, "[b]\nm=2");
    EXPECT_EQ(Dump(data), "[B]m=2.");
    ParseIni(data, "no sections");
    EXPECT_TRUE(data.Empty());
}

struct WriteCase {
    std::string text;
    std::string written;
};

TEST(WriteIni, WritesTheLayout) {
    const WriteCase cases[] = {
        {"[s]\nk=a;b\nm=c;", "[S]\nk=a;b\nm=c;\n\n"},
        {"[s]\nk=\nm=;\nn=;;", "[S]\nk=\nm=;\nn=;;\n\n"},
        {"[a]\n[b]\nk= x ", "[A]\n\n[B]\nk= x \n\n"},
        {"", ""},
    };
    for (const WriteCase& c : cases) EXPECT_EQ(WriteIni(Parse(c.text)), c.written) << c.text;

    // Built by hand: a closed key without values is written as name and "=".
    IniData data;
    data.sections.push_back({"S", {{"k", {}, true}, {"e", {""}, true}, {"o", {"1", "2"}, false}}});
    EXPECT_EQ(WriteIni(data), "[S]\nk=\ne=\no=1;2;\n\n");
}

TEST(WriteIni, ReadsBackTheSame) {
    for (const ParseCase& c : kParseCases) {
        IniData first = Parse(c.text);
        EXPECT_EQ(Dump(Parse(WriteIni(first))), Dump(first)) << c.text;
    }
    // Except that a closed key whose only value is empty reads back open and empty.
    IniData data;
    data.sections.push_back({"S", {{"k", {""}, true}}});
    EXPECT_EQ(Dump(Parse(WriteIni(data))), "[S]k=+");
}

struct MergeCase {
    std::string data;
    std::string other;
    std::string dump;
};

TEST(AddIni, MergesSectionsAndKeys) {
    const MergeCase cases[] = {
        {"[s]\nk=1", "[s]\nk=2", "[S]k=2."},
        {"[s]\nk=1;", "[s]\nk=2", "[S]k=1|2+"},
        {"[s]\nk=1;", "[s]\nk=2;", "[S]k=1|2+"},
        {"[s]\nk=1", "[s]\nk=2;3;", "[S]k=2|3+"},
        {"[s]\nk=", "[s]\nk=2", "[S]k=2+"},
        {"[s]\nk=1", "[t]\nm=2\nn=3", "[S]k=1.[T]m=2.n=3."},
        {"[s]\nk=1", "[s]\nK=2", "[S]k=2."},
        {"[s]\nk=1", "[s]\nm=2;\nk=3", "[S]k=3.m=2+"},
        {"[s]\nk=1\n[s]\nk=9", "[s]\nk=2", "[S]k=2.[S]k=9."},
        {"[s]\nk=1\nk=5", "[s]\nk=2", "[S]k=2.k=5."},
        {"[s]\nk=1;", "[s]\nk=2\nk=3", "[S]k=1|2|3+"},
        {"", "[s]\nk=1", "[S]k=1."},
        {"[s]\nk=1", "", "[S]k=1."},
    };
    for (const MergeCase& c : cases) {
        IniData data = Parse(c.data);
        AddIni(data, Parse(c.other));
        EXPECT_EQ(Dump(data), c.dump) << c.data << " + " << c.other;
    }
}

TEST(AddIni, SectionNamesAreExact) {
    IniData data;
    data.sections.push_back({"s", {{"k", {"1"}, true}}});
    AddIni(data, Parse("[s]\nk=2"));
    EXPECT_EQ(Dump(data), "[s]k=1.[S]k=2.");
}

TEST(AddIni, IntoItself) {
    IniData data = Parse("[s]\nk=1;\nm=2\n[t]\nn=3;");
    AddIni(data, data);
    EXPECT_EQ(Dump(data), "[S]k=1|1+m=2.[T]n=3|3+");
}

TEST(SubtractIni, TakesValuesOut) {
    const MergeCase cases[] = {
        {"[s]\nk=1;2;3", "[s]\nk=2", "[S]k=1|3."},
        {"[s]\nk=1;2;3;", "[s]\nk=2;3", "[S]k=1+"},
        {"[s]\nk=2", "[s]\nk=2", ""},
        {"[s]\nk=2\nm=1", "[s]\nk=2", "[S]m=1."},
        {"[s]\nk=A", "[s]\nk=a", "[S]k=A."},
        {"[s]\nk=1;1;2", "[s]\nk=1", "[S]k=1|2."},
        {"[s]\nk=1;2", "[s]\nk=9", "[S]k=1|2."},
        {"[s]\nk=\nm=1", "[s]\nk=5", "[S]m=1."},
        {"[s]\nk=1", "[t]\nk=1", "[S]k=1."},
        {"[s]\nk=1", "[s]\nK=1", ""},
        {"[s]\nk=1\n[t]\nk=1", "[s]\nk=1", "[T]k=1."},
        {"[s]\nk=1", "[s]", "[S]k=1."},
        {"[s]\n[t]\nk=1", "[s]", "[T]k=1."},
        {"[s]\nk=1\n[s]\nk=1", "[s]\nk=1", "[S]k=1."},
        {"[s]\nk=1\nk=1", "[s]\nk=1", "[S]k=1."},
        {"[s]\nk= 1", "[s]\nk=1", "[S]k= 1."},
    };
    for (const MergeCase& c : cases) {
        IniData data = Parse(c.data);
        SubtractIni(data, Parse(c.other));
        EXPECT_EQ(Dump(data), c.dump) << c.data << " - " << c.other;
    }
}

TEST(SubtractIni, FromItselfEmpties) {
    IniData data = Parse("[s]\nk=1;2\nm=\n[t]\nn=3");
    SubtractIni(data, data);
    EXPECT_TRUE(data.Empty());
}

TEST(AddIni, SubtractUndoesAnAddToOpenKeys) {
    IniData data = Parse("[s]\nk=1;\n[t]\nx=y");
    const IniData before = data;
    const IniData added = Parse("[s]\nk=2;3;\nn=4\n[u]\nz=1");
    AddIni(data, added);
    SubtractIni(data, added);
    EXPECT_EQ(Dump(data), Dump(before));
}

// ---------------------------------------------------------------------------------------------
// Entry lists

TEST(NormalizeTargetPath, GivesTargetForm) {
    const WriteCase cases[] = {
        {"c:\\vtx-rt.ini", "/vtx-rt.ini"},
        {"C:\\a.ini", "/C:/a.ini"},
        {"vtx-rt.ini", "/vtx-rt.ini"},
        {"c:", "/"},
        {"", "/"},
        {"/x/y.ini", "/x/y.ini"},
        {"c:/x", "/x"},
        {"\\x", "/x"},
        {"c:c:x", "/c:x"},
        {"cx", "/cx"},
        {"c", "/c"},
        {"\\\\h\\s", "//h/s"},
    };
    for (const WriteCase& c : cases) EXPECT_EQ(NormalizeTargetPath(c.text), c.written) << c.text;
}

TEST(RecordIni, ReplacesTheEntryOfTheSameTarget) {
    IniEntryList list;
    RecordIni(list, "c:\\Data\\x.ini", Parse("[a]\nk=1"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "/Data/x.ini");
    EXPECT_FALSE(list[0].changed);
    list[0].changed = true;
    RecordIni(list, "/data/X.INI", Parse("[b]\nm=2"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "/Data/x.ini");
    EXPECT_EQ(Dump(list[0].content), "[B]m=2.");
    EXPECT_FALSE(list[0].changed);

    RecordIni(list, "other.ini", IniData());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "/other.ini");
    // Recording an entry's own content into it keeps it.
    RecordIni(list, "/DATA/x.ini", list[0].content);
    EXPECT_EQ(Dump(list[0].content), "[B]m=2.");
}

TEST(ParseIni, KeptLeadingKeysAreContentAndWrittenFirst) {
    IniData data;
    ParseIni(data, "a=1\nb=2;\n[s]\nk=v\n", LeadingKeys::Kept);
    ASSERT_EQ(data.leadingKeys.size(), 2u);
    EXPECT_EQ(Dump(data), "[S]k=v.");
    EXPECT_EQ(WriteIni(data), "a=1\nb=2;\n\n[S]\nk=v\n\n");
    ParseIni(data, "only=1\n", LeadingKeys::Kept);
    EXPECT_FALSE(data.Empty());
    ParseIni(data, "only=1\n");
    EXPECT_TRUE(data.Empty());
}

TEST(SameSettings, OrderAsideEverythingCounts) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"[s]\nk=1\n[t]\nm=2", "[t]\nm=2\n[s]\nk=1", true},
        {"[s]\nk=1\nj=2", "[s]\nj=2\nk=1", true},
        {"[s]\nk=1;2", "[s]\nk=2;1", false},
        {"[s]\nk=1", "[s]\nk=1;", false},
        {"[s]\nk=1", "[s]\nK=1", false},
        {"[s]\nk=1", "[t]\nk=1", false},
        {"lead=1\n[s]\nk=1", "[s]\nk=1", false},
    };
    for (const Case& c : cases) {
        IniData a;
        IniData b;
        ParseIni(a, c.a, LeadingKeys::Kept);
        ParseIni(b, c.b, LeadingKeys::Kept);
        EXPECT_EQ(SameSettings(a, b), c.same) << c.a << " / " << c.b;
    }
}

TEST(KeepUnalteredDocuments, KeepsNameAndMarkUnlessTheSettingsChanged) {
    const IniEntryList before = {{"/APP.INI", Parse("[s]\nk=1\n[t]\nm=2"), false},
                                 {"/y.ini", Parse("[s]\nk=1"), true}};
    IniEntryList rebuilt = {{"/app.ini", Parse("[t]\nm=2\n[s]\nk=1"), true},
                            {"/Y.INI", Parse("[s]\nk=2"), true}};
    KeepUnalteredDocuments(before, rebuilt);
    EXPECT_EQ(rebuilt[0].name, "/APP.INI");
    EXPECT_FALSE(rebuilt[0].changed);
    EXPECT_EQ(Dump(rebuilt[0].content), "[S]k=1.[T]m=2.");
    EXPECT_EQ(rebuilt[1].name, "/y.ini");
    EXPECT_TRUE(rebuilt[1].changed);
    EXPECT_EQ(Dump(rebuilt[1].content), "[S]k=2.");
}

TEST(FindIniEntry, FirstMatchIgnoringCase) {
    IniEntryList list = {{"/a.ini", Parse("[x]\nk=1"), false}, {"/A.INI", IniData(), false}};
    ASSERT_NE(FindIniEntry(list, "/A.ini"), nullptr);
    EXPECT_EQ(FindIniEntry(list, "/A.ini"), &list[0]);
    EXPECT_EQ(FindIniEntry(list, "a.ini"), nullptr);
    const IniEntryList& constList = list;
    EXPECT_EQ(FindIniEntry(constList, "/a.INI"), &list[0]);
}

TEST(MergeIniLists, MergesOrAppendsAndMarksChanged) {
    IniEntryList list = {{"/x.ini", Parse("[s]\nk=1;"), false},
                         {"/y.ini", Parse("[s]\nk=1"), false}};
    IniEntryList other = {{"/X.INI", Parse("[s]\nk=2"), false},
                          {"z.ini", Parse("[t]\nm=3"), false}};
    MergeIniLists(list, other);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(Dump(list[0].content), "[S]k=1|2+");
    EXPECT_EQ(list[0].name, "/x.ini");
    EXPECT_TRUE(list[0].changed);
    EXPECT_FALSE(list[1].changed);
    EXPECT_EQ(list[2].name, "z.ini");  // not normalised again
    EXPECT_EQ(Dump(list[2].content), "[T]m=3.");
    EXPECT_TRUE(list[2].changed);

    MergeIniLists(list, list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(Dump(list[0].content), "[S]k=1|2|1|2+");
    EXPECT_TRUE(list[1].changed);
}

TEST(RemoveIniLists, SubtractsAndKeepsEmptiedEntries) {
    IniEntryList list = {{"/x.ini", Parse("[s]\nk=1"), false},
                         {"/y.ini", Parse("[s]\nk=1"), false}};
    IniEntryList other = {{"/X.ini", Parse("[s]\nk=1"), false},
                          {"/y.ini", Parse("[s]\nk=9"), false},
                          {"/z.ini", Parse("[s]\nk=1"), false}};
    RemoveIniLists(list, other);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].content.Empty());
    EXPECT_TRUE(list[0].changed);
    EXPECT_EQ(Dump(list[1].content), "[S]k=1.");
    EXPECT_TRUE(list[1].changed);  // even though nothing was removed

    RemoveIniLists(list, list);
    EXPECT_TRUE(list[1].content.Empty());
}

TEST(CloseAllKeys, ClosesAndMarksEveryEntry) {
    IniEntryList list = {{"/x.ini", Parse("[s]\nk=1;\nm=\n[t]\nn=2;"), false},
                         {"/y.ini", IniData(), false}};
    CloseAllKeys(list);
    EXPECT_EQ(Dump(list[0].content), "[S]k=1.m=.[T]n=2.");
    EXPECT_TRUE(list[0].changed);
    EXPECT_TRUE(list[1].changed);
}

// ---------------------------------------------------------------------------------------------
// Files

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ini_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        for (const std::string& file : files_) unlink(file.c_str());
        rmdir(folder_.c_str());
    }
    std::string Path(const std::string& name) {
        files_.push_back(folder_ + "/" + name);
        return files_.back();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string folder_;
    std::vector<std::string> files_;
};

TEST_F(IniFileTest, LoadParsesCrLfAndNul) {
    IniData data;
    const char bytes[] = "[net]\r\nk=a;b\r\nm=x\0y\r\n";
    EXPECT_EQ(LoadIniFile(data, Write("a.ini", std::string(bytes, sizeof bytes - 1))),
              ResultCode::Success);
    EXPECT_EQ(Dump(data), "[NET]k=a|b.m=x y.");
}

TEST_F(IniFileTest, LoadFailureLeavesDataAlone) {
    const std::string missing = folder_ + "/missing.ini";
    const std::string tooLarge = Write("big.ini", "[s]\nk=1\n" + std::string(1048576, ' '));
    const std::string limit = Write("limit.ini", "[s]\nk=1\n" + std::string(1048576 - 8, ' '));
    for (const std::string& path : {missing, tooLarge, folder_}) {
        IniData data = Parse("[keep]\nk=1");
        EXPECT_EQ(LoadIniFile(data, path), ResultCode::FileIoError) << path;
        EXPECT_EQ(Dump(data), "[KEEP]k=1.") << path;
    }
    IniData data;
    EXPECT_EQ(LoadIniFile(data, limit), ResultCode::Success);
    EXPECT_EQ(Dump(data), "[S]k=1.");
}

TEST_F(IniFileTest, WriteUsesCrLfAndTruncates) {
    const std::string path = Write("out.ini", std::string(100, 'z'));
    EXPECT_EQ(WriteIniFile(Parse("[s]\nk=a;b\nm=c;"), path), ResultCode::Success);
    EXPECT_EQ(test_support::ReadBytes(path), "[S]\r\nk=a;b\r\nm=c;\r\n\r\n");

    IniData data;
    EXPECT_EQ(LoadIniFile(data, path), ResultCode::Success);
    EXPECT_EQ(Dump(data), "[S]k=a|b.m=c+");

    EXPECT_EQ(WriteIniFile(IniData(), path), ResultCode::Success);
    EXPECT_EQ(test_support::ReadBytes(path), "");
    EXPECT_EQ(WriteIniFile(data, folder_ + "/no/such/folder.ini"), ResultCode::FileIoError);
    EXPECT_EQ(WriteIniFile(data, folder_), ResultCode::FileIoError);
}

}  // namespace
}  // namespace rtplan::formats
