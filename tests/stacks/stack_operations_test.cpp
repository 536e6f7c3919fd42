// SPDX-License-Identifier: Apache-2.0
// Tests of the stack exports through the C interface: the listing with the
// current stack, the stack description, the add-on report, the verification
// arrays and the apply with its script path, and stack handles that do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/constants.h"
#include "rtplan.h"
#include "stack_fixture.h"

namespace rtplan::stacks {
namespace {

using testing::Codebase;
using testing::Dep;
using testing::Item;
using testing::Softpkg;
using testing::Stack;

RtComponent* H(const model::Package* package) { return interface::ToHandle(package); }
RtStack* H(const model::SoftwareStack* stack) { return interface::ToHandle(stack); }

class StackOperationsTest : public testing::StackTest {
protected:
    void SetUp() override {
        testing::StackTest::SetUp();
        Add(Softpkg("@A", "1.0", Codebase("a.bin", "/vtx-rt/a.bin"), "Alpha") +
            Softpkg("@X", "1.0", "", "Ex") + Softpkg("@W", "1.0", Dep("@X", "1.0"), "Dub") +
            Softpkg("@Z", "1.0", "", "Zee") + Softpkg("@Y", "1.0", Dep("@Zed", "1.0"), "Why"));
        std::vector<model::SoftwareStack*> added =
            Add(Stack("@Ok", "Okay",
                      Item("@A", "1.0", "", "Item A") + Item("@X", "1.0", "ADDON") +
                          Item("@W", "1.0", "ADDON") + Item("@Z", "1.0", "ADDON") +
                          Item("@Y", "1.0", "ADDON"),
                      "TYPE=\"PREDEFINED\"") +
                Stack("@Missing", "Miss", Item("@A", "1.0") + Item("@M", "1.0", "", "Emm")) +
                Stack("@Ppc", "Ppc", Item("@A", "1.0"), "", "<PROCESSOR VALUE=\"PPC4\"/>"));
        ok_ = added[0];
        missing_ = added[1];
        ppc_ = added[2];
        configuration_ = NewConfiguration("ARM9", "RTOS", "12");
    }

    void TearDown() override {
        DestroyConfiguration(configuration_);
        testing::StackTest::TearDown();
    }

    // ListSoftwareStacks; the handles written and the current stack.
    std::vector<RtStack*> List(int all, int32_t count = 512, RtStack** current = nullptr) {
        std::vector<RtStack*> results(static_cast<std::size_t>(count), nullptr);
        RtStack* ignored = nullptr;
        const int32_t n = ListSoftwareStacks(configuration_, current ? current : &ignored,
                                             results.data(), count, all);
        EXPECT_GE(n, 0);
        results.resize(static_cast<std::size_t>(std::max(n, 0)));
        return results;
    }

    std::string Info(RtStack* stack) {
        std::vector<char> buffer(4097);
        EXPECT_EQ(GetSoftwareStackInfo(stack, buffer.data(), 4096), 0);
        std::string text(buffer.data());
        return Unprefixed(text.substr(0, text.find_last_not_of(' ') + 1));
    }

    static std::string Padded(const std::vector<char>& buffer) {
        std::string text(buffer.data());
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    model::SoftwareStack* ok_ = nullptr;
    model::SoftwareStack* missing_ = nullptr;
    model::SoftwareStack* ppc_ = nullptr;
    RtConfiguration* configuration_ = nullptr;
};

bool Holds(const std::vector<RtStack*>& list, RtStack* stack) {
    return std::find(list.begin(), list.end(), stack) != list.end();
}

TEST_F(StackOperationsTest, ListingReportsOfferedOrAllStacksAndTheCurrentOne) {
    RtStack* current = H(ok_);  // must be overwritten with null
    std::vector<RtStack*> offered = List(0, 512, &current);
    EXPECT_EQ(current, nullptr);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), H(EmptyStack()));
    EXPECT_TRUE(Holds(offered, H(ok_)));
    EXPECT_TRUE(Holds(offered, H(missing_)));
    EXPECT_FALSE(Holds(offered, H(ppc_)));

    std::vector<RtStack*> all = List(1);
    EXPECT_EQ(all.size(), catalogue::TheCatalogue().stacks.size());
    EXPECT_TRUE(Holds(all, H(ppc_)));
    const auto at = [&all](const model::SoftwareStack* s) {
        return std::find(all.begin(), all.end(), H(s)) - all.begin();
    };
    EXPECT_LT(at(ok_), at(missing_));
    EXPECT_LT(at(missing_), at(ppc_));

