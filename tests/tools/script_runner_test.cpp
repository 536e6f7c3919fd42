// SPDX-License-Identifier: Apache-2.0
// Tests of the action script runner of the rtplan tool: target path confinement, script
// parsing, the refusal of unsafe scripts before anything is done, and the actions.
#include <gtest/gtest.h>

#ifdef RTPLAN_HAVE_TOOL_FILES

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"
#include "../support/folder_snapshot.h"
#include "script_runner.h"
#include "target_path.h"
#include "undo_journal.h"

namespace rtplan::tool {
namespace {

namespace fs = std::filesystem;

// A fresh folder holding "target" (the folder standing for the target) and "host".
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = test_support::MakeTempFolder(
            (fs::temp_directory_path() / "rtplan-runner-XXXXXX").string());
        ASSERT_FALSE(base_.empty());
        fs::create_directories(base_ / "target");
        fs::create_directories(base_ / "host");
        std::string problem;
        ASSERT_TRUE(root_.Open(base_ / "target", problem)) << problem;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    fs::path Target(const std::string& relative) const { return base_ / "target" / relative; }
    fs::path Host(const std::string& name) const { return base_ / "host" / name; }
    static void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Parses and runs script text, with the host folder as the output folder; the script
    // must parse.
    ScriptRun Run(const std::string& text, bool undo = false) {
        std::vector<ScriptAction> parsed;
        ScriptError error;
        EXPECT_TRUE(ParseActionScript(text, parsed, error)) << error.message;
        actions_ = parsed;
        RunOptions options;
        options.outputFolder = base_ / "host";
        options.undo = undo;
        return RunActionScript(actions_, root_, options, nullptr);
    }

    // The commit protocol of a planner script: the configuration kept as the backup, the
    // new one sent from host file, the backup deleted.
    std::string CommitLines(const std::string& hostFile) const {
        return "rename\t/vtx-rt/system/config.cdf\t/vtx-rt/system/config.old\nsend\t" +
               Host(hostFile).string() +
               "\t/vtx-rt/system/config.cdf\ndel\t/vtx-rt/system/config.old\n";
    }

