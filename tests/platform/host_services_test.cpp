// SPDX-License-Identifier: Apache-2.0
// Tests of the POSIX host services and of substituting a fake for them.
#include "platform/host_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"

namespace rtplan::platform {
namespace {

// Sets or unsets one environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // The old value is copied into a string because the pointer from getenv may stop being valid
    // once the variable changes. A null value means the variable is to be unset.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old, hadOld_ = true;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Puts back the value seen at construction, or unsets the variable if there was none. Objects
    // for the same variable therefore have to end in reverse order of their making, as nested
    // scopes do.
    ~ScopedEnv() {
        if (hadOld_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::string old_;
    // Kept apart from old_ so that a variable that was set but empty is restored as empty and not
    // removed.
    bool hadOld_ = false;
};

// Gives each test a new folder of its own and a real PosixHostServices. Tests build their files
// below folder_, which is removed with all its content afterwards.
class HostServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/host_services_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::string command = "rm -rf '" + folder_ + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = folder_ + "/" + name;
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the bytes are in the file before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string folder_;
    PosixHostServices host_;
};

struct BytesCase {
    std::string input;
    std::string expected;
};

TEST_F(HostServicesTest, ReadJoinsCrLfAndKeepsOtherBytes) {
    // Joining is a single pass. In "\r\r\n\r" only the middle pair becomes LF, and the CR now
    // standing before that LF is not joined again. The case with a NUL byte gives its length,
    // since a plain literal would end at the NUL.
    const BytesCase cases[] = {
        {"a\r\nb", "a\nb"},
        {"\r\r\n\r", "\r\n\r"},
        {"\r\n\r\n", "\n\n"},
        {std::string("x\0\x1a\xff", 4), std::string("x\0\x1a\xff", 4)},
        {"", ""},
    };
    for (const BytesCase& c : cases) {
        std::optional<std::string> text = host_.ReadTextFile(Write("in", c.input));
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, c.expected);
    }
}

TEST_F(HostServicesTest, ReadRefusesLargeMissingAndSpecialFiles) {
    // The limit is inclusive: a file of exactly kMaxTextFileSize bytes is read, and one byte more
    // is refused.
    EXPECT_TRUE(host_.ReadTextFile(Write("exact", std::string(kMaxTextFileSize, 'a'))));
    EXPECT_FALSE(host_.ReadTextFile(Write("over", std::string(kMaxTextFileSize + 1, 'a'))));
    EXPECT_FALSE(host_.ReadTextFile(folder_ + "/missing"));
    EXPECT_FALSE(host_.ReadTextFile(folder_));
    // A FIFO is neither read nor waited on.
    const std::string fifo = folder_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The FIFO has no writer, so an ordinary blocking open for reading would hang the test here
    // instead of failing it.
    EXPECT_FALSE(host_.ReadTextFile(fifo));
    // A character device that never reaches an end, so reading until end of file would not finish.
    EXPECT_FALSE(host_.ReadTextFile("/dev/zero"));
    // A link to a regular file is followed.
    const std::string target = Write("target", "t\r\n");
    ASSERT_EQ(symlink(target.c_str(), (folder_ + "/link").c_str()), 0);
    EXPECT_EQ(host_.ReadTextFile(folder_ + "/link"), std::optional<std::string>("t\n"));
}

TEST_F(HostServicesTest, WriteTurnsLfIntoCrLfAndTruncates) {
    // Every LF gets a CR, even one that already follows a CR: "\r\n" is stored as "\r\r\n".
    // Reading joins only the last two bytes, which gives back "\r\n", so the round trip below
    // holds for this case too.
    const BytesCase cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"\r\n", "\r\r\n"},
        {"no end", "no end"},
        {"\n\n", "\r\n\r\n"},
        {std::string("z\0\n", 3), std::string("z\0\r\n", 4)},
        {"", ""},
    };
    // The file starts with 64 bytes, longer than any expected result. A write that did not
    // truncate would leave some of them behind and fail the comparison.
    const std::string path = Write("out", std::string(64, 'o'));
    for (const BytesCase& c : cases) {
        ASSERT_TRUE(host_.WriteTextFile(path, c.input));
        EXPECT_EQ(test_support::ReadBytes(path), c.expected);
        // Reading joins exactly the pairs that writing made.
        EXPECT_EQ(host_.ReadTextFile(path), std::optional<std::string>(c.input));
    }
    // Writing does not create missing parent folders.
    EXPECT_FALSE(host_.WriteTextFile(folder_ + "/missing/out", "x"));
    EXPECT_FALSE(host_.WriteTextFile(folder_, "x"));
}

