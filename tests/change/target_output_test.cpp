// SPDX-License-Identifier: Apache-2.0
// Tests of the target output: the whole action script with its fixed frame,
// the INI files, the temporary files, failures that leave the queue as it was,
// and the INI file listing.
#include "change/target_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"
#include "formats/cdf_writer.h"
#include "formats/ini_data.h"
#include "interface/buffer_conventions.h"
#include "model/component.h"
#include "model/package.h"
#include "platform/host_services.h"
#include "rtplan.h"
#include "target/configuration.h"
#include "target/configuration_file.h"
#include "target/install_action.h"

namespace rtplan::change {
namespace {

using model::ResultCode;
using Lines = std::vector<std::string>;

using test_support::ReadBytes;

// The lines of a file whose every line ends in CR LF (fails the test otherwise).
Lines ReadCrLfLines(const std::string& path) {
    const std::string text = ReadBytes(path);
    Lines lines;
    // An empty file gives no lines. For "ab\r\n" the pair is found at 2 and the next start is 4,
    // the size of the text, so the loop ends without adding an empty last line.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "no CR LF at the end of " << path;
        // The expectation above records a failure but does not stop. Without this break, npos + 2
        // would wrap round to 1 and the loop would run on from there.
        if (end == std::string::npos) break;
        const std::string line = text.substr(start, end - start);
        // The search stops at the first CR LF pair, so a lone CR or LF before it is still inside
        // the line: "a\nb\r\n" arrives here as "a\nb".
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare line break in " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// Builds an INI document from literal text, so that tests can state the content they record in a
// configuration.
model::IniData Ini(const char* text) {
    model::IniData data;
    formats::ParseIni(data, text);
    return data;
}

// A host whose temporary-file creation or text writing fails for chosen prefixes.
class FailingHost : public platform::PosixHostServices {
public:
    // The prefix must match an entry exactly. An empty optional stands for a failed creation;
    // other prefixes go to the real host and make real files.
    std::optional<std::string> MakeTempFile(std::string_view prefix) override {
        if (failCreate.count(std::string(prefix)) != 0) return std::nullopt;
        return PosixHostServices::MakeTempFile(prefix);
    }
    bool WriteTextFile(const std::string& path, std::string_view text) override {
        // Writing receives a path instead of a prefix, so the prefix is looked for right after a
        // slash. "rtcfg" matches "/tmp/rtcfgAb12" but not "/tmp/my-rtcfg". The file itself can
        // already exist when the write is refused.
        for (const std::string& prefix : failWrite) {
            if (path.find("/" + prefix) != std::string::npos) return false;
        }
        return PosixHostServices::WriteTextFile(path, text);
    }
    // Prefixes to refuse, one set for creating and one for writing. With both empty the host
    // behaves like the real one.
    std::set<std::string> failCreate;
    std::set<std::string> failWrite;
};

// Gives each test a private root directory with a tmp directory inside, which serves as TMPDIR
// while the test runs. Files a test needs for itself go directly under the root, so TempFiles sees
// just what the code under test leaves behind. Script turns a script into comparable lines and
// remembers its configuration file for later checks.
class TargetOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. The pattern is a string of its own because mkdtemp
        // overwrites the six X characters in place; afterwards it holds the real directory name.
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/outputXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        tmp_ = root_ + "/tmp";
        std::filesystem::create_directory(tmp_);
        tmpdir_.emplace(tmp_);
    }
    void TearDown() override {
        // The scoped TMPDIR ends before the directory it was made for is deleted.
        tmpdir_.reset();
        std::filesystem::remove_all(root_);
    }