    fs::path base_;
    TargetRoot root_;
    std::vector<ScriptAction> actions_;
};

TEST(SplitTargetPathTest, NormalisesOrRefuses) {
    struct Case {
        const char* path;
        bool ok;
        std::vector<std::string> components;
    };
    const Case cases[] = {
        {"/vtx-rt/system/config.cdf", true, {"vtx-rt", "system", "config.cdf"}},
        {"/vtx-rt/system/", true, {"vtx-rt", "system"}},
        {"vtx-rt.ini", true, {"vtx-rt.ini"}},
        {"//a///b/./c", true, {"a", "b", "c"}},
        {"\\vtx-rt\\bin\\x.so", true, {"vtx-rt", "bin", "x.so"}},
        {"/a/../b", true, {"b"}},
        {"/", true, {}},
        {"", true, {}},
        {"/..", false, {}},
        {"/a/../../etc/passwd", false, {}},
        {"..\\..\\x", false, {}},
        {"/a/b\rc", false, {}},
        {"/a/\tb", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> components;
        std::string problem;
        EXPECT_EQ(SplitTargetPath(c.path, components, problem), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(components, c.components) << c.path;
        }
    }
}

TEST_F(RunnerTest, MapKeepsEveryPathInsideTheFolder) {
    fs::create_directories(Target("inside/real"));
    fs::create_directories(base_ / "outside");
    fs::create_symlink(base_ / "outside", Target("out"));
    fs::create_symlink("real", Target("inside/alias"));
    fs::create_symlink(base_ / "nowhere", Target("dangling"));
    struct Case {
        const char* path;
        bool ok;
    };
    const Case cases[] = {
        {"/etc/passwd", true},  // an absolute target path stays below the folder
        {"/inside/real/file", true},
        {"/inside/alias/file", true},  // a link that stays inside is followed
        {"/out", false},               // a link leading out, as the last component
        {"/out/file", false},          // ... and on the way
        {"/dangling", false},          // a link that cannot be resolved
        {"/new/folder/file", true},    // components that do not exist yet
        {"/../x", false},
    };
    for (const Case& c : cases) {
        MappedPath mapped = root_.Map(c.path);
        EXPECT_EQ(mapped.ok, c.ok) << c.path << ": " << mapped.problem;
        if (mapped.ok) {
            EXPECT_EQ(mapped.hostPath.string().rfind(root_.Folder().string(), 0), 0u) << c.path;
        }
    }
    MappedPath etc = root_.Map("/etc/passwd");
    EXPECT_EQ(etc.hostPath, root_.Folder() / "etc" / "passwd");
}

TEST(ParseActionScriptTest, RefusesMalformedLinesWithTheirNumber) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"mkdir\t/a\nput\t/x\n", 2, "unknown line kind \"put\""},
        {"send\t/host/x\n", 1, "send takes 2 fields"},
        {"del\t/a\t/b\n", 1, "del takes 1 field"},
        {"mkdir\t/a\n\ndel\t/a\n", 2, "empty line"},
        {"rename\t\t/b\n", 1, "empty field"},
        {"SEND\t/x\t/y\n", 1, "unknown line kind"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptAction> actions;
        ScriptError error;
        EXPECT_FALSE(ParseActionScript(c.text, actions, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}

TEST(ParseActionScriptTest, ReadsEveryKindWithCrLfOrLf) {
    const std::string text =
        "mkdir\t/a\r\nsend\t/h/f\t/a/f\r\nrename\t/a/f\t/a/g\ndel\t/a/g\nldel\t/h/rtcfg1\nrmdir\t/"
        "a\n#Installing\tX\n";
    std::vector<ScriptAction> actions;
    ScriptError error;
    ASSERT_TRUE(ParseActionScript(text, actions, error)) << error.message;
    ASSERT_EQ(actions.size(), 7u);
    EXPECT_EQ(actions[0].kind, ActionKind::MakeDir);
    EXPECT_EQ(actions[0].first, "/a");
    EXPECT_EQ(actions[1].kind, ActionKind::Send);
    EXPECT_EQ(actions[1].first, "/h/f");
    EXPECT_EQ(actions[1].second, "/a/f");
    EXPECT_EQ(actions[2].kind, ActionKind::Rename);
    EXPECT_EQ(actions[4].kind, ActionKind::HostDelete);
    EXPECT_EQ(actions[6].kind, ActionKind::Comment);
    EXPECT_EQ(actions[6].first, "Installing\tX");
    EXPECT_EQ(actions[6].line, 7);
}

TEST(IsOutputFileNameTest, OnlyThePlannersPrefixes) {
    EXPECT_TRUE(IsOutputFileName("rtcfgA1b2C3"));
    EXPECT_TRUE(IsOutputFileName("rtini000001"));
    EXPECT_TRUE(IsOutputFileName("rtftpXYZ"));
    EXPECT_FALSE(IsOutputFileName("passwd"));
    EXPECT_FALSE(IsOutputFileName("xrtcfg"));
    EXPECT_FALSE(IsOutputFileName("rtcf"));
}

// Each unsafe script is refused before its first line (a harmless mkdir) is carried out.
TEST_F(RunnerTest, UnsafeScriptsAreRefusedBeforeAnythingIsDone) {
    Write(Host("payload"), "data");
    Write(Host("keep.txt"), "precious");
    fs::create_directories(base_ / "outside");
    fs::create_symlink(base_ / "outside", Target("link"));
    const std::string payload = Host("payload").string();
    struct Case {
        std::string line;
        int badLine;
        const char* message;
    };
    const Case cases[] = {
        {"send\t" + payload + "\t/../escaped", 2, "leads out of the target folder"},
        {"send\t" + payload + "\t/link/escaped", 2, "symbolic link"},
        {"rename\t/a\t/x/../../escaped", 2, "leads out"},
        {"del\t/link", 2, "symbolic link"},
        {"rmdir\t/", 2, "names the target folder itself"},
        {"send\t" + Host("missing").string() + "\t/a/f", 2, "does not exist"},
        {"send\t" + (base_ / "host").string() + "\t/a/f", 2, "not a regular file"},
        {"ldel\t" + Host("keep.txt").string(), 2, "only the planner's own output files"},
        // A file with the planner's prefix outside this plan's output folder.
        {"ldel\t" + (base_ / "outside" / "rtcfg-mydata.txt").string(), 2,
         "not in this plan's output folder"},
        // The tool's own files in the target folder.
        {"del\t/.rtplan-target", 2, "the tool's own files"},
        {"send\t" + payload + "\t/.RTPLAN-undo/journal", 2, "the tool's own files"},
        {"send\t" + payload + "\t/vtx-rt/.x.rtplan-part", 2, "the tool's own files"},
    };
    for (const Case& c : cases) {
        ScriptRun run = Run("mkdir\t/first\n" + c.line + "\n");
        EXPECT_FALSE(run.ok) << c.line;
        EXPECT_FALSE(run.started) << c.line;
        EXPECT_EQ(run.error.line, c.badLine) << c.line;
        EXPECT_NE(run.error.message.find(c.message), std::string::npos) << run.error.message;
        EXPECT_FALSE(fs::exists(Target("first"))) << c.line;
    }
    EXPECT_TRUE(fs::exists(Host("keep.txt")));
    EXPECT_TRUE(fs::is_empty(base_ / "outside"));
}

TEST_F(RunnerTest, CarriesOutAPlannerScript) {
    Write(Host("rtcfgAAAA"), "<configuration/>");
    Write(Host("rtiniBBBB"), "[RUNTIME]\r\nThreads=8\r\n");
    Write(Host("corert.so"), "runtime");
    Write(Host("rtftpCCCC"), "script itself");
    const std::string script =
        "mkdir\t/vtx-rt\n"
        "mkdir\t/vtx-rt/bin\n"
        "mkdir\t/vtx-rt/bin/\n"
        "mkdir\t/vtx-rt/system\n"
        "mkdir\t/vtx-rt/system/\n"
        "rename\t/vtx-rt/system/config.cdf\t/vtx-rt/system/config.old\n"
        "send\t" +
        Host("rtcfgAAAA").string() +
        "\t/vtx-rt/system/config.cdf\n"
        "#Installing\tCore Runtime\n"
        "send\t" +
        Host("corert.so").string() +
        "\t/vtx-rt/bin/corert.so\n"
        "send\t" +
        Host("rtiniBBBB").string() +
        "\t/vtx-rt.ini\n"
        "ldel\t" +
        Host("rtiniBBBB").string() +
        "\n"
        "del\t/vtx-rt/system/config.old\n"
        "ldel\t" +
        Host("rtcfgAAAA").string() +
        "\n"
        "ldel\t" +
        Host("rtftpCCCC").string() + "\n";
    ScriptRun run = Run(script, true);
    ASSERT_TRUE(run.ok) << run.error.line << ": " << run.error.message;
    // The commit took the undo folder along.
    EXPECT_FALSE(fs::exists(Target(kUndoFolderName)));
    EXPECT_FALSE(FindUnfinishedChange(root_).has_value());
    EXPECT_EQ(Read(Target("vtx-rt/system/config.cdf")), "<configuration/>");
    EXPECT_EQ(Read(Target("vtx-rt/bin/corert.so")), "runtime");
    EXPECT_EQ(Read(Target("vtx-rt.ini")), "[RUNTIME]\r\nThreads=8\r\n");
    EXPECT_FALSE(fs::exists(Host("rtcfgAAAA")));
    EXPECT_FALSE(fs::exists(Host("rtiniBBBB")));
    EXPECT_FALSE(fs::exists(Host("rtftpCCCC")));
    EXPECT_TRUE(fs::exists(Host("corert.so")));

    // A new target has no configuration file to back up: the rename and the delete of
    // the backup are passed over, everything else is done.
    std::vector<int> skipped;
    int comments = 0;
    for (const StepOutcome& step : run.steps) {
        if (step.status == StepStatus::Skipped) skipped.push_back(step.action->line);
        if (step.status == StepStatus::Comment) ++comments;
    }
    EXPECT_EQ(skipped, (std::vector<int>{6, 12}));
    EXPECT_EQ(comments, 1);

    // Run against a target that has a configuration file: the rename keeps it as the
    // backup until the new one is in, then the backup goes.
    Write(Host("rtcfgDDDD"), "<second/>");
    ScriptRun second = Run(CommitLines("rtcfgDDDD"));
    ASSERT_TRUE(second.ok) << second.error.message;
    for (const StepOutcome& step : second.steps) EXPECT_EQ(step.status, StepStatus::Done);
    EXPECT_EQ(Read(Target("vtx-rt/system/config.cdf")), "<second/>");
    EXPECT_FALSE(fs::exists(Target("vtx-rt/system/config.old")));
}

TEST_F(RunnerTest, PassesOverWhatIsNotThereAndStopsAtRealFailures) {
    Write(Target("apps/keep.app"), "other component");
    Write(Host("file"), "x");
    struct Case {
        std::string script;
        bool ok;
        int stopLine;
        const char* note;  // the note of the first skipped step, or the stop message
    };
    const Case cases[] = {
        {"del\t/apps/gone.app\n", true, 0, "does not exist"},
        {"rmdir\t/apps/\n", true, 0, "is not empty"},
        {"rmdir\t/nothing/\n", true, 0, "does not exist"},
        {"ldel\t" + Host("rtftpMissing").string() + "\n", true, 0, "does not exist"},
        {"send\t" + Host("file").string() + "\t/no/such/folder/file\n", false, 1,
         "does not exist on the target"},
        {"mkdir\t/a/b\n", false, 1, "does not exist on the target"},
        {"del\t/apps\n", false, 1, "it is a folder"},
        {"mkdir\t/apps/keep.app\n", false, 1, "a file of that name exists"},
    };
    for (const Case& c : cases) {
        ScriptRun run = Run(c.script);
        EXPECT_EQ(run.ok, c.ok) << c.script;
        if (c.ok) {
            ASSERT_FALSE(run.steps.empty());
            EXPECT_EQ(run.steps.front().status, StepStatus::Skipped) << c.script;
            EXPECT_NE(run.steps.front().note.find(c.note), std::string::npos)
                << run.steps.front().note;
        } else {
            EXPECT_TRUE(run.started);
            EXPECT_EQ(run.error.line, c.stopLine) << c.script;
            EXPECT_NE(run.error.message.find(c.note), std::string::npos) << run.error.message;
        }
    }
    EXPECT_TRUE(fs::exists(Target("apps/keep.app")));
}

// The injected failing write: a folder in the place of the file a send writes beside its
// destination makes that send fail, as a full disk would.
void BlockSend(const fs::path& destination) {
    fs::create_directories(destination.parent_path() /
                           ("." + destination.filename().string() + ".rtplan-part"));
}

// Wherever a run fails, the target holds an unfinished change until RecoverTarget puts it
// back byte for byte (contents, modes, folders), and the planner's host files are kept.
TEST_F(RunnerTest, AFailedRunIsPutBackByteForByte) {
    Write(Host("rtcfgNEW"), "<new configuration/>");
    Write(Host("a-new"), "new a");
    fs::permissions(Host("a-new"), fs::perms::owner_read | fs::perms::owner_write);
    Write(Host("c-new"), "new c");
    const std::vector<std::string> lines = {
        "mkdir\t/vtx-rt/new",
        "rename\t/vtx-rt/system/config.cdf\t/vtx-rt/system/config.old",
        "send\t" + Host("rtcfgNEW").string() + "\t/vtx-rt/system/config.cdf",
        "send\t" + Host("a-new").string() + "\t/vtx-rt/bin/a.so",
        "del\t/vtx-rt/b.ini",
        "send\t" + Host("c-new").string() + "\t/vtx-rt/new/c.txt",
        "rename\t/vtx-rt/gone.txt\t/vtx-rt/bin/a.so",
        "rmdir\t/vtx-rt/empty/",
        "ldel\t" + Host("rtcfgNEW").string(),
        "del\t/vtx-rt/system/config.old",
    };
    const std::string failing = "send\t" + Host("c-new").string() + "\t/vtx-rt/bin/fail.so";
    for (std::size_t failAt = 0; failAt < lines.size(); ++failAt) {
        fs::remove_all(base_ / "target");
        Write(Target("vtx-rt/system/config.cdf"), "<old configuration/>");
        Write(Target("vtx-rt/bin/a.so"), "old a");
        fs::permissions(Target("vtx-rt/bin/a.so"), fs::perms::owner_all | fs::perms::group_read);
        Write(Target("vtx-rt/b.ini"), "[B]\r\n");
        Write(Target("vtx-rt/gone.txt"), "moved over a.so");
        fs::create_directories(Target("vtx-rt/empty"));
        BlockSend(Target("vtx-rt/bin/fail.so"));
        const auto before = test_support::SnapshotFolder(base_ / "target");

        std::string script;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i == failAt) script += failing + "\n";
            script += lines[i] + "\n";
        }
        ScriptRun run = Run(script, true);
        EXPECT_FALSE(run.ok) << failAt;
        EXPECT_TRUE(run.started) << failAt;
        EXPECT_EQ(run.error.line, static_cast<int>(failAt) + 1);
        EXPECT_NE(run.error.message.find("failed: Is a directory"), std::string::npos)
            << run.error.message;
        EXPECT_FALSE(run.notDone.empty());
        EXPECT_TRUE(fs::exists(Host("rtcfgNEW"))) << "the ldel lines wait for a complete run";
        ASSERT_TRUE(run.unfinished) << failAt;
        ASSERT_TRUE(FindUnfinishedChange(root_).has_value()) << failAt;

        Recovery recovery = RecoverTarget(root_);
        ASSERT_TRUE(recovery.ok) << recovery.problem;
        EXPECT_EQ(test_support::SnapshotFolder(base_ / "target"), before) << failAt;
        EXPECT_FALSE(FindUnfinishedChange(root_).has_value());
    }
}

// A line that fails after the commit leaves a complete change and no undo folder.
TEST_F(RunnerTest, AFailureAfterTheCommitLeavesTheChangeComplete) {
    Write(Target("vtx-rt/system/config.cdf"), "<old/>");
    Write(Target("vtx-rt/file"), "not a folder");
    Write(Host("rtcfgNEW"), "<new/>");
    ScriptRun run = Run(CommitLines("rtcfgNEW") + "rmdir\t/vtx-rt/file\n", true);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.error.line, 4);
    EXPECT_TRUE(run.committed);
    EXPECT_FALSE(run.unfinished);
    EXPECT_FALSE(FindUnfinishedChange(root_).has_value());
    EXPECT_EQ(Read(Target("vtx-rt/system/config.cdf")), "<new/>");
}