TEST_F(HostServicesTest, TempFilesAreNewPrivateAndNamedByPrefix) {
    ScopedEnv tmp("TMPDIR", folder_.c_str());
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::optional<std::string> path = host_.MakeTempFile("rtcfg");
        ASSERT_TRUE(path);
        // insert reports false for a name already in the set, so a repeated path is caught. The
        // files are left in place during the loop, so each new name has to avoid the earlier ones.
        EXPECT_TRUE(seen.insert(*path).second) << *path;
        // rfind with position 0 can only match at the start, which makes this a test for a prefix.
        ASSERT_EQ(path->rfind(folder_ + "/rtcfg", 0), 0u) << *path;
        struct stat st;
        // lstat does not follow links, so a symbolic link to a regular file would fail the next
        // check.
        ASSERT_EQ(lstat(path->c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // Masks out the file type bits; what remains must be read and write for the owner and
        // nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
        // The search starts after the separator that follows the folder, so it shows that the file
        // lies directly in the folder and not deeper.
        EXPECT_EQ(path->find('/', folder_.size() + 1), std::string::npos);
    }
    // A trailing "/" on the folder does not double the separator.
    ScopedEnv slash("TMPDIR", (folder_ + "/").c_str());
    std::optional<std::string> path = host_.MakeTempFile("rtini");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->rfind(folder_ + "/rtini", 0), 0u) << *path;
}

