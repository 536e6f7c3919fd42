// SPDX-License-Identifier: Apache-2.0
// Tests of plan folders and the target folder lock of the rtplan tool: what makes a plan
// stale, where plan folders go and what a refused plan leaves behind, and the lock.
#include <gtest/gtest.h>

#ifdef RTPLAN_HAVE_TOOL_FILES

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"
#include "plan_folder.h"
#include "sha256.h"
#include "target_lock.h"
#include "target_path.h"

namespace rtplan::tool {
namespace {

namespace fs = std::filesystem;

// Digests are compared as 64 lower-case hexadecimal digits, the form the plan entries built below
// also carry.
TEST(Sha256Test, KnownDigests) {
    EXPECT_EQ(Sha256OfText(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256OfText("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A file that cannot be opened gives no digest; the path and the system's own error text go
    // into problem instead.
    std::string problem;
    EXPECT_FALSE(Sha256OfFile("/nonexistent/file", problem).has_value());
    EXPECT_NE(problem.find("open /nonexistent/file failed: No such file or directory"),
              std::string::npos)
        << problem;
}

// A target folder, a catalogue folder and a plan folder whose plan.json records them.
class PlanFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty path every base_ / "..." below would be relative to the working directory,
        // so the setup stops here, and the test body does not run.
        ASSERT_FALSE(temp_.path().empty());
        base_ = temp_.path();
        temp_.Write("target/vtx-rt/system/config.cdf", "<configuration/>");
        temp_.Write("target/vtx-rt.ini", "[A]\r\n");
        temp_.Write("catalog/one.cdf", "<SOFTPKG/>");
        temp_.Write("catalog/.hidden/skipped.cdf", "<SOFTPKG/>");
        temp_.Write("payload/app.so", "app");
        temp_.Write("plan/rtcfgA", "<configuration new/>");
        // The line holds the absolute path of the test folder, which differs from run to run, so
        // its digest is taken from the written file further down and not from a literal.
        temp_.Write("plan/rtftpB", "send\t" + base_.string() + "/payload/app.so\t/app.so\r\n");
        std::string problem;
        ASSERT_TRUE(root_.Open(base_ / "target", problem)) << problem;
        PlanJson plan = {{"format", kPlanFormat}};
        plan["configuration"] = {{"targetPath", "/vtx-rt/system/config.cdf"},
                                 {"sha256", Sha256OfText("<configuration/>")}};
        // A null sha256 records that the INI file was absent at planning time. logger.ini is not
        // written above, so the plan starts out fresh and becomes stale once that file appears.
        plan["iniFiles"] = {{{"targetPath", "/vtx-rt.ini"},
                             {"origin", "target"},
                             {"sha256", Sha256OfText("[A]\r\n")}},
                            {{"targetPath", "/vtx-rt/config/logger.ini"},
                             {"origin", "target"},
                             {"sha256", nullptr}}};
        PlanJson files = PlanJson::array();
        for (const fs::path& file : CatalogueFolderFiles(base_ / "catalog"))
            files.push_back(FileDigest(file));
        plan["catalogue"] = {{"folders", {(base_ / "catalog").string()}}, {"files", files}};
        plan["sends"] = {FileDigest(base_ / "payload/app.so")};
        plan["outputs"] = {{{"file", "rtcfgA"}, {"sha256", Sha256OfText("<configuration new/>")}}};
        plan["script"] = {{"file", "rtftpB"},
                          {"sha256", *Sha256OfFile(base_ / "plan/rtftpB", problem)}};
        ASSERT_TRUE(WritePlan(base_ / "plan", plan, problem)) << problem;
    }

    // Reads plan.json back from disk on each call, so the checks also cover what WritePlan stored.
    // It returns a value, which rules out ASSERT macros: a failed read is recorded and the call
    // goes on.
    std::vector<std::string> Reasons() {
        PlanJson plan;
        std::string problem;
        EXPECT_TRUE(ReadPlan(base_ / "plan", plan, problem)) << problem;
        return StaleReasons(plan, base_ / "plan", root_);
    }

    // Declared first and so destroyed last, after root_, which was opened on a folder inside it.
    test_support::TempFolder temp_{"rtplan-plan-test-"};
    fs::path base_;
    TargetRoot root_;
};

TEST_F(PlanFolderTest, EachChangeSinceThePlanMakesItStale) {
    // The plan has to start fresh, or the count of exactly one reason per case below would prove
    // nothing.
    ASSERT_TRUE(Reasons().empty());
    EXPECT_EQ(CatalogueFolderFiles(base_ / "catalog").size(), 1u) << "dot folders are skipped";
    struct Case {
        const char* file;     // below the test folder
        const char* content;  // nullptr: remove the file
        const char* reason;
    };
    // The logger.ini and two.CDF cases create files that SetUp left out; the others change or
    // remove files it wrote. two.CDF also needs the catalogue search to enter subfolders and
    // accept an upper-case extension.
    const Case cases[] = {
        {"target/vtx-rt/system/config.cdf", "<other/>",
         "the target's configuration /vtx-rt/system/config.cdf changed"},
        {"target/vtx-rt/system/config.cdf", nullptr, "config.cdf is gone"},
        {"target/vtx-rt.ini", "[B]\r\n", "the target's INI file /vtx-rt.ini changed"},
        {"target/vtx-rt/config/logger.ini", "[L]\r\n", "logger.ini is there now"},
        {"catalog/one.cdf", "<SOFTPKG changed/>", "one.cdf changed"},
        {"catalog/sub/two.CDF", "<SOFTPKG/>", "two.CDF is there now"},
        {"payload/app.so", "other app", "package file"},
        {"plan/rtcfgA", nullptr, "the plan's own file rtcfgA is gone"},
        {"plan/rtftpB", "del\t/x\r\n", "the plan's own file rtftpB changed"},
    };
    for (const Case& c : cases) {
        fs::path path = base_ / c.file;
        std::string saved;
        // Decides how the case is undone: a file that existed is written back from its saved
        // bytes, a new one is removed. Binary reading keeps the \r\n line ends, on which the
        // digests depend.
        bool existed = fs::exists(path);
        if (existed) {
            std::ifstream in(path, std::ios::binary);
            saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (c.content == nullptr) {
            fs::remove(path);
        } else {
            temp_.Write(c.file, c.content);
        }
        std::vector<std::string> reasons = Reasons();
        // One changed file must give one reason, not several. The assertion also guards reasons[0]
        // against an empty list.
        ASSERT_EQ(reasons.size(), 1u) << c.file;
        EXPECT_NE(reasons[0].find(c.reason), std::string::npos) << reasons[0];
        if (existed) {
            temp_.Write(c.file, saved);
        } else {
            fs::remove(path);
        }
        // The restored file has been written anew but holds the old content, so freshness must
        // rest on content and not on write times. Folders left empty by a removed file must not
        // count either.
        EXPECT_TRUE(Reasons().empty()) << c.file;
    }
}

TEST_F(PlanFolderTest, NewPlanFoldersGoUnderTheBaseAndVanishUnlessKept) {
    fs::path kept;
    const char* old = std::getenv("TMPDIR");
    // Copied at once, because the pointer from getenv may no longer be valid after the environment
    // changes. An unset TMPDIR counts as empty here and in the comparison after the block.
    std::string previous = old != nullptr ? old : "";
    {
        // Never kept, so leaving the block must remove its folder and put TMPDIR back. It is
        // declared before plan and is therefore destroyed after it.
        NewPlanFolder discarded;
        std::string problem;
        ASSERT_TRUE(discarded.Create(base_ / "out/deeper", problem)) << problem;
        EXPECT_EQ(discarded.Path().parent_path(), base_ / "out/deeper");
        discarded.PointTemporaryFolder();
        EXPECT_EQ(std::string(std::getenv("TMPDIR")), discarded.Path().string());
        // Puts a file in the folder, so discarding has to cope with one that is not empty. Write
        // takes paths below the test folder, hence the relative path.
        temp_.Write(fs::relative(discarded.Path() / "rtcfgX", base_).string(), "output");
        NewPlanFolder plan;
        ASSERT_TRUE(plan.Create(base_ / "out", problem)) << problem;
        temp_.Write(fs::relative(plan.Path() / kPlanFileName, base_).string(), "{\"format\": 1}");
        plan.Keep();
        kept = plan.Path();
    }
    EXPECT_EQ(std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : ""), previous);
    // Create made both out and out/deeper. Only deeper goes, since out still holds the kept plan
    // folder, which must then be the single one found.
    EXPECT_FALSE(fs::exists(base_ / "out/deeper")) << "made for the discarded folder only";
    EXPECT_EQ(FindPlanFolders(base_ / "out"), std::vector<fs::path>{kept});
    EXPECT_EQ(PlanBase("given"), fs::path("given"));
}

// A second lock on the same folder, even from the same process, is refused without
// waiting while the first is held, and taken once it is released.
TEST(TargetLockTest, OneHolderAtATime) {
    test_support::TempFolder folder("rtplan-lock-test-");
    std::ostringstream notice;
    std::string problem;
    // Held by pointer so that reset() can release the lock in the middle of the test.
    auto first = std::make_unique<TargetLock>();
    ASSERT_TRUE(first->Acquire(folder.path(), false, notice, problem)) << problem;
    TargetLock second;
    EXPECT_FALSE(second.Acquire(folder.path(), false, notice, problem));
    EXPECT_NE(problem.find("is in use by another rtplan"), std::string::npos) << problem;
    first.reset();
    // The same object that was refused is used again, so a failed Acquire must leave it able to
    // try once more.
    EXPECT_TRUE(second.Acquire(folder.path(), false, notice, problem)) << problem;
    EXPECT_TRUE(notice.str().empty());
}

}  // namespace
}  // namespace rtplan::tool

#else

// Shows up as skipped in builds without the tool. The plain TEST can use this suite name because
// the fixture class is not compiled in this branch.
TEST(PlanFolderTest, NeedsTheTool) { GTEST_SKIP() << "the rtplan tool is not part of this build"; }

#endif