    // Truncated, never an overflow.
    EXPECT_EQ(List(0, 1), std::vector<RtStack*>({H(EmptyStack())}));
    RtStack* slot = nullptr;
    RtStack* currentOut = nullptr;
    EXPECT_EQ(ListSoftwareStacks(configuration_, &currentOut, &slot, 0, 0),
              RTPLAN_INVALID_ARGUMENTS);
}

TEST_F(StackOperationsTest, NegativeCountListsNothingAfterTheListingRan) {
    // Only a count of 0 is missing; a negative one stores the current stack,
    // evaluates the stacks for the configuration and writes no handle.
    RtStack* current = H(ok_);
    RtStack* slot = H(ppc_);
    EXPECT_EQ(ListSoftwareStacks(configuration_, &current, &slot, -1, 1), 0);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(slot, H(ppc_));
    EXPECT_EQ(
        VerifySoftwareStack(configuration_, H(EmptyStack()), nullptr, 0, nullptr, 0, nullptr, 0),
        RTPLAN_OK);
}

TEST_F(StackOperationsTest, StackInfoListsHeaderAndItems) {
    EXPECT_EQ(Info(H(ok_)),
              "@Ok\nOkay\n\nPREDEFINED\n\n"
              "@A\t1.0\tItem A\tREQUIRED\n@X\t1.0\t\tADDON\n@W\t1.0\t\tADDON\n"
              "@Z\t1.0\t\tADDON\n@Y\t1.0\t\tADDON\n");
    EXPECT_EQ(Info(H(EmptyStack())), std::string(model::EmptyStackGuid) + "\n\n\nGOLD\n\n");
    std::vector<char> small(6, 'x');
    EXPECT_EQ(GetSoftwareStackInfo(H(ok_), small.data(), 5), RTPLAN_BUFFER_OVERFLOW);
    EXPECT_EQ(std::string(small.data()), P("@Ok").substr(0, 4) + " ");
}

TEST_F(StackOperationsTest, AddonInformationReportsValidInvalidAndNeeds) {
    List(0);
    RtComponent* addons[2] = {nullptr, nullptr};
    std::vector<char> invalid(201, ' ');
    std::vector<char> needs(201, ' ');
    invalid[200] = needs[200] = '\0';
    // Three valid add-ons, room for one: one stored, three reported.
    EXPECT_EQ(GetAddonInformation(configuration_, H(ok_), addons, 1, invalid.data(), 200,
                                  needs.data(), 200),
              3);
    EXPECT_EQ(addons[0], H(Pkg("@X")));
    EXPECT_EQ(addons[1], nullptr);
    EXPECT_EQ(Unprefixed(Padded(invalid)), "@Zed\t1.0\t\t@Y\t1.0\tWhy\n");
    EXPECT_EQ(Unprefixed(Padded(needs)), "@W\t1.0\tDub\t@X\t1.0\tEx\n");
    // No outputs at all still gives the count.
    EXPECT_EQ(GetAddonInformation(configuration_, H(ok_), nullptr, 0, nullptr, 0, nullptr, 0), 3);
    EXPECT_EQ(GetAddonInformation(nullptr, H(ok_), nullptr, 0, nullptr, 0, nullptr, 0),
              RTPLAN_INVALID_ARGUMENTS);
}

TEST_F(StackOperationsTest, VerifyFillsTruncatedArraysAndProblems) {
    List(0);
    RtComponent* first[2] = {nullptr, nullptr};
    RtComponent* second[1] = {nullptr};
    std::vector<char> problems(101, ' ');
    problems[100] = '\0';
    EXPECT_EQ(
        VerifySoftwareStack(configuration_, H(missing_), first, 2, second, 1, problems.data(), 100),
        RTPLAN_STACK_MISSING_PACKAGES);
    EXPECT_EQ(second[0], H(Pkg("@A")));
    EXPECT_EQ(first[0], nullptr);
    EXPECT_EQ(Unprefixed(Padded(problems)), "@M\t1.0\tEmm\t\t\t\n");

    // Null entries are skipped and only the first addonCount entries are read.
    RtComponent* requested[3] = {nullptr, H(Pkg("@X")), H(Pkg("@Y"))};
    EXPECT_EQ(VerifySoftwareStackWithAddons(configuration_, H(ok_), nullptr, 0, nullptr, 0,
                                            requested, 2, nullptr, 0),
              RTPLAN_OK);
    std::fill(problems.begin(), problems.end() - 1, ' ');
    EXPECT_EQ(VerifySoftwareStackWithAddons(configuration_, H(ok_), nullptr, 0, nullptr, 0,
                                            requested, 3, problems.data(), 100),
              RTPLAN_ADDON_NOT_IN_STACK);
    EXPECT_EQ(Padded(problems), "");
}

TEST_F(StackOperationsTest, ApplyWritesTheScriptAndRecordsACopyOfTheStack) {
    List(0);
    // W needs the add-on X (a Visible package is never brought along): alone it
    // is refused with the reason, together with X it is applied.
    RtComponent* requested[2] = {H(Pkg("@W")), H(Pkg("@X"))};
    std::vector<char> script(4096, '\0');
    std::vector<char> problems(101, ' ');
    problems[100] = '\0';
    EXPECT_EQ(ApplySoftwareStackWithAddons(configuration_, H(ok_), requested, 1, problems.data(),
                                           100, script.data(), 4096),
              RTPLAN_MISSING_REQUIRED);
    EXPECT_EQ(Unprefixed(Padded(problems)), "@X\t1.0\t\t@W\t1.0\tDub\n");
    EXPECT_EQ(std::string(script.data()), "");
    EXPECT_EQ(ApplySoftwareStackWithAddons(configuration_, H(ok_), requested, 2, nullptr, 0,
                                           script.data(), 4096),
              RTPLAN_OK);
    EXPECT_TRUE(std::filesystem::exists(script.data()));

    RtStack* current = nullptr;
    List(0, 512, &current);
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, H(ok_));
    EXPECT_EQ(Info(current), Info(H(ok_)));
    RtComponent* components[8] = {};
    EXPECT_EQ(ListComponents(configuration_, components, 8), 3);

