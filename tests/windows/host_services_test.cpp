// SPDX-License-Identifier: Apache-2.0
// Tests of the Windows host services against the real system (run under Wine): the
// registry read, temporary files, text files, folder listing and identities, full paths,
// folder creation and starting a program.
#include "platform/host_services_windows.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace rtplan::platform {
namespace {

// A fresh folder below the system's temporary folder, removed afterwards.
class TempFolder {
public:
    // The process id keeps test programs that run at the same time apart, the counter keeps the
    // folders of one program apart. GetTempPathA returns a path that ends in a backslash, so none
    // is added before the name.
    TempFolder() {
        char base[MAX_PATH + 1] = {};
        ::GetTempPathA(MAX_PATH + 1, base);
        path_ = std::string(base) + "rtplan-win-" + std::to_string(::GetCurrentProcessId()) + "-" +
                std::to_string(++count_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // The overload with an error code is used because an exception thrown out of a destructor
        // would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

    // Puts bytes into a file below the folder and returns its full path. Missing parents are made
    // first, so rel may be "sub\\x.cdf"; binary mode keeps the C++ library from turning "\n" into
    // "\r\n".
    std::string Write(const std::string& rel, const std::string& bytes) const {
        const std::string full = path_ + "\\" + rel;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the path is handed back.
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }

private:
    // Shared by all objects and never set back, so a name is not used again even after its folder
    // has been removed.
    static inline int count_ = 0;
    std::string path_;
};

// Binary mode shows the line ends as they are stored. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A registry key of the current user for one test, deleted afterwards.
class TestKey {
public:
    TestKey() : path_("Software\\rtplan-test-" + std::to_string(::GetCurrentProcessId())) {
        ::RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &key_, nullptr);
    }
    ~TestKey() {
        ::RegCloseKey(key_);
        ::RegDeleteKeyA(HKEY_CURRENT_USER, path_.c_str());
    }
    // Stores exactly the given bytes (no terminator is added) with the given type.
    void Set(const std::string& name, DWORD type, const std::string& bytes) {
        // The size given is that of bytes, so a text without its NUL is stored without one. A
        // failed ASSERT leaves only this function, not the test that called it.
        ASSERT_EQ(::RegSetValueExA(key_, name.c_str(), 0, type,
                                   reinterpret_cast<const BYTE*>(bytes.data()),
                                   static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    HKEY key_ = nullptr;
};

// The limit counts stored bytes, terminator included: 254 characters and a NUL make 255 and are
// read, 255 characters and a NUL make 256 and give nothing. Binary data without a NUL may use all
// 255 bytes.
TEST(WindowsRegistryTest, ValueIsReadWithinTheLimitOnly) {
    struct Case {
        const char* label;
        DWORD type;
        std::string stored;  // the bytes as stored
        // An empty string means that the value was read and holds no text; nullopt means that it
        // was not taken at all.
        std::optional<std::string> expected;
    };
    const std::string longest(kRegistryTextLimit, 'a');
    const Case cases[] = {
        {"empty string", REG_SZ, std::string(1, '\0'), std::string()},
        {"no bytes at all", REG_SZ, "", std::string()},
        {"path with terminator", REG_SZ, std::string("C:\\Images\0", 10), "C:\\Images"},
        {"254 characters and terminator", REG_SZ, std::string(254, 'b') + '\0',
         std::string(254, 'b')},
        {"255 bytes of binary data", REG_BINARY, longest, longest},
        {"256 bytes of binary data", REG_BINARY, longest + 'a', std::nullopt},
        // The terminator counts: the longest text is 254 characters.
        {"255 characters and terminator", REG_SZ, longest + '\0', std::nullopt},
        {"much longer", REG_SZ, std::string(400, 'c') + '\0', std::nullopt},
        // The type is not looked at; the bytes up to the first NUL are the text.
        {"binary value", REG_BINARY, std::string("D:\\x\0rest", 9), "D:\\x"},
    };
    for (const Case& c : cases) {
        // Made inside the loop, so the key and its value are deleted before the next case stores
        // its own.
        TestKey key;
        key.Set("Path", c.type, c.stored);
        EXPECT_EQ(ReadRegistryText(RegistryHive::CurrentUser, key.path(), "Path"), c.expected)
            << c.label;
    }
}

TEST(WindowsRegistryTest, MissingKeyOrValueGivesNothing) {
    TestKey key;
    // Another value makes sure that the key itself exists, so the first check is about a missing
    // value and the second about a missing key.
    key.Set("Other", REG_SZ, std::string("x\0", 2));
    EXPECT_EQ(ReadRegistryText(RegistryHive::CurrentUser, key.path(), "Path"), std::nullopt);
    EXPECT_EQ(ReadRegistryText(RegistryHive::CurrentUser, key.path() + "\\Missing", "Path"),
              std::nullopt);
}

// Names the temporary files after a fixed list of suffixes, the last one repeated.
class FixedNames : public WindowsHostServices {
public:
    explicit FixedNames(std::vector<std::string> suffixes) : suffixes_(std::move(suffixes)) {}

protected:
    // Attempts count from 0. With the suffixes "-taken-1" and "-free-1", attempt 0 gives the
    // first, and attempt 1 and all later ones the second. The list must not be empty, as size() -
    // 1 would wrap around.
    std::string TempNameSuffix(unsigned attempt) override {
        return suffixes_[attempt < suffixes_.size() ? attempt : suffixes_.size() - 1];
    }

private:
    std::vector<std::string> suffixes_;
};

// The path ends in a backslash, so callers append a file name directly.
std::string TempFolderPath() {
    char base[MAX_PATH + 1] = {};
    ::GetTempPathA(MAX_PATH + 1, base);
    return base;
}

TEST(WindowsTempFileTest, TakenNameIsPassedOverAndLeftAlone) {
    const std::string folder = TempFolderPath();
    // This is the name the host builds on its first attempt: folder, prefix "rtcfg", then the
    // first suffix of FixedNames. If the two spellings drift apart, the test no longer meets a
    // taken name.
    const std::string taken = folder + "rtcfg-taken-" + std::to_string(::GetCurrentProcessId());
    std::ofstream(taken, std::ios::binary) << "someone else's";
    FixedNames host({"-taken-" + std::to_string(::GetCurrentProcessId()),
                     "-free-" + std::to_string(::GetCurrentProcessId())});

    std::optional<std::string> made = host.MakeTempFile("rtcfg");
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(*made, folder + "rtcfg-free-" + std::to_string(::GetCurrentProcessId()));
    EXPECT_EQ(ReadBytes(*made), "");
    // Checks that the attempt on the taken name neither emptied nor replaced the file.
    EXPECT_EQ(ReadBytes(taken), "someone else's");
    ::DeleteFileA(made->c_str());
    ::DeleteFileA(taken.c_str());
}

// With one suffix each attempt yields the same name, so MakeTempFile has to give up after a finite
// number of attempts instead of looping or taking over the file.
TEST(WindowsTempFileTest, EveryNameTakenFails) {
    const std::string suffix = "-always-" + std::to_string(::GetCurrentProcessId());
    const std::string taken = TempFolderPath() + "rtini" + suffix;
    std::ofstream(taken, std::ios::binary) << "x";
    FixedNames host({suffix});
    EXPECT_EQ(host.MakeTempFile("rtini"), std::nullopt);
    EXPECT_EQ(ReadBytes(taken), "x");
    ::DeleteFileA(taken.c_str());
}

TEST(WindowsTempFileTest, NamesAreNewFilesInTheTemporaryFolder) {
    WindowsHostServices host;
    const std::string folder = TempFolderPath();
    std::vector<std::string> made;
    // "rtftp" comes twice because two calls with the same prefix must still give two different
    // files.
    for (const char* prefix : {"rtcfg", "rtini", "rtftp", "rtftp"}) {
        std::optional<std::string> path = host.MakeTempFile(prefix);
        ASSERT_TRUE(path.has_value()) << prefix;
        // rfind with position 0 can match only at the start, which makes this a test for "begins
        // with".
        EXPECT_EQ(path->rfind(folder + prefix, 0), 0u) << *path;
        EXPECT_EQ(path->find('/'), std::string::npos) << *path;
        EXPECT_TRUE(host.FileExists(*path));
        for (const std::string& earlier : made) EXPECT_NE(*path, earlier);
        made.push_back(*path);
    }
    for (const std::string& path : made) EXPECT_TRUE(host.RemoveFile(path));
}

// Another file put under a temporary file's name before its writing is not written.
TEST(WindowsTempFileTest, TempFilesAreWrittenOnlyWhileTheirNameNamesThem) {
    WindowsHostServices host;
    std::optional<std::string> replaced = host.MakeTempFile("rtcfg");
    ASSERT_TRUE(replaced.has_value());
    // The other file exists before the one made goes, so it is another file for sure.
    const std::string other = *replaced + "-other";
    std::ofstream(other, std::ios::binary) << "someone else's";
    // The name has to be freed first: MoveFileA does not replace an existing file.
    ASSERT_NE(::DeleteFileA(replaced->c_str()), 0);
    ASSERT_NE(::MoveFileA(other.c_str(), replaced->c_str()), 0);
    // The path is the one MakeTempFile returned, but it now leads to a different file, so the
    // write must be refused and the content stay as it was.
    EXPECT_FALSE(host.WriteTextFile(*replaced, "planted"));
    EXPECT_EQ(ReadBytes(*replaced), "someone else's");
    ::DeleteFileA(replaced->c_str());

    std::optional<std::string> kept = host.MakeTempFile("rtini");
    ASSERT_TRUE(kept.has_value());
    // Nothing was swapped here, so the write goes through, which shows that the refusal above
    // comes from the exchanged file and not from temporary files in general.
    EXPECT_TRUE(host.WriteTextFile(*kept, "a\n"));
    EXPECT_EQ(ReadBytes(*kept), "a\r\n");
    EXPECT_TRUE(host.RemoveFile(*kept));
}

TEST(WindowsTextFileTest, LineEndsAreConvertedBothWays) {
    struct Case {
        std::string onDisk;
        std::string read;
    };
    // On reading, only a CR directly before an LF is dropped: "\r\r\n" becomes "\r\n", and a lone
    // CR stays. The byte 0x1a does not end the text, as it would in the C library's text mode.
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"lone\rcr\r", "lone\rcr\r"},
        {"cr cr lf\r\r\n", "cr cr lf\r\n"},
        {std::string("ctrl-z \x1a stays\r\n", 16), std::string("ctrl-z \x1a stays\n", 15)},
        {"", ""},
    };
    TempFolder temp;
    WindowsHostServices host;
    for (const Case& c : cases) {
        // The same file is written anew for each case; opening it for output empties it first.
        const std::string path = temp.Write("read.txt", c.onDisk);
        EXPECT_EQ(host.ReadTextFile(path), c.read) << c.onDisk;
    }
    const std::string written = temp.path() + "\\written.txt";
    ASSERT_TRUE(host.WriteTextFile(written, "one\ntwo\r\nthree"));
    // Writing puts a CR before each LF without looking at what stands there, so "two\r\n" becomes
    // "two\r\r\n". Reading drops one CR again and gives back the text that was written.
    EXPECT_EQ(ReadBytes(written), "one\r\ntwo\r\r\nthree");
}

TEST(WindowsTextFileTest, SizeLimitAndNonFilesAreRefused) {
    TempFolder temp;
    WindowsHostServices host;
    // The limit itself is still accepted; one byte more is refused as a whole, not cut off.
    const std::string atLimit = temp.Write("limit.txt", std::string(kMaxTextFileSize, 'x'));
    const std::string over = temp.Write("over.txt", std::string(kMaxTextFileSize + 1, 'x'));
    std::optional<std::string> read = host.ReadTextFile(atLimit);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), kMaxTextFileSize);
    EXPECT_EQ(host.ReadTextFile(over), std::nullopt);
    EXPECT_EQ(host.ReadTextFile(temp.path()), std::nullopt);
    EXPECT_EQ(host.ReadTextFile(temp.path() + "\\missing.txt"), std::nullopt);
    // NUL is a device that can be opened like a file, so a successful open alone is not enough to
    // accept a path.
    EXPECT_EQ(host.ReadTextFile("NUL"), std::nullopt);
}

TEST(WindowsFolderTest, ListingNamesFilesAndFolders) {
    TempFolder temp;
    temp.Write("b.cdf", "");
    temp.Write("sub\\x.cdf", "");
    WindowsHostServices host;
    std::optional<std::vector<FolderEntry>> entries = host.ListFolder(temp.path() + "\\");
    ASSERT_TRUE(entries.has_value());
    // Exactly two entries: "." and ".." are left out, and x.cdf inside "sub" is not listed, as the
    // listing does not descend.
    ASSERT_EQ(entries->size(), 2u);
    for (const FolderEntry& entry : *entries) {
        // The entries are checked by name, so the test does not depend on the order in which the
        // system lists them.
        EXPECT_EQ(entry.isDirectory, entry.name == "sub") << entry.name;
        EXPECT_EQ(entry.isRegularFile, entry.name == "b.cdf") << entry.name;
    }
    EXPECT_EQ(host.ListFolder(temp.path() + "\\missing"), std::nullopt);
    EXPECT_EQ(host.ListFolder(temp.path() + "\\b.cdf"), std::nullopt);
}

TEST(WindowsFolderTest, IdentityIsTheSameForEverySpellingOfAFolder) {
    TempFolder temp;
    temp.Write("one\\f.txt", "");
    temp.Write("two\\f.txt", "");
    WindowsHostServices host;
    std::optional<PathInfo> one = host.Examine(temp.path() + "\\one");
    // This spelling differs by a detour through "two", by case and by a trailing backslash, yet
    // names the folder "one".
    std::optional<PathInfo> again = host.Examine(temp.path() + "\\two\\..\\ONE\\");
    std::optional<PathInfo> two = host.Examine(temp.path() + "/two");
    ASSERT_TRUE(one && again && two);
    EXPECT_TRUE(one->isDirectory);
    // Device and inode identify a folder only as a pair.
    EXPECT_EQ(std::make_pair(one->device, one->inode), std::make_pair(again->device, again->inode));
    EXPECT_NE(std::make_pair(one->device, one->inode), std::make_pair(two->device, two->inode));
    EXPECT_EQ(host.Examine(temp.path() + "\\none"), std::nullopt);
}

TEST(WindowsFolderTest, FullPathsLeaveTheCurrentDirectoryAlone) {
    TempFolder temp;
    temp.Write("dir\\f.txt", "");
    WindowsHostServices host;
    // The current directory belongs to the whole process, so a lookup that changed into the folder
    // and stayed there would disturb other code; it is compared before and after.
    char before[MAX_PATH + 1] = {};
    ::GetCurrentDirectoryA(MAX_PATH + 1, before);

    const std::string dir =
        std::filesystem::path(temp.path() + "\\dir").lexically_normal().string();
    // A trailing separator is dropped, except for a root such as "C:\\", where it is part of the
    // path.
    EXPECT_EQ(host.RealPath(temp.path() + "\\dir\\"), dir);
    EXPECT_EQ(host.RealPath(temp.path() + "/dir/./"), dir);
    EXPECT_EQ(host.RealPath("C:\\"), "C:\\");
    EXPECT_EQ(host.RealPath(temp.path() + "\\missing\\"), std::nullopt);

    char after[MAX_PATH + 1] = {};
    ::GetCurrentDirectoryA(MAX_PATH + 1, after);
    EXPECT_STREQ(before, after);
}

TEST(WindowsFolderTest, FoldersAreCreatedWithTheirParents) {
    TempFolder temp;
    WindowsHostServices host;
    // Mixes both separators and ends in one; three levels are missing at the first call.
    const std::string deep = temp.path() + "\\a\\b/c\\";
    EXPECT_TRUE(host.CreateFolders(deep));
    EXPECT_TRUE(host.PathExists(temp.path() + "\\a\\b\\c"));
    EXPECT_TRUE(host.CreateFolders(deep));  // existing already is fine
    const std::string file = temp.Write("file", "");
    // An existing path counts as success only when it is a folder; a file with that name, or one
    // in place of a parent, makes the call fail.
    EXPECT_FALSE(host.CreateFolders(file));
    EXPECT_FALSE(host.CreateFolders(file + "\\below"));
    EXPECT_FALSE(host.FileExists(temp.path()));
    EXPECT_TRUE(host.FileExists(file));
    EXPECT_TRUE(host.RemoveFile(file));
    EXPECT_FALSE(host.PathExists(file));
}

TEST(WindowsProcessTest, ProgramIsWaitedForAndItsStatusReturned) {
    char system[MAX_PATH + 1] = {};
    ::GetSystemDirectoryA(system, MAX_PATH + 1);
    const std::string cmd = std::string(system) + "\\cmd.exe";
    WindowsHostServices host;
    // The first word is the program's own name, as in argv; the file to start is given separately
    // by its full path.
    EXPECT_EQ(host.SpawnAndWait(cmd, {"cmd", "/c", "exit", "7"}), 7);
    // A program that cannot be started gives nullopt, which cannot be confused with an exit
    // status.
    EXPECT_EQ(host.SpawnAndWait(std::string(system) + "\\no-such-program.exe", {"x"}),
              std::nullopt);
}

TEST(WindowsHostTest, EnvironmentAndDataFolder) {
    WindowsHostServices host;
    ::SetEnvironmentVariableA("RTPLAN_TEST_SET", "value");
    ::SetEnvironmentVariableA("RTPLAN_TEST_UNSET", nullptr);
    // The variables are set through the Win32 call, where a null value removes a variable, so the
    // second is absent even if the test program inherited it.
    EXPECT_EQ(host.GetEnv("RTPLAN_TEST_SET"), "value");
    EXPECT_EQ(host.GetEnv("RTPLAN_TEST_UNSET"), std::nullopt);
    std::optional<std::string> data = host.MachineDataFolder();
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(std::filesystem::is_directory(*data)) << *data;
}

}  // namespace
}  // namespace rtplan::platform
