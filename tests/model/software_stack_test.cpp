// SPDX-License-Identifier: Apache-2.0
// Tests of stack construction, the shared constants and the small records.
#include "model/software_stack.h"

#include <gtest/gtest.h>

#include <string>

#include "model/constants.h"
#include "model/feature.h"
#include "model/package.h"
#include "model/section.h"
#include "model/stack_item.h"

namespace rtplan::model {
namespace {

// The constructor derives the valid flag from the name alone. The lower-case spelling of the empty
// stack's identifier stays invalid, so the comparison respects case.
TEST(SoftwareStackTest, OnlyTheEmptyStackStartsValid) {
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {EmptyStackGuid, true},
        {"{61403517-7ad4-4e07-91b4-c33e77014a57}", false},  // compared exactly
        {NullGuid, false},
        {"", false},
        {"{SOMETHING}", false},
    };
    for (const Case& c : cases) {
        SoftwareStack stack(c.name);
        EXPECT_EQ(stack.name, c.name);
        EXPECT_EQ(stack.valid, c.valid) << c.name;
        // Whatever the name, type and lists start the same; only the flag differs between the
        // cases.
        EXPECT_EQ(stack.type, StackType::Gold);
        EXPECT_TRUE(stack.title.empty());
        EXPECT_TRUE(stack.abstract.empty());
        EXPECT_TRUE(stack.group.empty());
        EXPECT_TRUE(stack.items.empty());
        EXPECT_TRUE(stack.required.empty());
        EXPECT_TRUE(stack.validAddons.empty());
        EXPECT_TRUE(stack.addonDeps.empty());
        EXPECT_TRUE(stack.addonNeeds.empty());
        EXPECT_TRUE(stack.missingRequired.empty());
        EXPECT_TRUE(stack.invalidAddons.empty());
        EXPECT_TRUE(stack.extraPackages.empty());
        EXPECT_TRUE(stack.unneededHidden.empty());
        EXPECT_TRUE(stack.osEntries.empty());
        EXPECT_TRUE(stack.processors.empty());
        EXPECT_TRUE(stack.deviceClasses.empty());
    }
}

// A stack refers to packages through plain pointers. Copying it copies the pointers, unlike a
// package, which clones its dependencies, so the packages must outlive every stack that names
// them.
TEST(SoftwareStackTest, CopyKeepsDerivedFieldsAndPackagePointers) {
    Package package("{P}", "1", Visibility::Visible, "", 0);
    SoftwareStack stack("{S}");
    stack.items.push_back(
        StackItem{Identity{"{P}", Version("1"), "P"}, Version("0.5"), StackItemKind::Addon});
    stack.required.push_back(&package);
    stack.invalidAddons.Insert(&package, Identity{"{Q}", Version("2"), ""});
    // A stack named "{S}" starts invalid. Setting the flag by hand shows that a copy takes the
    // stored value and does not work it out again from the name.
    stack.valid = true;
    SoftwareStack copy(stack);
    EXPECT_EQ(copy.name, "{S}");
    ASSERT_EQ(copy.items.size(), 1u);
    EXPECT_EQ(copy.items[0].kind, StackItemKind::Addon);
    ASSERT_EQ(copy.required.size(), 1u);
    // The same address is expected, not an equal package elsewhere.
    EXPECT_EQ(copy.required[0], &package);
    EXPECT_EQ(copy.invalidAddons.size(), 1u);
    EXPECT_TRUE(copy.valid);
}

// Pins the exact text of both identifiers and the content of the shared null package.
TEST(SoftwareStackTest, SharedConstants) {
    EXPECT_STREQ(NullGuid, "{00000000-0000-0000-0000-000000000000}");
    EXPECT_STREQ(EmptyStackGuid, "{61403517-7AD4-4E07-91B4-C33E77014A57}");
    const Package& null = NullPackage();
    // Repeated calls must return the same object, so that its address can be compared.
    EXPECT_EQ(&null, &NullPackage());
    EXPECT_TRUE(null.identity.name.empty());
    EXPECT_TRUE(null.identity.version.text().empty());
    EXPECT_TRUE(null.identity.title.empty());
    EXPECT_EQ(null.visibility, Visibility::Visible);
    EXPECT_TRUE(null.rts.empty());
    EXPECT_EQ(null.hideVersion, 0);
    EXPECT_TRUE(null.dependencies.empty());
    // The cast selects the base address, under which packages are registered.
    EXPECT_TRUE(IsLive(static_cast<const ComponentBase*>(&null), HandleKind::Package));
}

// Covers the values that records take when nothing is set, and the numbers behind the enumerators.
TEST(SoftwareStackTest, RecordDefaultsAndEnumerationValues) {
    StackItem item;
    // The default here has the text "0", whereas a default Version has empty text. Both parse to
    // no components, so they compare equal.
    EXPECT_EQ(item.oldestCompatible.text(), "0");
    EXPECT_TRUE(item.oldestCompatible.components().empty());
    EXPECT_EQ(item.kind, StackItemKind::Required);
    Feature feature;
    EXPECT_EQ(feature.select, FeatureSelect::Yes);
    EXPECT_EQ(static_cast<int>(FeatureSelect::No), 1);
    EXPECT_EQ(static_cast<int>(FeatureSelect::Target), 2);
    EXPECT_EQ(static_cast<int>(FeatureSelect::YesDeps), 3);
    EXPECT_EQ(static_cast<int>(StackItemKind::Addon), 1);
    EXPECT_EQ(static_cast<int>(StackItemKind::AddonDep), 2);
    EXPECT_EQ(static_cast<int>(StackType::Predefined), 1);
    EXPECT_EQ(static_cast<int>(StackType::UserDefined), 2);
    Section section{Identity{"{SEC}", Version("1"), "Title"}, "abstract", {feature}};
    EXPECT_EQ(section.features.size(), 1u);
}

}  // namespace
}  // namespace rtplan::model
