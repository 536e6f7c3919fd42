// SPDX-License-Identifier: Apache-2.0
// Tests of the loose, strict and exact-version dependency tests and cloning.
#include "model/dependency.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/component_base.h"

namespace rtplan::model {
namespace {

enum class Kind { Loose, Strict, Exact };

std::unique_ptr<BaseDependency> Make(Kind kind, const std::string& name,
                                     const std::string& version) {
    Identity required{name, Version(version), "Needed"};
    switch (kind) {
        case Kind::Loose:
            return std::make_unique<LooseDependency>(required);
        case Kind::Strict:
            return std::make_unique<StrictDependency>(required);
        case Kind::Exact:
            return std::make_unique<ExactVersionDependency>(required);
    }
    // Reached only for a value outside the three kinds. A new kind needs its own case above, as
    // callers dereference the result without a check.
    return nullptr;
}

// An empty oldest text means that the component sets no lower limit.
ComponentBase MakeComponent(const std::string& version, const std::string& compatibility,
                            const std::string& oldest) {
    ComponentBase c("{COMP}", version, Visibility::Visible, 0);
    c.compatibility = Version(compatibility);
    c.oldestCompatibleVersion = Version(oldest);
    return c;
}

struct Case {
    const char* label;
    Kind kind;
    std::string name;
    std::string version;
    bool satisfied;
};

// Taking the array by reference lets N be deduced from the table, so rows can be added without
// keeping a count.
template <std::size_t N>
void ExpectCases(const ComponentBase& component, const Case (&cases)[N]) {
    for (const Case& k : cases) {
        EXPECT_EQ(Make(k.kind, k.name, k.version)->IsSatisfiedBy(component), k.satisfied)
            << k.label;
    }
}

// Component c: version 2.0.1, compatibility 2.0, oldest compatible version 1.5.
TEST(DependencyTest, ComponentWithOldestCompatibleVersion) {
    ComponentBase c = MakeComponent("2.0.1", "2.0", "1.5");
    // A loose requirement has to be reached by version or compatibility and must not lie below the
    // oldest compatible version: 2.1 exceeds both 2.0.1 and 2.0, and 1.0 is below 1.5, so both
    // fail. Strict needs equality with version or compatibility, exact with the version alone.
    const Case cases[] = {
        {"loose 1.5", Kind::Loose, "{COMP}", "1.5", true},
        {"loose 2.0.1", Kind::Loose, "{COMP}", "2.0.1", true},
        {"loose 2.0", Kind::Loose, "{COMP}", "2.0", true},
        {"loose 2.1: version and compatibility both lower", Kind::Loose, "{COMP}", "2.1", false},
        {"loose 1.0: older than the oldest compatible", Kind::Loose, "{COMP}", "1.0", false},
        {"loose 1.5, name in another case", Kind::Loose, "{comp}", "1.5", true},
        {"loose, other name", Kind::Loose, "{OTHER}", "1.5", false},
        {"strict 2.0.1", Kind::Strict, "{COMP}", "2.0.1", true},
        {"strict 2.0: the compatibility", Kind::Strict, "{COMP}", "2.0", true},
        {"strict 1.5: neither version nor compatibility", Kind::Strict, "{COMP}", "1.5", false},
        {"strict 2.0.1.0", Kind::Strict, "{COMP}", "2.0.1.0", true},
        {"strict 2.0.1, name in another case", Kind::Strict, "{Comp}", "2.0.1", true},
        {"strict, other name", Kind::Strict, "{OTHER}", "2.0.1", false},
        {"exact 2.0.1", Kind::Exact, "{COMP}", "2.0.1", true},
        {"exact 2.0: compatibility plays no part", Kind::Exact, "{COMP}", "2.0", false},
        {"exact 2.0.1.0", Kind::Exact, "{comp}", "2.0.1.0", true},
        {"exact, other name", Kind::Exact, "{OTHER}", "2.0.1", false},
    };
    ExpectCases(c, cases);
}

// Component e: version 3, compatibility 3, no oldest compatible version.
TEST(DependencyTest, ComponentWithoutOldestCompatibleVersion) {
    ComponentBase e = MakeComponent("3", "3", "");
    // With no oldest compatible version nothing is too old, so even 0 and an empty version are
    // accepted as loose requirements, while 3.0.1 is still beyond version and compatibility 3.
    const Case cases[] = {
        {"loose 0", Kind::Loose, "{COMP}", "0", true},
        {"loose empty", Kind::Loose, "{COMP}", "", true},
        {"loose 3.0.1", Kind::Loose, "{COMP}", "3.0.1", false},
        {"strict 3.0", Kind::Strict, "{COMP}", "3.0", true},
        {"strict 2", Kind::Strict, "{COMP}", "2", false},
        {"exact 3", Kind::Exact, "{COMP}", "3", true},
    };
    ExpectCases(e, cases);
}

// Component f: version 2.0, compatibility 2.0, oldest compatible version 2.5.
TEST(DependencyTest, OldestCompatibleAboveTheVersion) {
    ComponentBase f = MakeComponent("2.0", "2.0", "2.5");
    // The limit 2.5 rejects loose 2.0 although the version equals it. Strict and exact still
    // accept, because a match with the version itself does not depend on the oldest compatible
    // version.
    const Case cases[] = {
        {"strict 2.0 through the exact version", Kind::Strict, "{COMP}", "2.0", true},
        {"loose 2.0: older than the oldest compatible", Kind::Loose, "{COMP}", "2.0", false},
        {"exact 2", Kind::Exact, "{COMP}", "2", true},
    };
    ExpectCases(f, cases);
}

// A component whose compatibility is higher than its version (a newer
// interface level): loose accepts it through the compatibility, strict
// through the compatibility when not older than the oldest compatible one.
TEST(DependencyTest, CompatibilityAboveTheVersion) {
    ComponentBase g = MakeComponent("1.0", "3.0", "0.5");
    // Strict accepts the two end points 1 and 3 but not 2 between them; loose accepts 2, since 3.0
    // reaches it and 2 is not below 0.5. Exact 3 fails because 3.0 is the compatibility, not the
    // version.
    const Case cases[] = {
        {"loose 2: compatibility reaches it", Kind::Loose, "{COMP}", "2", true},
        {"loose 4: both lower", Kind::Loose, "{COMP}", "4", false},
        {"strict 3", Kind::Strict, "{COMP}", "3", true},
        {"strict 2", Kind::Strict, "{COMP}", "2", false},
        {"strict 1", Kind::Strict, "{COMP}", "1", true},
        {"exact 3", Kind::Exact, "{COMP}", "3", false},
    };
    ExpectCases(g, cases);
}

TEST(DependencyTest, CloneKeepsClassAndIdentity) {
    for (Kind kind : {Kind::Loose, Kind::Strict, Kind::Exact}) {
        std::unique_ptr<BaseDependency> original = Make(kind, "{N}", "1.0.0");
        std::unique_ptr<BaseDependency> copy = original->Clone();
        ASSERT_NE(copy.get(), original.get());
        EXPECT_EQ(typeid(*copy), typeid(*original));
        EXPECT_EQ(copy->name(), "{N}");
        EXPECT_EQ(copy->version().text(), "1.0.0");
        // Comparing the parsed parts as well as the text shows that the clone carries both.
        EXPECT_EQ(copy->version().components(), original->version().components());
        EXPECT_EQ(copy->title(), "Needed");
    }
    // An exact dependency is also a strict one (writers test the derived class first).
    std::unique_ptr<BaseDependency> exact = Make(Kind::Exact, "{N}", "1");
    EXPECT_NE(dynamic_cast<StrictDependency*>(exact.get()), nullptr);
    EXPECT_EQ(dynamic_cast<StrictDependency*>(Make(Kind::Loose, "{N}", "1").get()), nullptr);
}

}  // namespace
}  // namespace rtplan::model