    // Returns bare file names, so a caller that wants to open or remove one must put tmp_ in
    // front. The names are copied into a set first, which lets a caller delete files while going
    // through the result.
    std::set<std::string> TempFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tmp_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // The script's lines with the temporary names replaced by <SCRIPT>, <CFG>
    // and <INI1>, <INI2>, ... (in order of appearance); also checks that every
    // temporary file named lies in the temporary directory and has its prefix.
    Lines Script(const std::string& scriptPath, std::vector<std::string>* iniFiles = nullptr) {
        // Searching backwards from position 0 can match at the start only, so this is a prefix
        // test. It is an EXPECT because the ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(scriptPath.rfind(tmp_ + "/rtftp", 0), 0u) << scriptPath;
        Lines lines = ReadCrLfLines(scriptPath);
        // The script comes first in the list, and the numbering of the INI files below relies on
        // that.
        std::vector<std::pair<std::string, std::string>> names{{scriptPath, "<SCRIPT>"}};
        for (const std::string& line : lines) {
            // Temporary names are collected from send lines alone. The ldel lines name the same
            // files again and are covered by the substitution at the end.
            if (line.rfind("send\t", 0) != 0) continue;
            // The source starts after the five characters of "send" and TAB and runs to the next
            // TAB. In "send\t/a\t/b" that TAB is at 7, so two characters are taken: "/a".
            const std::string source = line.substr(5, line.find('\t', 5) - 5);
            // Sources with neither prefix, such as "/cdf/b.bin", stay as they are. A temporary
            // file in another directory would also keep its raw path and so fail the caller's
            // comparison.
            if (source.rfind(tmp_ + "/rtcfg", 0) == 0) {
                names.emplace_back(source, "<CFG>");
                cfgFile_ = source;
            } else if (source.rfind(tmp_ + "/rtini", 0) == 0) {
                // The number is right because the script and the configuration file are already
                // listed: the size is 2 at the first INI file, giving 1, and 3 at the second,
                // giving 2. An INI file sent before the configuration file would shift the
                // numbers.
                names.emplace_back(source, "<INI" + std::to_string(names.size() - 1) + ">");
                if (iniFiles != nullptr) iniFiles->push_back(source);
            }
        }
        return test_support::SubstitutePaths(lines, names);
    }

