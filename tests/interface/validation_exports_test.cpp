// SPDX-License-Identifier: Apache-2.0
// Tests of the validation exports' outputs: the problems pair list in
// zero-filled and space-filled buffers, and where blocking components are
// written in the blocker arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../resolve/resolve_fixture.h"
#include "interface/buffer_conventions.h"
#include "interface/operations.h"
#include "interface/result_codes.h"

namespace rtplan::resolve {
namespace {

using namespace rtplan::resolve::testing;
using model::ResultCode;
using model::Visibility;

// Marks array slots the export left alone. It is compared but must not be dereferenced, and being
// non-null it also reveals a slot overwritten with null.
RtComponent* const kSentinel = reinterpret_cast<RtComponent*>(0x5A5A5A50);

// Builds one expected line: the dependency's name, version and title, then the same three of the
// package that needs it. An empty title keeps its tab, and no line end is added.
std::string Line(const std::string& depName, const std::string& depVersion,
                 const std::string& depTitle, const std::string& name, const std::string& version,
                 const std::string& title) {
    return depName + "\t" + depVersion + "\t" + depTitle + "\t" + name + "\t" + version + "\t" +
           title;
}

// Fixture with two packages that each need something not installed, so a validation yields two
// problem lines of known length: l1_ has 31 bytes and l2_ has 26.
class ProblemsTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        Pkg zed("vo.Zed", "1.0", kVisible, {{"vo.M1", "1.0", DepKind::Loose, "m one"}});
        zed.title = "TZed";
        Pkg abe("vo.abe", "1.0", kVisible, {{"vo.M2", "2.0"}});
        abe.title = "Tabe";
        // abe is requested first, yet the tests expect Zed's line first, so the output does not
        // follow the order of the request.
        packages_ = {AddToCatalogue(abe), AddToCatalogue(zed)};
    }

    // Runs the export into a buffer of size + 1 bytes filled with fill.
    std::string Run(int32_t size, char fill) {
        std::string buffer(static_cast<std::size_t>(size) + 1, fill);
        // The byte at index size lies beyond the length passed to the export. It ends the
        // space-filled text, and the tests check that it is still zero afterwards.
        if (fill == ' ') buffer[static_cast<std::size_t>(size)] = '\0';
        // The result must be the same for every size, even where no line fits.
        EXPECT_EQ(
            interface::ValidateInstallExport(configuration_.get(), packages_, buffer.data(), size),
            interface::ToInt(ResultCode::MissingRequired));
        return buffer;
    }

    std::unique_ptr<target::Configuration> configuration_ = NewConfiguration();
    model::PackageList packages_;
    const std::string l1_ = Line("vo.M1", "1.0", "m one", "vo.Zed", "1.0", "TZed");
    const std::string l2_ = Line("vo.M2", "2.0", "", "vo.abe", "1.0", "Tabe");
};

TEST_F(ProblemsTextTest, ZeroFilledBuffersGetLinesWithoutSeparators) {
    const int32_t n1 = static_cast<int32_t>(l1_.size());
    const int32_t n2 = static_cast<int32_t>(l2_.size());
    struct Case {
        int32_t size;
        std::string text;
    };
    // Lines are written whole or not at all, and one byte must stay free behind them: 31 + 26 + 1
    // = 58 bytes take both lines, 57 only the first, 32 still the first, and 31 none.
    const std::vector<Case> cases = {
        {4096, l1_ + l2_}, {n1 + n2 + 1, l1_ + l2_}, {n1 + n2, l1_}, {n1 + 1, l1_}, {n1, ""},
        {10, ""},
    };
    for (const Case& c : cases) {
        std::string buffer = Run(c.size, '\0');
        // The whole buffer is compared, so a partly written line behind the accepted text would be
        // noticed.
        EXPECT_EQ(buffer, c.text + std::string(buffer.size() - c.text.size(), '\0'))
            << "size " << c.size;
    }
}

TEST_F(ProblemsTextTest, SpaceFilledBuffersGetLineFeeds) {
    const int32_t n1 = static_cast<int32_t>(l1_.size());
    const int32_t n2 = static_cast<int32_t>(l2_.size());
    struct Case {
        int32_t size;
        std::string text;
    };
    // Here the line feed takes the extra byte of each line: 31 + 1 + 26 + 1 = 59 bytes take both,
    // 58 only the first, 32 exactly the first, and 31 none.
    const std::vector<Case> cases = {
        {200, l1_ + "\n" + l2_ + "\n"},
        {n1 + n2 + 2, l1_ + "\n" + l2_ + "\n"},
        {n1 + n2 + 1, l1_ + "\n"},
        {n1 + 1, l1_ + "\n"},
        {n1, ""},
    };
    for (const Case& c : cases) {
        std::string buffer = Run(c.size, ' ');
        // Space behind the last line feed must keep its filling.
        std::string expected =
            c.text + std::string(static_cast<std::size_t>(c.size) - c.text.size(), ' ');
        expected.push_back('\0');
        EXPECT_EQ(buffer, expected) << "size " << c.size;
    }
}

TEST_F(ProblemsTextTest, NoBufferStillGivesTheResult) {
    EXPECT_EQ(interface::ValidateInstallExport(configuration_.get(), packages_, nullptr, 0),
              interface::ToInt(ResultCode::MissingRequired));
}

