// SPDX-License-Identifier: Apache-2.0
// Tests of the install actions, the action list's order rules, roll-back and
// the directory pass.
#include "target/install_action.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "target/action_list.h"

namespace rtplan::target {
namespace {

using Lines = std::vector<std::string>;

// Checks the text and directory each kind of install action reports, then how an action list
// orders, extends, undoes and copies such actions. Each action renders to one script line, and the
// list tests compare whole lists of those lines, so a wrong order fails as surely as a wrong
// action. Deletes enter at the front and sends at the back, while the directory pass puts mkdir
// lines before everything and rmdir lines after. Roll-back therefore has to undo growth at both
// ends.
TEST(InstallActionTest, RenderAndDirectory) {
    struct Case {
        std::unique_ptr<InstallAction> action;
        std::string line;
        std::string directory;
    };
    // The directory is the text up to and including the last forward slash, or "/" when there is
    // none, as for "bare.bin". A backslash does not separate: "/a\b/c" gives "/a\b/". A rename
    // reports the directory of its new name, and a path that already ends in a slash is its own
    // directory.
    Case cases[] = {
        {std::make_unique<SendFile>("/host/a.bin", "/vtx-rt/system/config.cdf"),
         "send\t/host/a.bin\t/vtx-rt/system/config.cdf", "/vtx-rt/system/"},
        {std::make_unique<SendFile>("/host/dir/a.bin", "bare.bin"),
         "send\t/host/dir/a.bin\tbare.bin", "/"},
        {std::make_unique<RenameFile>("/x/old", "/y/new"), "rename\t/x/old\t/y/new", "/y/"},
        {std::make_unique<DelFile>("/top"), "del\t/top", "/"},
        {std::make_unique<DelFile>("/a\\b/c"), "del\t/a\\b/c", "/a\\b/"},
        {std::make_unique<DelFile>("a\\b"), "del\ta\\b", "/"},
        {std::make_unique<LDelFile>("/tmp/rtcfg1"), "ldel\t/tmp/rtcfg1", "/tmp/"},
        {std::make_unique<MakeDir>("/a/b/"), "mkdir\t/a/b/", "/a/b/"},
        {std::make_unique<RemDir>("/a/b"), "rmdir\t/a/b", "/a/"},
        {std::make_unique<CommentString>("Installing\tMy Title"), "#Installing\tMy Title", "/"},
        {std::make_unique<CommentString>(""), "#", "/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.action->Render(), c.line);
        EXPECT_EQ(c.action->TargetDirectory(), c.directory) << c.line;
    }
}

TEST(ActionListTest, DeletesGoToTheFrontNewestFirst) {
    ActionList list;
    list.AddComment("Installing\tP");
    EXPECT_TRUE(list.AddSend("/h/1", "/t/1"));
    list.AddDelete("x");
    list.AddDelete("y");
    list.AddSend("/h/2", "/t/2");
    list.AddDelete("z");
    // x, y and z were each put at the front, so they come out as z, y, x, even though z was added
    // after both sends. The comment and the sends keep the order they were added in.
    EXPECT_EQ(list.Lines(), (Lines{"del\tz", "del\ty", "del\tx", "#Installing\tP",
                                   "send\t/h/1\t/t/1", "send\t/h/2\t/t/2"}));
    list.Clear();
    EXPECT_TRUE(list.empty());
}

TEST(ActionListTest, AddAncestors) {
    struct Case {
        Lines input;
        Lines expected;
    };
    // Each directory is preceded by its missing ancestors, written without a slash and from the
    // top down; those the entry before already gave are not repeated. After "/a/b/", the entry
    // "/a/c/" adds only "/a/c". Sharing text is not sharing a directory: "/a-b/" sorts before
    // "/a/x/" because '-' is below '/', yet "/a" must still be added.
    const Case cases[] = {
        {{"/a/b/"}, {"/a", "/a/b", "/a/b/"}},
        {{"/a/", "/a/b/"}, {"/a", "/a/", "/a/b", "/a/b/"}},
        {{"/a/b/", "/a/c/"}, {"/a", "/a/b", "/a/b/", "/a/c", "/a/c/"}},
        {{"/a-b/", "/a/x/"}, {"/a-b", "/a-b/", "/a", "/a/x", "/a/x/"}},
        {{"/a/b/c/", "/a/b/d/e/"},
         {"/a", "/a/b", "/a/b/c", "/a/b/c/", "/a/b/d", "/a/b/d/e", "/a/b/d/e/"}},
        {{"/ab/", "/ab/c/"}, {"/ab", "/ab/", "/ab/c", "/ab/c/"}},
        {{"/a/b/", "/a/bc/"}, {"/a", "/a/b", "/a/b/", "/a/bc", "/a/bc/"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // AddAncestors changes the list it is given, so it works on a copy and the input stays
        // available for the failure message.
        Lines list = c.input;
        AddAncestors(list);
        // front() on an empty vector is undefined, hence the guard for the case with no input.
        EXPECT_EQ(list, c.expected) << (c.input.empty() ? "" : c.input.front());
    }
}

TEST(ActionListTest, DirectoryPass) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*fill)(ActionList&);
        Lines expected;
    };
    const Case cases[] = {
        {"worked example",
         [](ActionList& l) {
             // The send needs /a/b/, which gives three mkdir lines. The delete empties /a/c/,
             // which gives rmdir for "/a/c/" and "/a/c" but not for "/a", since the send uses it.
             l.AddSend("h1", "/a/b/f1");
             l.Append(std::make_unique<DelFile>("/a/c/f2"));
             l.Append(std::make_unique<LDelFile>("h1"));
         },
         {"mkdir\t/a", "mkdir\t/a/b", "mkdir\t/a/b/", "send\th1\t/a/b/f1", "del\t/a/c/f2",
          "ldel\th1", "rmdir\t/a/c/", "rmdir\t/a/c"}},
        {"send to a bare name makes nothing",
         [](ActionList& l) { l.AddSend("/host/x", "x.bin"); },
         {"send\t/host/x\tx.bin"}},
        {"send and delete in one directory",
         [](ActionList& l) {
             // The directory is still in use by the send, so the delete brings no rmdir at all.
             l.AddSend("/h", "/a/b/f");
             l.AddDelete("/a/b/g");
         },
         {"mkdir\t/a", "mkdir\t/a/b", "mkdir\t/a/b/", "del\t/a/b/g", "send\t/h\t/a/b/f"}},
        {"two sends into one directory",
         [](ActionList& l) {
             l.AddSend("/h1", "/a/b/f1");
             l.AddSend("/h2", "/a/b/f2");
         },
         {"mkdir\t/a", "mkdir\t/a/b", "mkdir\t/a/b/", "send\t/h1\t/a/b/f1", "send\t/h2\t/a/b/f2"}},
        {"delete only",
         [](ActionList& l) { l.AddDelete("/a/b/f"); },
         {"del\t/a/b/f", "rmdir\t/a/b/", "rmdir\t/a/b", "rmdir\t/a"}},
        {"other kinds contribute nothing",
         [](ActionList& l) {
             // Only sends and deletes count for the pass; even a queued MakeDir gets no ancestors.
             l.Append(std::make_unique<LDelFile>("/tmp/x/y"));
             l.Append(std::make_unique<RenameFile>("/p/q/r", "/s/t/u"));
             l.AddComment("/c/d/e");
             l.Append(std::make_unique<MakeDir>("/m/n/"));
             l.Append(std::make_unique<RemDir>("/o/p/"));
         },
         {"ldel\t/tmp/x/y", "rename\t/p/q/r\t/s/t/u", "#/c/d/e", "mkdir\t/m/n/", "rmdir\t/o/p/"}},
        {"a sibling delete keeps the shared parent",
         [](ActionList& l) {
             // The rmdir lines run in reverse order, so a directory follows what lies below it: /w
             // comes before /v/old, and /v stays because the send goes below it.
             l.AddSend("/h", "/v/sys/f");
             l.AddDelete("/v/old/f");
             l.AddDelete("/w/f");
         },
         {"mkdir\t/v", "mkdir\t/v/sys", "mkdir\t/v/sys/", "del\t/w/f", "del\t/v/old/f",
          "send\t/h\t/v/sys/f", "rmdir\t/w/", "rmdir\t/w", "rmdir\t/v/old/", "rmdir\t/v/old"}},
    };
    for (const Case& c : cases) {
        ActionList list;
        c.fill(list);
        list.AddDirectoryActions();
        EXPECT_EQ(list.Lines(), c.expected) << c.name;
    }
}

TEST(ActionListTest, RollBackUndoesInsertionsAtBothEnds) {
    ActionList list;
    list.AddDelete("/t/old");
    list.AddSend("/h/1", "/t/new");
    const Lines planned = list.Lines();

    // The mark is taken with two actions queued; everything added after it, at either end, has to
    // go again.
    const ActionList::Mark mark = list.GetMark();
    list.Prepend(std::make_unique<SendFile>("/tmp/rtcfg", "/vtx-rt/system/config.cdf"));
    list.Prepend(
        std::make_unique<RenameFile>("/vtx-rt/system/config.cdf", "/vtx-rt/system/config.old"));
    list.Append(std::make_unique<DelFile>("/vtx-rt/system/config.old"));
    list.Append(std::make_unique<LDelFile>("/tmp/rtcfg"));
    list.AddDirectoryActions();
    // Two actions plus the four added by hand make six. Being larger than that proves the
    // directory pass added lines too (five mkdir lines here), so the roll-back below really covers
    // them.
    ASSERT_GT(list.size(), planned.size() + 4);

    list.RollBack(mark);
    EXPECT_EQ(list.Lines(), planned);
    // The list goes on as before: a second attempt adds and rolls back again.
    list.Append(std::make_unique<LDelFile>("/tmp/x"));
    // The same mark is used a second time: rolling back does not use it up.
    list.RollBack(mark);
    EXPECT_EQ(list.Lines(), planned);

    // A mark from before Clear() removes nothing queued afterwards.
    list.Clear();
    list.AddSend("/h/2", "/t/2");
    list.RollBack(mark);
    EXPECT_EQ(list.Lines(), (Lines{"send\t/h/2\t/t/2"}));
}

TEST(ActionListTest, CopyIsDeepAndKeepsKinds) {
    ActionList list;
    list.AddSend("/h", "/a/f");
    list.AddDelete("/b/g");
    list.AddComment("text");
    list.Append(std::make_unique<RenameFile>("/r/1", "/r/2"));
    list.Append(std::make_unique<LDelFile>("/tmp/l"));
    list.Append(std::make_unique<MakeDir>("/m/"));
    list.Append(std::make_unique<RemDir>("/n/"));

    ActionList copy = list.Copy();
    EXPECT_EQ(copy.Lines(), list.Lines());
    // Equal lines alone would not prove a deep copy. The addresses must differ, and typeid on a
    // reference to a polymorphic base gives the dynamic type, so an action copied as another kind
    // would show.
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_NE(&copy[i], &list[i]);
        EXPECT_EQ(typeid(copy[i]), typeid(list[i]));
    }
    // Emptying the original must leave the copy with its seven actions, one for each call that
    // filled the list.
    list.Clear();
    EXPECT_EQ(copy.size(), 7u);
}

}  // namespace
}  // namespace rtplan::target