    // Optional, because it can be built only once SetUp knows the directory, and must end inside
    // TearDown.
    std::optional<test_support::ScopedTmpdir> tmpdir_;
    std::string root_;
    std::string tmp_;
    // Set by Script, so it is empty until Script has run and then refers to the script read last.
    std::string cfgFile_;
};

// The frame around every expected script here. The present configuration is renamed before the new
// one is sent, and the renamed copy is deleted only after that. Queued actions and INI files go
// between the send and that del. The script removes the temporary configuration file and, as its
// very last step, itself.
const Lines kEmptyScript = {
    "mkdir\t/vtx-rt",
    "mkdir\t/vtx-rt/system",
    "mkdir\t/vtx-rt/system/",
    "rename\t/vtx-rt/system/config.cdf\t/vtx-rt/system/config.old",
    "send\t<CFG>\t/vtx-rt/system/config.cdf",
    "del\t/vtx-rt/system/config.old",
    "ldel\t<CFG>",
    "ldel\t<SCRIPT>",
};

TEST_F(TargetOutputTest, EmptyChangeHasTheFixedFrameOnly) {
    target::Configuration config("", "", "");
    std::string scriptPath;
    ASSERT_EQ(WriteTargetOutput(config, scriptPath), ResultCode::Success);
    EXPECT_EQ(Script(scriptPath), kEmptyScript);
    // Read after the call to Script, which is what fills in cfgFile_. Every line of the stored
    // text ends in CR LF, including the last.
    EXPECT_EQ(ReadBytes(cfgFile_),
              "<?xml version=\"1.0\"?>\r\n<?CDF "
              "VERSION=\"1.4\"?>\r\n<INSTALLATION>\r\n</INSTALLATION>\r\n");
    EXPECT_TRUE(config.PendingActions().empty());
    // The script and the configuration file are the only files, both private.
    EXPECT_EQ(TempFiles().size(), 2u);
    for (const std::string& path : {scriptPath, cfgFile_}) {
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The mask drops the file type bits and keeps the permissions: read and write for the
        // owner, nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    }
}

// Queued deletes, comments and sends, and three INI documents: one changed with
// content, one emptied, one unchanged.
TEST_F(TargetOutputTest, QueuedActionsAndIniDocumentsInTheirPlaces) {
    target::Configuration config("", "", "");
    config.AddComment("Installing\tBee title");
    config.AddSend("/cdf/b.bin", "/lib/b.bin");
    config.AddComment("Installing\tApp");
    config.AddSend("/cdf/app.bin", "/opt/app/bin/app");
    // The deletes are queued last but come out ahead of the comments and sends, and in reverse
    // order: z.bin before x.bin. Comments and sends keep the order in which they were queued.
    config.AddDelete("/old/x.bin");
    config.AddDelete("/old/y/z.bin");
    config.RecordIni("/vtx-rt.ini", Ini("[net]\nk=1;\n"));
    config.RecordIni("/etc/unchanged.ini", Ini("[s]\nk=1\n"));
    config.RecordIni("/etc/empty.ini", Ini(""));
    config.RecordIni("/cfg/app.ini", Ini("[a]\nx=2\n"));
    // The list is a copy, so the marks take effect only when it is handed back. Each entry is
    // marked explicitly, which makes the test independent of the mark that recording leaves.
    model::IniEntryList files = config.IniFiles();
    for (model::IniEntry& entry : files) entry.changed = entry.name != "/etc/unchanged.ini";
    config.ReplaceIniFiles(std::move(files));

    std::string scriptPath;
    ASSERT_EQ(WriteTargetOutput(config, scriptPath), ResultCode::Success);
    std::vector<std::string> iniFiles;
    // The mkdir lines cover the parents of everything sent, sorted and without repeats:
    // "/opt/app/bin/app" needs "/opt", "/opt/app", "/opt/app/bin" and the last once more with a
    // slash. "/vtx-rt.ini" lies in the root and needs none. The rmdir lines cover the parents of
    // deleted files, deepest first, since "/old" cannot go while "/old/y" is in it. The emptied
    // INI file becomes a del, which is why "/etc" is among them; the unchanged one does not
    // appear.
    EXPECT_EQ(Script(scriptPath, &iniFiles),
              (Lines{
                  "mkdir\t/cfg",
                  "mkdir\t/cfg/",
                  "mkdir\t/lib",
                  "mkdir\t/lib/",
                  "mkdir\t/opt",
                  "mkdir\t/opt/app",
                  "mkdir\t/opt/app/bin",
                  "mkdir\t/opt/app/bin/",
                  "mkdir\t/vtx-rt",
                  "mkdir\t/vtx-rt/system",
                  "mkdir\t/vtx-rt/system/",
                  "rename\t/vtx-rt/system/config.cdf\t/vtx-rt/system/config.old",
                  "send\t<CFG>\t/vtx-rt/system/config.cdf",
                  "del\t/old/y/z.bin",
                  "del\t/old/x.bin",
                  "#Installing\tBee title",
                  "send\t/cdf/b.bin\t/lib/b.bin",
                  "#Installing\tApp",
                  "send\t/cdf/app.bin\t/opt/app/bin/app",
                  "send\t<INI1>\t/vtx-rt.ini",
                  "ldel\t<INI1>",
                  "del\t/etc/empty.ini",
                  "send\t<INI2>\t/cfg/app.ini",
                  "ldel\t<INI2>",
                  "del\t/vtx-rt/system/config.old",
                  "ldel\t<CFG>",
                  "rmdir\t/old/y/",
                  "rmdir\t/old/y",
                  "rmdir\t/old/",
                  "rmdir\t/old",
                  "rmdir\t/etc/",
                  "rmdir\t/etc",
                  "ldel\t<SCRIPT>",
              }));
    ASSERT_EQ(iniFiles.size(), 2u);
    // Section names are written in upper case, keys and values as given, and a blank line closes
    // the section.
    EXPECT_EQ(ReadBytes(iniFiles[0]), "[NET]\r\nk=1;\r\n\r\n");
    EXPECT_EQ(ReadBytes(iniFiles[1]), "[A]\r\nx=2\r\n\r\n");
    // Script, configuration file and two INI files. The emptied document needs no temporary file,
    // as it is only deleted on the target.
    EXPECT_EQ(TempFiles().size(), 4u);
    EXPECT_TRUE(config.PendingActions().empty());

    // The marks stay: the next output sends the two documents again.
    std::string second;
    ASSERT_EQ(WriteTargetOutput(config, second), ResultCode::Success);
    // Script appends to this list, so the names from the first output have to go before it is used
    // again.
    iniFiles.clear();
    Lines lines = Script(second, &iniFiles);
    EXPECT_EQ(iniFiles.size(), 2u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "del\t/etc/empty.ini"), 1);
    // Queued actions are used up by a successful output, unlike the change marks, so the old
    // delete does not return.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "del\t/old/x.bin"), 0);
}

// What a failed output leaves: the queue exactly as planning left it, no
// temporary file, and a next output that carries the queue once.
TEST_F(TargetOutputTest, FailedOutputLeavesTheQueueAndNoFiles) {
    struct Case {
        const char* label;
        std::string tmpdir;  // empty: keep the test's temporary directory
        std::set<std::string> failCreate;
        std::set<std::string> failWrite;
    };
    const std::string regularFile = root_ + "/plain-file";
    // The unnamed stream closes at the end of the statement, so the file is complete before a case
    // uses it.
    std::ofstream(regularFile) << "x";
    // The first four cases fail through TMPDIR, with a host that refuses nothing. The other six
    // keep the normal directory and make the host refuse one kind of file, at creation or at
    // writing.
    const Case cases[] = {
        {"TMPDIR is a regular file", regularFile, {}, {}},
        {"TMPDIR is missing", root_ + "/missing", {}, {}},
        {"TMPDIR holds a TAB", root_ + "/a\tb", {}, {}},
        {"TMPDIR holds a line feed", root_ + "/a\nb", {}, {}},
        {"configuration file cannot be created", "", {"rtcfg"}, {}},
        {"configuration file cannot be written", "", {}, {"rtcfg"}},
        {"INI file cannot be created", "", {"rtini"}, {}},
        {"INI file cannot be written", "", {}, {"rtini"}},
        {"script cannot be created", "", {"rtftp"}, {}},
        {"script cannot be written", "", {}, {"rtftp"}},
    };
    // Both directories really exist, so these two cases fail because of the character in the path
    // and not because the directory is missing.
    std::filesystem::create_directory(root_ + "/a\tb");
    std::filesystem::create_directory(root_ + "/a\nb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        target::Configuration config("", "", "");
        config.AddDelete("/old/x.bin");
        config.AddComment("Installing\tApp");
        config.AddSend("/cdf/app.bin", "/opt/app.bin");
        config.RecordIni("/vtx-rt.ini", Ini("[net]\nk=1;\n"));
        model::IniEntryList files = config.IniFiles();
        files[0].changed = true;
        config.ReplaceIniFiles(std::move(files));
        // Taken as a copy after all queueing, to be compared once the output has failed.
        const Lines before = config.PendingActions().Lines();

        FailingHost host;
        host.failCreate = c.failCreate;
        host.failWrite = c.failWrite;
        {
            // The override is confined to this block. The later output must reach the real host,
            // since this one still refuses the same prefixes.
            platform::ScopedHostOverride override(host);
            if (!c.tmpdir.empty()) setenv("TMPDIR", c.tmpdir.c_str(), 1);
            // A recognisable value, to show that a failed output does not touch the caller's path.
            std::string scriptPath = "unchanged";
            EXPECT_EQ(WriteTargetOutput(config, scriptPath), ResultCode::FileIoError);
            EXPECT_EQ(scriptPath, "unchanged");
            // Put back for every case, so that the repeated output creates its files where Script
            // and TempFiles look.
            setenv("TMPDIR", tmp_.c_str(), 1);
        }
        EXPECT_EQ(config.PendingActions().Lines(), before);
        // In the cases where writing is refused, the file had already been created, so an empty
        // directory means it was removed again.
        EXPECT_TRUE(TempFiles().empty());
        EXPECT_TRUE(config.IniFiles()[0].changed);

        std::string scriptPath;
        // The same configuration now succeeds, and each queued action appears once: the failed
        // attempt neither lost nor doubled anything.
        ASSERT_EQ(WriteTargetOutput(config, scriptPath), ResultCode::Success);
        std::vector<std::string> iniFiles;
        EXPECT_EQ(
            Script(scriptPath, &iniFiles),
            (Lines{"mkdir\t/opt", "mkdir\t/opt/", "mkdir\t/vtx-rt", "mkdir\t/vtx-rt/system",
                   "mkdir\t/vtx-rt/system/",
                   "rename\t/vtx-rt/system/config.cdf\t/vtx-rt/system/config.old",
                   "send\t<CFG>\t/vtx-rt/system/config.cdf", "del\t/old/x.bin", "#Installing\tApp",
                   "send\t/cdf/app.bin\t/opt/app.bin", "send\t<INI1>\t/vtx-rt.ini", "ldel\t<INI1>",
                   "del\t/vtx-rt/system/config.old", "ldel\t<CFG>", "rmdir\t/old/", "rmdir\t/old",
                   "ldel\t<SCRIPT>"}));
        // Clears what the successful output made; otherwise the next case would find these files
        // and fail its check for an empty directory.
        for (const std::string& name : TempFiles()) std::filesystem::remove(tmp_ + "/" + name);
    }
}

TEST_F(TargetOutputTest, ConfigurationFileTooLargeToLoadIsNotWritten) {
    target::Configuration config("", "", "");
    config.AddComponent(
        std::make_unique<model::Component>(model::Identity{"Big", model::Version("1"), ""}));
    // A reference into the installed component, so each change to it shows in the configuration's
    // text at once.
    std::string& abstract = config.Installed()[0]->abstract;
    // The generated text has plain LF line ends while the stored file has CR LF, so each LF counts
    // as one byte more.
    auto storedSize = [&config]() {
        const std::string text = target::CdfFileText(config);
        return text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    };
    // An abstract that makes the file, with CR LF, one byte larger than the reader loads.
    abstract = "a";
    // The measured size already includes the single "a". With a limit of 1000 and a measured 300,
    // the new length is 702; the other 299 bytes bring the file to 1001, one over the limit.
    abstract.assign(platform::kMaxTextFileSize - storedSize() + 2, 'a');
    ASSERT_EQ(storedSize(), platform::kMaxTextFileSize + 1);
    config.AddDelete("/x.bin");
    std::string scriptPath;
    EXPECT_EQ(WriteTargetOutput(config, scriptPath), ResultCode::FileIoError);
    EXPECT_EQ(config.PendingActions().Lines(), Lines{"del\t/x.bin"});
    EXPECT_TRUE(TempFiles().empty());

    // One byte less fits exactly, is written, and loads again.
    abstract.pop_back();
    ASSERT_EQ(WriteTargetOutput(config, scriptPath), ResultCode::Success);
    // Called for its side effect: it finds the configuration file's name in the script and stores
    // it in cfgFile_.
    Script(scriptPath);
    EXPECT_EQ(std::filesystem::file_size(cfgFile_), platform::kMaxTextFileSize);
    target::Configuration loaded("", "", "");
    EXPECT_EQ(loaded.Load(cfgFile_), model::ResultCode::Success);
    EXPECT_EQ(loaded.Installed().size(), 1u);
}

// A field that would split a line is refused before anything is made.
TEST_F(TargetOutputTest, FieldsThatWouldSplitALineAreRefused) {
    struct Case {
        const char* label;
        // Queues the one offending action. A plain function pointer is enough because the lambdas
        // capture nothing.
        void (*queue)(target::Configuration&);
    };
    // Script fields are separated by TAB and lines by CR LF, so such characters inside a field
    // would change the script's meaning. The send source "/h/a\nrmdir\t/", for example, would put
    // a separate rmdir of the root on its own line.
    const Case cases[] = {
        {"TAB in a send target", [](target::Configuration& c) { c.AddSend("/h/a", "/t/a\tb"); }},
        {"LF in a send source",
         [](target::Configuration& c) { c.AddSend("/h/a\nrmdir\t/", "/t/a"); }},
        {"CR in a delete", [](target::Configuration& c) { c.AddDelete("/t/a\r"); }},
        {"LF in a comment",
         [](target::Configuration& c) { c.AddComment("Installing\tA\nsend\t/etc\t/x"); }},
        {"TAB in a changed INI name",
         [](target::Configuration& c) {
             // Marked as changed, because an unchanged document is not output and its name would
             // not reach the script.
             c.MergeIni({model::IniEntry{"/a\tb.ini", Ini("[s]\nk=1\n"), true}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        target::Configuration config("", "", "");
        c.queue(config);
        const Lines before = config.PendingActions().Lines();
        std::string scriptPath;
        EXPECT_EQ(WriteTargetOutput(config, scriptPath), ResultCode::FileIoError);
        EXPECT_EQ(config.PendingActions().Lines(), before);
        EXPECT_TRUE(TempFiles().empty());
    }
    // A TAB in a comment is free text.
    target::Configuration config("", "", "");
    config.AddComment("Installing\tA\tB");
    std::string scriptPath;
    ASSERT_EQ(WriteTargetOutput(config, scriptPath), ResultCode::Success);
    // Index 5 is the first place after the fixed opening: three mkdir lines, the rename and the
    // send of the configuration file take 0 to 4.
    EXPECT_EQ(Script(scriptPath)[5], "#Installing\tA\tB");
}

TEST_F(TargetOutputTest, CollectIniOutputsOnlyChangedDocuments) {
    target::Configuration config("", "", "");
    config.RecordIni("/a.ini", Ini("[s]\nk=1\n"));
    config.RecordIni("/b.ini", Ini("[s]\nk=1\n"));
    config.RecordIni("/c.ini", Ini(""));
    model::IniEntryList files = config.IniFiles();
    files[1].changed = true;
    files[2].changed = true;
    config.ReplaceIniFiles(std::move(files));
    // Starts with an entry already in the list. The size of 2 checked below shows that the list is
    // replaced, not appended to.
    IniOutputList outputs{{"stale", "stale"}};
    ASSERT_EQ(CollectIniOutputs(config, outputs), ResultCode::Success);
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].targetPath, "/b.ini");
    EXPECT_EQ(outputs[0].hostFile.rfind(tmp_ + "/rtini", 0), 0u);
    EXPECT_EQ(ReadBytes(outputs[0].hostFile), "[S]\r\nk=1\r\n\r\n");
    EXPECT_EQ(outputs[1].targetPath, "/c.ini");
    // An empty host file marks a document without content, which is to be deleted on the target
    // instead of sent.
    EXPECT_TRUE(outputs[1].hostFile.empty());
}

TEST_F(TargetOutputTest, MakeTempFileNameIsExclusiveAndPrefixed) {
    std::optional<std::string> a = MakeTempFileName("rtini");
    std::optional<std::string> b = MakeTempFileName("rtini");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(a->rfind(tmp_ + "/rtini", 0), 0u);
    // The file exists as soon as the name is returned, which keeps the second call from getting
    // the same name.
    EXPECT_TRUE(std::filesystem::is_regular_file(*a));
    setenv("TMPDIR", "", 1);  // empty means /tmp
    std::optional<std::string> c = MakeTempFileName("rtcfg");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->rfind("/tmp/rtcfg", 0), 0u);
    // This file lies outside the test's root, so TearDown would not remove it.
    std::filesystem::remove(*c);
}

// ---- the INI file listing -------------------------------------------------------------

TEST(ListIniFilesTest, NamesLowerCasedSortedOnce) {
    // The names come from two places: the targets of INI files to merge and the documents already
    // merged. "/Etc/App.INI" here and "/etc/app.ini" in the component become one entry after
    // lower-casing, and the null item between them is skipped.
    model::Package package("P", "1", model::Visibility::Visible, "", 0);
    package.mergeIniFiles.push_back(model::MergeIniFile{"x.ini", "/Etc/App.INI"});
    package.mergedIni.push_back(model::IniEntry{"/vtx-rt.ini", {}, false});
    model::Component component(model::Identity{"C", model::Version("1"), ""});
    component.mergedIni.push_back(model::IniEntry{"/etc/app.ini", {}, false});
    component.mergedIni.push_back(model::IniEntry{"/B.ini", {}, false});
    const model::ComponentBase* items[] = {&package, nullptr, &component};
    EXPECT_EQ(IniFileNames({items[0], items[1], items[2]}),
              (std::vector<std::string>{"/b.ini", "/etc/app.ini", "/vtx-rt.ini"}));

    // The whole rule as callers meet it, through the export.
    RtComponent* handles[] = {interface::ToHandle(items[0]), nullptr,
                              interface::ToHandle(items[2])};

    struct Case {
        const char* label;
        int32_t count;
        bool nullArray;
        bool nullBuffer;
        int32_t size;
        // The byte the buffer holds before the call. It decides the layout: names in a
        // space-filled buffer each end in a line feed, while in a zero-filled one they follow each
        // other directly.
        char fill;
        int32_t result;
        std::string text;  // the buffer's first bytes afterwards
    };
    // The three names take 7, 13 and 12 bytes with their line feeds, 32 in all, so they fit in 40
    // and the space after them is left alone. Without line feeds they take 29, and the zero that
    // follows makes 30; that text is built with an explicit length to keep the zero. At size 6 the
    // first name has no room for its line feed and nothing is written. At size 7 it fits and stays
    // in the buffer, though the call still reports -10 for the rest.
    const Case cases[] = {
        {"count 0 with a null array", 0, true, false, 40, ' ', 0, "    "},
        {"null buffer", 3, false, true, 40, ' ', 0, ""},
        {"null array", 3, true, false, 40, ' ', -1, "    "},
        {"negative count with a null array", -1, true, false, 40, ' ', -1, "    "},
        {"negative count reads no entry", -1, false, false, 40, ' ', 0, "    "},
        {"padded buffer", 3, false, false, 40, ' ', 0, "/b.ini\n/etc/app.ini\n/vtx-rt.ini\n "},
        {"zero-filled buffer", 3, false, false, 40, '\0', 0,
         std::string("/b.ini/etc/app.ini/vtx-rt.ini\0", 30)},
        {"first name of exactly size bytes", 3, false, false, 6, ' ', -10, "      "},
        {"first name and one byte", 3, false, false, 7, ' ', -10, "/b.ini\n"},
        {"only the package", 1, false, false, 40, ' ', 0, "/etc/app.ini\n/vtx-rt.ini\n "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One byte longer than the largest size passed in.
        std::string buffer(41, c.fill);
        const int32_t r = ::ListINIFiles(c.nullArray ? nullptr : handles, c.count,
                                         c.nullBuffer ? nullptr : buffer.data(), c.size);
        EXPECT_EQ(r, c.result);
        if (!c.nullBuffer) {
            // Compares as many bytes as the case lists, embedded zeros included, and leaves the
            // rest of the buffer unchecked.
            EXPECT_EQ(buffer.substr(0, c.text.size()), c.text);
        }
    }
}

}  // namespace
}  // namespace rtplan::change