// L <- H1 <-> H2 <- V (a Hidden cycle) and A <- V1, A <- V2, A <- V3.
std::unique_ptr<target::Configuration> BlockerFixture() {
    // An arrow points from the dependent to what it needs, so V holds L through the two Hidden
    // packages. U has no dependency in either direction.
    return Installed({
        Pkg("vb.L", "1.0", kVisible),
        Pkg("vb.H1", "1.0", kHidden, {{"vb.L", "1.0"}, {"vb.H2", "1.0"}}),
        Pkg("vb.H2", "1.0", kHidden, {{"vb.H1", "1.0"}}),
        Pkg("vb.V", "1.0", kVisible, {{"vb.H2", "1.0"}}),
        Pkg("vb.A", "1.0", kVisible),
        Pkg("vb.V1", "1.0", kVisible, {{"vb.A", "1.0"}}),
        Pkg("vb.V2", "1.0", kVisible, {{"vb.A", "1.0"}}),
        Pkg("vb.V3", "1.0", kVisible, {{"vb.A", "1.0"}}),
        Pkg("vb.U", "1.0", kVisible),
    });
}

TEST(ValidateUnInstallExportTest, TheRequestedComponentOncePerBlockingDependent) {
    auto configuration = BlockerFixture();
    auto c = [&](const char* name) { return configuration->FindInstalled(name); };
    auto h = [&](const char* name) { return interface::ToHandle(c(name)); };
    struct Case {
        model::ComponentList request;
        int32_t count;
        ResultCode result;
        std::vector<RtComponent*> blockers;  // the array of 4 afterwards
    };
    // An entry names the requested component, not its dependent, so A appears three times for V1,
    // V2 and V3, and a count of 2 cuts that to two. L is blocked through H2 and H1 by V, hence
    // removing V in the same request frees it.
    const std::vector<Case> cases = {
        {{c("vb.L")}, 4, ResultCode::HasDependents, {h("vb.L"), kSentinel, kSentinel, kSentinel}},
        {{c("vb.L"), c("vb.V")},
         4,
         ResultCode::Success,
         {kSentinel, kSentinel, kSentinel, kSentinel}},
        {{c("vb.A")}, 4, ResultCode::HasDependents, {h("vb.A"), h("vb.A"), h("vb.A"), kSentinel}},
        {{c("vb.A")}, 2, ResultCode::HasDependents, {h("vb.A"), h("vb.A"), kSentinel, kSentinel}},
        // In set order: (vb.V, L) sorts before (vb.V1, A).
        {{c("vb.A"), c("vb.L")},
         4,
         ResultCode::HasDependents,
         {h("vb.L"), h("vb.A"), h("vb.A"), h("vb.A")}},
        {{c("vb.A")}, 0, ResultCode::HasDependents, {kSentinel, kSentinel, kSentinel, kSentinel}},
    };
    for (const Case& k : cases) {
        // The array has four slots even when a smaller count is passed, so a write past the count
        // would replace a sentinel.
        std::vector<RtComponent*> blockers(4, kSentinel);
        EXPECT_EQ(
            interface::ValidateUnInstallExport(configuration.get(), k.request,
                                               k.count > 0 ? blockers.data() : nullptr, k.count),
            interface::ToInt(k.result));
        EXPECT_EQ(blockers, k.blockers);
    }
}

TEST(ValidateChangeExportTest, BlockersAfterTheInstallCountAndListedInTheProblems) {
    auto configuration = BlockerFixture();
    auto c = [&](const char* name) { return configuration->FindInstalled(name); };
    auto h = [&](const char* name) { return interface::ToHandle(c(name)); };
    // A new V that still needs H2: L stays blocked after the install, and the
    // blocking pair concerns a requested package, so it is reported.
    const model::Package* other = AddToCatalogue(Pkg("vb.V", "2.0", kVisible, {{"vb.H2", "1.0"}}));
    // Both halves of the line name L itself; its titles are empty, so the text ends in a tab.
    const std::string blockedL = Line("vb.L", "1.0", "", "vb.L", "1.0", "");
    struct Case {
        int32_t installCount;
        int32_t blockerCount;
        std::vector<RtComponent*> blockers;  // the array of 5 afterwards
        std::string problems;
    };
    // The first blocker goes to the slot numbered installCount, with negative counts taken as 0: 1
    // gives slot 1, 3 gives slot 3, -2 gives slot 0. With a count of 3 and three slots, slot 3 is
    // out of range, so neither array nor problems receive anything. The number passed varies
    // independently of the single package installed.
    const std::vector<Case> cases = {
        {1, 5, {kSentinel, h("vb.L"), kSentinel, kSentinel, kSentinel}, blockedL},
        {3, 5, {kSentinel, kSentinel, kSentinel, h("vb.L"), kSentinel}, blockedL},
        {3, 3, {kSentinel, kSentinel, kSentinel, kSentinel, kSentinel}, ""},  // no room: not listed
        {-2, 5, {h("vb.L"), kSentinel, kSentinel, kSentinel, kSentinel}, blockedL},
        {1, 0, {kSentinel, kSentinel, kSentinel, kSentinel, kSentinel}, ""},
    };
    for (const Case& k : cases) {
        std::vector<RtComponent*> blockers(5, kSentinel);
        // One byte more than the 256 passed on, so the text read back through c_str stays
        // terminated.
        std::string problems(257, '\0');
        // HasDependents is expected in every case, including those without room to report the
        // blocker.
        EXPECT_EQ(interface::ValidateChangeExport(configuration.get(), {c("vb.L")}, {other},
                                                  k.installCount,
                                                  k.blockerCount > 0 ? blockers.data() : nullptr,
                                                  k.blockerCount, problems.data(), 256),
                  interface::ToInt(ResultCode::HasDependents));
        EXPECT_EQ(blockers, k.blockers) << k.installCount << "/" << k.blockerCount;
        EXPECT_EQ(std::string(problems.c_str()), k.problems)
            << k.installCount << "/" << k.blockerCount;
    }
}

}  // namespace
}  // namespace rtplan::resolve