// What is put under a temporary file's name between its making and its writing is never
// written through: not a link to another file, not another file moved there.
TEST_F(HostServicesTest, TempFilesAreWrittenOnlyWhileTheirNameNamesThem) {
    ScopedEnv tmp("TMPDIR", folder_.c_str());
    const std::string victim = Write("victim", "keep");
    struct Case {
        const char* label;
        // A plain function pointer is enough because the lambdas capture nothing; the paths they
        // work on come in as arguments.
        void (*replace)(const std::string& made, const std::string& victim);
    };
    const Case cases[] = {
        {"symbolic link",
         [](const std::string& made, const std::string& victim) {
             ASSERT_EQ(unlink(made.c_str()), 0);
             ASSERT_EQ(symlink(victim.c_str(), made.c_str()), 0);
         }},
        {"hard link",
         [](const std::string& made, const std::string& victim) {
             ASSERT_EQ(unlink(made.c_str()), 0);
             ASSERT_EQ(link(victim.c_str(), made.c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::optional<std::string> made = host_.MakeTempFile("rtcfg");
        ASSERT_TRUE(made);
        c.replace(*made, victim);
        // The name exists and could be opened, but it now leads to the victim's file and not to
        // the one MakeTempFile made, so the write must be refused.
        EXPECT_FALSE(host_.WriteTextFile(*made, "planted"));
        EXPECT_EQ(test_support::ReadBytes(victim), "keep");
        // Removes only the planted name. The victim keeps its own name and content, which the next
        // case relies on.
        EXPECT_TRUE(host_.RemoveFile(*made));
    }
    // Left alone, the file made is written.
    std::optional<std::string> made = host_.MakeTempFile("rtini");
    ASSERT_TRUE(made);
    EXPECT_TRUE(host_.WriteTextFile(*made, "a\n"));
    EXPECT_EQ(test_support::ReadBytes(*made), "a\r\n");
}

TEST_F(HostServicesTest, TempFolderComesFromTmpdirEachTime) {
    struct Case {
        const char* label;
        std::optional<std::string> tmpdir;  // empty optional = unset
        bool created;
        std::string folder;  // where the file must be
    };
    const std::string tabbed = folder_ + "/a\tb";
    const std::string lined = folder_ + "/a\nb";
    const std::string returned = folder_ + "/a\rb";
    // These folders really exist, so a refusal below is due to the character in the name and not
    // to a missing folder.
    for (const std::string& f : {tabbed, lined, returned}) ASSERT_EQ(mkdir(f.c_str(), 0700), 0);
    const std::string sub = folder_ + "/sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    const std::string file = Write("plain", "");
    const Case cases[] = {
        {"unset", std::nullopt, true, "/tmp"},
        {"empty", std::string(), true, "/tmp"},
        {"folder", folder_, true, folder_},
        {"another folder", sub, true, sub},
        {"regular file", file, false, ""},
        {"missing folder", folder_ + "/missing", false, ""},
        {"folder with TAB", tabbed, false, ""},
        {"folder with LF", lined, false, ""},
        {"folder with CR", returned, false, ""},
    };
    for (const Case& c : cases) {
        // Lives for one round, so each case starts from the original environment. An empty
        // optional turns into a null pointer, which unsets the variable.
        ScopedEnv env("TMPDIR", c.tmpdir ? c.tmpdir->c_str() : nullptr);
        std::optional<std::string> path = host_.MakeTempFile("rtftp");
        ASSERT_EQ(path.has_value(), c.created) << c.label;
        // The refused cases have no path to look at, and their folder field is not used.
        if (!path) continue;
        EXPECT_EQ(path->rfind(c.folder + "/rtftp", 0), 0u) << c.label << ": " << *path;
        EXPECT_TRUE(host_.FileExists(*path));
        EXPECT_TRUE(host_.RemoveFile(*path));
    }
    // Nothing was created in the folders whose names hold a line-format character.
    for (const std::string& f : {tabbed, lined, returned}) {
        std::optional<std::vector<FolderEntry>> entries = host_.ListFolder(f);
        ASSERT_TRUE(entries);
        EXPECT_TRUE(entries->empty());
    }
}

TEST_F(HostServicesTest, ListFolderFollowsLinksForKinds) {
    ASSERT_EQ(mkdir((folder_ + "/dir").c_str(), 0700), 0);
    Write("file.cdf", "x");
    ASSERT_EQ(symlink((folder_ + "/dir").c_str(), (folder_ + "/dirlink").c_str()), 0);
    ASSERT_EQ(symlink((folder_ + "/file.cdf").c_str(), (folder_ + "/filelink").c_str()), 0);
    ASSERT_EQ(symlink((folder_ + "/nowhere").c_str(), (folder_ + "/dangling").c_str()), 0);
    std::optional<std::vector<FolderEntry>> entries = host_.ListFolder(folder_);
    ASSERT_TRUE(entries);
    // The order of a folder listing is not defined, so the entries are sorted by name to match the
    // table below and the fixed indexes used after it.
    std::sort(entries->begin(), entries->end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    // Five entries were made, so "." and ".." must not be listed. The fatal check also keeps the
    // loop below inside the expected table.
    ASSERT_EQ(entries->size(), 5u);
    struct Expected {
        const char* name;
        bool isDirectory, isRegularFile;
    };
    // In byte order "file.cdf" comes before "filelink", as "." sorts before "l". The dangling link
    // is still listed, but with neither kind, because it has no target to take one from.
    const Expected expected[] = {{"dangling", false, false},
                                 {"dir", true, false},
                                 {"dirlink", true, false},
                                 {"file.cdf", false, true},
                                 {"filelink", false, true}};
    for (std::size_t i = 0; i < entries->size(); ++i) {
        EXPECT_EQ((*entries)[i].name, expected[i].name);
        EXPECT_EQ((*entries)[i].isDirectory, expected[i].isDirectory) << expected[i].name;
        EXPECT_EQ((*entries)[i].isRegularFile, expected[i].isRegularFile) << expected[i].name;
    }
    // The link and the folder it names have the same identity.
    EXPECT_EQ((*entries)[1].device, (*entries)[2].device);
    EXPECT_EQ((*entries)[1].inode, (*entries)[2].inode);
    std::optional<PathInfo> info = host_.Examine(folder_ + "/dirlink");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isDirectory);
    // Examine follows the link as well: it reports the inode of "dir", the entry at index 1.
    EXPECT_EQ(info->inode, (*entries)[1].inode);
    EXPECT_FALSE(host_.Examine(folder_ + "/dangling"));
    EXPECT_FALSE(host_.ListFolder(folder_ + "/missing"));
    EXPECT_FALSE(host_.ListFolder(folder_ + "/file.cdf"));
}

TEST_F(HostServicesTest, PathQueries) {
    const std::string file = Write("f", "x");
    ASSERT_EQ(mkdir((folder_ + "/d").c_str(), 0700), 0);
    struct Case {
        std::string path;
        bool fileExists, pathExists;
    };
    // The folder row tells the two queries apart: FileExists wants a file, while PathExists
    // accepts a folder too.
    const Case cases[] = {{file, true, true},
                          {folder_ + "/d", false, true},
                          {folder_ + "/none", false, false},
                          {"", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(host_.FileExists(c.path), c.fileExists) << c.path;
        EXPECT_EQ(host_.PathExists(c.path), c.pathExists) << c.path;
    }
    std::optional<std::string> real = host_.RealPath(folder_ + "/d/../d/.");
    ASSERT_TRUE(real);
    // The test folder is resolved as well, because on some systems /tmp is itself a link and the
    // real path would then not begin with folder_.
    std::optional<std::string> base = host_.RealPath(folder_);
    ASSERT_TRUE(base);
    EXPECT_EQ(*real, *base + "/d");
    EXPECT_FALSE(host_.RealPath(folder_ + "/none"));

    EXPECT_TRUE(host_.RemoveFile(file));
    EXPECT_FALSE(host_.FileExists(file));
    // Removing a file that is already gone is reported as a failure, not as success.
    EXPECT_FALSE(host_.RemoveFile(file));
}

TEST_F(HostServicesTest, EnvironmentDistinguishesUnsetFromEmpty) {
    {
        ScopedEnv env("RTPLAN_HOST_TEST_VALUE", "a b");
        EXPECT_EQ(host_.GetEnv("RTPLAN_HOST_TEST_VALUE"), std::optional<std::string>("a b"));
    }
    {
        ScopedEnv env("RTPLAN_HOST_TEST_VALUE", "");
        EXPECT_EQ(host_.GetEnv("RTPLAN_HOST_TEST_VALUE"), std::optional<std::string>(""));
    }
    // Both scopes have ended, so their destructors have unset the variable again. This relies on
    // the test run not having it in its environment.
    EXPECT_FALSE(host_.GetEnv("RTPLAN_HOST_TEST_VALUE"));
}

TEST_F(HostServicesTest, CreateFoldersMakesParents) {
    // The doubled and the trailing separator must not lead to folders with empty names or to a
    // failure.
    const std::string deep = folder_ + "/a/b//c/";
    EXPECT_TRUE(host_.CreateFolders(deep));
    EXPECT_TRUE(host_.Examine(folder_ + "/a/b/c")->isDirectory);
    EXPECT_TRUE(host_.CreateFolders(deep));  // already there
    const std::string file = Write("file", "");
    // An existing path only counts as success when it is a folder; a regular file at the end or in
    // the middle of the path makes the call fail.
    EXPECT_FALSE(host_.CreateFolders(file));
    EXPECT_FALSE(host_.CreateFolders(file + "/below"));
    EXPECT_FALSE(host_.CreateFolders(""));
}

TEST_F(HostServicesTest, SpawnPassesArgumentsExactly) {
    const std::string out = folder_ + "/args";
    // The script writes each argument between brackets into the file named by
    // its $0; quotes, blanks and empty arguments must arrive untouched, since no
    // shell stands between.
    const std::vector<std::string> argv = {
        "sh",
        "-c",
        "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$0\"",
        out,
        "\"quoted path\"",
        "a b",
        "",
        "*"};
    // The program path and argv[0] are given separately. The "*" must arrive as it is, not as a
    // list of file names, and the empty argument shows up as "[]".
    std::optional<int> status = host_.SpawnAndWait("/bin/sh", argv);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(test_support::ReadBytes(out), "[\"quoted path\"][a b][][*]");

    EXPECT_EQ(host_.SpawnAndWait("/bin/sh", {"sh", "-c", "exit 3"}), std::optional<int>(3));
    // The shell kills itself by its own process id. An end by signal has no exit code and is
    // reported as -1, unlike a program that was not started, which may give an empty optional.
    EXPECT_EQ(host_.SpawnAndWait("/bin/sh", {"sh", "-c", "kill -9 $$"}), std::optional<int>(-1));
    std::optional<int> missing = host_.SpawnAndWait(folder_ + "/no-such-program", {"x"});
    // Not started, or (on C libraries that report it late) ended with 127.
    EXPECT_TRUE(!missing || *missing == 127);
}

// A fake that answers file reads from memory and leaves the rest to the host.
class FakeHost : public PosixHostServices {
public:
    explicit FakeHost(std::string text) : text_(std::move(text)) {}
    // Ignores the path and gives the same text for any file. The test below reads through
    // ReadTextFile and gets this text, so that call takes its bytes from here.
    std::optional<std::string> ReadFileBytes(const std::string&) override { return text_; }

private:
    std::string text_;
};

TEST(ScopedHostOverride, SubstitutesAndRestoresInNestedOrder) {
    HostServices& original = Host();
    // Both fakes are declared before the overrides that use them and so outlive them; Host()
    // refers to the fake itself, as the address comparison shows.
    FakeHost outer("outer");
    FakeHost inner("inner");
    {
        ScopedHostOverride first(outer);
        EXPECT_EQ(&Host(), &outer);
        EXPECT_EQ(Host().ReadTextFile("/any"), std::optional<std::string>("outer"));
        {
            ScopedHostOverride second(inner);
            EXPECT_EQ(Host().ReadTextFile("/any"), std::optional<std::string>("inner"));
        }
        // Ending the inner override brings back the outer fake, not the original host.
        EXPECT_EQ(&Host(), &outer);
    }
    EXPECT_EQ(&Host(), &original);
    // Either fake would have answered for this path, so an empty result shows that the real host
    // is reading again.
    EXPECT_FALSE(Host().ReadTextFile("/no/such/file/anywhere"));
}

}  // namespace
}  // namespace rtplan::platform