    // The configuration's own stack is never one offered for it.
    EXPECT_EQ(VerifySoftwareStack(configuration_, current, nullptr, 0, nullptr, 0, nullptr, 0),
              RTPLAN_INVALID_STACK);
    EXPECT_EQ(ApplySoftwareStack(configuration_, current, nullptr, 0, script.data(), 4096),
              RTPLAN_INVALID_ARGUMENTS);
    // Another configuration's stack is not accepted at all.
    RtConfiguration* other = NewConfiguration("ARM9", "RTOS", "12");
    RtStack* ignored = nullptr;
    RtStack* slot = nullptr;
    ASSERT_EQ(ListSoftwareStacks(other, &ignored, &slot, 1, 0), 1);
    EXPECT_EQ(VerifySoftwareStack(other, current, nullptr, 0, nullptr, 0, nullptr, 0),
              RTPLAN_INVALID_ARGUMENTS);
    EXPECT_EQ(ApplySoftwareStack(other, current, nullptr, 0, script.data(), 4096),
              RTPLAN_INVALID_ARGUMENTS);
    DestroyConfiguration(other);

    // A script path that does not fit: the empty stack is applied all the same.
    std::vector<char> tiny(4, '\0');
    EXPECT_EQ(ApplySoftwareStack(configuration_, H(EmptyStack()), nullptr, 0, tiny.data(), 4),
              RTPLAN_BUFFER_OVERFLOW);
    EXPECT_EQ(std::string(tiny.data()), "");
    List(0, 512, &current);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(ListComponents(configuration_, components, 8), 0);
}

TEST_F(StackOperationsTest, RefusedApplyWritesItsProblems) {
    List(0);
    std::vector<char> problems(101, ' ');
    problems[100] = '\0';
    std::vector<char> script(64, '\0');
    EXPECT_EQ(
        ApplySoftwareStack(configuration_, H(missing_), problems.data(), 100, script.data(), 64),
        RTPLAN_STACK_MISSING_PACKAGES);
    EXPECT_EQ(Unprefixed(Padded(problems)), "@M\t1.0\tEmm\t\t\t\n");
    EXPECT_EQ(std::string(script.data()), "");
}

}  // namespace
}  // namespace rtplan::stacks