// A send replaces a file only once the new bytes are complete, and gives the file the mode
// of the one it replaces, or 0644 for a new one (whatever the source's mode).
TEST_F(RunnerTest, SendsReplaceWholeFilesWithTheirModes) {
    Write(Host("source"), "new bytes");
    fs::permissions(Host("source"), fs::perms::owner_read | fs::perms::owner_write);
    struct Case {
        const char* name;
        int existingMode;  // -1: no file there before
        bool blocked;      // the write fails
        unsigned mode;
        const char* content;
    };
    const Case cases[] = {
        {"new.so", -1, false, 0644, "new bytes"},
        {"group.so", 0640, false, 0640, "new bytes"},
        {"exec.so", 0755, false, 0755, "new bytes"},
        {"kept.so", 0644, true, 0644, "old bytes"},
    };
    for (const Case& c : cases) {
        fs::path destination = Target(std::string("bin/") + c.name);
        if (c.existingMode >= 0) {
            Write(destination, "old bytes");
            fs::permissions(destination, static_cast<fs::perms>(c.existingMode));
        }
        if (c.blocked) BlockSend(destination);
        fs::create_directories(destination.parent_path());
        ScriptRun run = Run("send\t" + Host("source").string() + "\t/bin/" + c.name + "\n");
        EXPECT_EQ(run.ok, !c.blocked) << c.name << ": " << run.error.message;
        struct stat info {};
        ASSERT_EQ(::stat(destination.c_str(), &info), 0) << c.name;
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.name;
        EXPECT_EQ(Read(destination), c.content) << c.name;
    }
}

