// SPDX-License-Identifier: Apache-2.0
// Tests of the working copy a change is planned on: the copy is equal to the configuration
// but its own, a commit keeps the components that stay (their handles stay valid) and takes
// over the new ones, and a copy dropped without a commit leaves the configuration as it was.
#include "target/working_copy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"
#include "model/dependency.h"
#include "model/handle_registry.h"
#include "model/result_code.h"

namespace rtplan::target {
namespace {

using Components = std::vector<model::Component*>;

// Checks that a change can be planned on a separate copy of a configuration and then either
// committed or dropped. The fixture loads two linked components and keeps raw pointers to them,
// which the tests later compare with what the configuration holds. One helper makes the same
// change on a copy for both outcomes. After a commit the surviving component must still be the
// original object, with its links and back links moved over to it; without a commit the original
// graph must be untouched.
class WorkingCopyTest : public ::testing::Test {
protected:
    // A depends on B; each brings a file.
    void SetUp() override {
        // A stands before the B it needs, so the link has to reach a component that comes later in
        // the file.
        const std::string path = folder_.Write(
            "config.cdf",
            "<?CDF VERSION=\"1.4\"?>\n"
            "<SOFTPKG NAME=\"A\" VERSION=\"1\"><IMPLEMENTATION>"
            "<CODEBASE FILENAME=\"/a/a.bin\" VERSION=\"1\"/>"
            "<DEPENDENCY><SOFTPKG NAME=\"B\" VERSION=\"1\"/></DEPENDENCY>"
            "</IMPLEMENTATION></SOFTPKG>\n"
            "<SOFTPKG NAME=\"B\" VERSION=\"1\"><IMPLEMENTATION>"
            "<CODEBASE FILENAME=\"/b/b.bin\" VERSION=\"1\"/></IMPLEMENTATION></SOFTPKG>\n");
        ASSERT_EQ(configuration_.Load(path), model::ResultCode::Success);
        a_ = configuration_.FindInstalled("A");
        b_ = configuration_.FindInstalled("B");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // pointers without checking them.
        ASSERT_TRUE(a_ && b_);
    }

    // On the copy: A goes, C (depending on B) comes.
    static model::Component* ReplaceAByC(Configuration& copy) {
        model::Component* copyA = copy.FindInstalled("A");
        model::Component* copyB = copy.FindInstalled("B");
        // B's back link points to the A that is released next, so it is cleared first and no
        // dangling pointer stays behind.
        copyB->dependents.clear();
        (void)copy.ReleaseComponents({copyA});
        model::Component* c = copy.AddComponent(
            std::make_unique<model::Component>(model::Identity{"C", model::Version("1"), ""}));
        // A dependency has two halves, the link here and the entry in B's dependents below; both
        // are set by hand and must agree.
        c->links.push_back(model::DependencyLink{std::make_unique<model::StrictDependency>(
                                                     model::Identity{"B", model::Version("1"), ""}),
                                                 copyB});
        copyB->dependents.push_back(c);
        return c;
    }

    test_support::TempFolder folder_;
    Configuration configuration_{"", "", ""};
    // These point into configuration_ and own nothing.
    model::Component* a_ = nullptr;
    model::Component* b_ = nullptr;
};

TEST_F(WorkingCopyTest, TheCopyIsEqualButItsOwn) {
    WorkingCopy working(configuration_);
    Configuration& copy = working.Copy();
    ASSERT_EQ(copy.Installed().size(), 2u);
    model::Component* copyA = copy.FindInstalled("A");
    model::Component* copyB = copy.FindInstalled("B");
    EXPECT_NE(copyA, a_);
    // The link must lead to the B of the copy; pointing at b_ would tie the two graphs together.
    EXPECT_EQ(copyA->links.at(0).satisfiedBy, copyB);
    EXPECT_EQ(copyB->dependents, Components{copyA});
    EXPECT_EQ(model::OwnerOf(copyA), &copy);
    ASSERT_EQ(copy.Files().size(), 2u);
    EXPECT_NE(copy.Files()[0].get(), configuration_.Files()[0].get());
    EXPECT_EQ(copyA->fileRecords.at(0), copy.Files()[0].get());
    EXPECT_EQ(working.CopiesOf({a_, b_}), (Components{copyA, copyB}));
}

TEST_F(WorkingCopyTest, ACommitKeepsWhatStaysAndTakesOverWhatIsNew) {
    // Declared outside the block so that the pointer can be compared after the working copy is
    // destroyed.
    model::Component* c = nullptr;
    {
        WorkingCopy working(configuration_);
        c = ReplaceAByC(working.Copy());
        working.PrepareCommit();
        working.Commit();
    }
    ASSERT_EQ(configuration_.Installed().size(), 2u);
    // Comparing addresses shows that the original B was kept, not replaced by its copy.
    EXPECT_EQ(configuration_.Installed()[0].get(), b_);
    EXPECT_EQ(configuration_.Installed()[1].get(), c);
    // a_ may dangle by now, so it is only passed to IsLive and never dereferenced.
    EXPECT_FALSE(model::IsLive(a_, model::HandleKind::Component));
    EXPECT_EQ(model::OwnerOf(b_), &configuration_);
    EXPECT_EQ(model::OwnerOf(c), &configuration_);
    // ReplaceAByC linked C to the B of the copy, so the commit has to redirect that link to the
    // original.
    EXPECT_EQ(c->links.at(0).satisfiedBy, b_);
    EXPECT_EQ(b_->dependents, Components{c});
    // The count stays at two although A has gone and the test adds no file.
    ASSERT_EQ(configuration_.Files().size(), 2u);
    EXPECT_EQ(b_->fileRecords.at(0)->targetPath, "/b/b.bin");
}

TEST_F(WorkingCopyTest, ACopyDroppedWithoutACommitChangesNothing) {
    model::Component* c = nullptr;
    {
        WorkingCopy working(configuration_);
        c = ReplaceAByC(working.Copy());
    }
    // Nothing took C over, so it ended with the copy.
    EXPECT_FALSE(model::IsLive(c, model::HandleKind::Component));
    ASSERT_EQ(configuration_.Installed().size(), 2u);
    EXPECT_EQ(configuration_.Installed()[0].get(), a_);
    EXPECT_EQ(configuration_.Installed()[1].get(), b_);
    EXPECT_EQ(a_->links.at(0).satisfiedBy, b_);
    // The helper cleared and refilled the dependents of the copied B; the original B must still
    // list A alone.
    EXPECT_EQ(b_->dependents, Components{a_});
    EXPECT_EQ(a_->fileRecords.at(0), configuration_.Files()[0].get());
}

}  // namespace
}  // namespace rtplan::target