// What recovery does beyond the journal's steps: without a journal the configuration
// backup is the last complete configuration; after a recorded commit only the clean-up
// was left.
TEST_F(RunnerTest, RecoveryWithoutJournalOrAfterTheCommit) {
    struct Case {
        const char* journal;  // nullptr: no undo folder
        const char* configuration;
    };
    const Case cases[] = {
        {nullptr, "<old/>"},
        {"rtplan undo journal 1\nscript\t/s\nplan\t\nstarted\tt\ncommit\n", "<new/>"},
    };
    for (const Case& c : cases) {
        fs::remove_all(base_ / "target");
        Write(Target("vtx-rt/system/config.old"), "<old/>");
        Write(Target("vtx-rt/system/config.cdf"), "<new/>");
        if (c.journal != nullptr)
            Write(Target(std::string(kUndoFolderName) + "/journal"), c.journal);
        ASSERT_TRUE(FindUnfinishedChange(root_).has_value());
        Recovery recovery = RecoverTarget(root_);
        ASSERT_TRUE(recovery.ok) << recovery.problem;
        EXPECT_EQ(Read(Target("vtx-rt/system/config.cdf")), c.configuration);
        EXPECT_FALSE(fs::exists(Target("vtx-rt/system/config.old")));
        EXPECT_FALSE(fs::exists(Target(kUndoFolderName)));
    }
    EXPECT_TRUE(RecoverTarget(root_).nothingToDo);
}

// A link that an earlier action moves into place is caught when the later action runs:
// the relative link x/link -> ../outside stays inside the folder where it is, and leads
// out once renamed to the top of the folder.
TEST_F(RunnerTest, LinksMovedInDuringTheRunAreCaught) {
    fs::create_directories(base_ / "outside");
    fs::create_directories(Target("outside"));
    fs::create_directories(Target("x"));
    fs::create_symlink("../outside", Target("x/link"));
    Write(Host("file"), "x");
    ScriptRun run =
        Run("rename\t/x/link\t/link\nsend\t" + Host("file").string() + "\t/link/file\n");
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.error.line, 2);
    EXPECT_NE(run.error.message.find("symbolic link"), std::string::npos) << run.error.message;
    EXPECT_TRUE(fs::is_empty(base_ / "outside"));
}

}  // namespace
}  // namespace rtplan::tool

#else

TEST(ScriptRunnerTest, NeedsTheTool) {
    GTEST_SKIP() << "the rtplan tool is not part of this build";
}

#endif
