// SPDX-License-Identifier: Apache-2.0
// Tests of package construction and of copies that clone their dependencies.
#include "model/package.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/ini_data.h"

namespace rtplan::model {
namespace {

// Builds a package with two dependencies and one entry in each other list, and sets the single
// fields to values that stand out, so that a field lost in copying shows up in ExpectSameFields.
Package MakeFullPackage() {
    Package p("{PKG}", "2.1", Visibility::Hidden, "/images/rt.img", 1);
    p.features.push_back(Feature{Identity{"{F}", Version("1"), "Feature"}, FeatureSelect::YesDeps});
    p.identity.title = "The package";
    p.abstract = "What it does";
    p.oldestCompatibleVersion = Version("1.5");
    p.compatibility = Version("2.0");
    model::IniData ini;
    // Parsed content gives the entry a section and a key, which the comparison later checks by
    // writing both copies back to text.
    formats::ParseIni(ini, "[S]\nk=v\n");
    p.mergedIni.push_back(model::IniEntry{"/vtx-rt.ini", ini, true});
    p.osEntries.push_back(Identity{"Nimbus", Version("8.5"), ""});
    p.processors = "NIMBUS86,ARM";
    p.deviceClasses = {"PXI"};
    p.folder = "/host/folder";
    // The two dependencies are of different classes, so a clone that lost the concrete type would
    // be noticed.
    p.dependencies.push_back(
        std::make_unique<LooseDependency>(Identity{"{A}", Version("1.0"), "A"}));
    p.dependencies.push_back(
        std::make_unique<ExactVersionDependency>(Identity{"{B}", Version("2"), "B"}));
    p.codebases.push_back(
        Codebase{"bin/a.out", "/vtx-rt/bin/a.out", Version("3.1"), CodebaseKind::Optional});
    p.mergeIniFiles.push_back(MergeIniFile{"a.ini", "/vtx-rt.ini"});
    return p;
}

// Compares the packages field by field. Most lists are checked by size and then by their first
// entry only, so the source must have at least one entry in features, mergedIni, osEntries,
// codebases and mergeIniFiles; an empty one would be indexed out of range. A failed ASSERT leaves
// this helper, not the calling test.
void ExpectSameFields(const Package& copy, const Package& source) {
    EXPECT_EQ(copy.visibility, source.visibility);
    EXPECT_EQ(copy.hideVersion, source.hideVersion);
    ASSERT_EQ(copy.features.size(), source.features.size());
    EXPECT_EQ(copy.features[0].identity.name, source.features[0].identity.name);
    EXPECT_EQ(copy.features[0].select, source.features[0].select);
    EXPECT_EQ(copy.identity.name, source.identity.name);
    EXPECT_EQ(copy.identity.version.text(), source.identity.version.text());
    EXPECT_EQ(copy.identity.title, source.identity.title);
    EXPECT_EQ(copy.abstract, source.abstract);
    EXPECT_EQ(copy.oldestCompatibleVersion.text(), source.oldestCompatibleVersion.text());
    EXPECT_EQ(copy.compatibility.text(), source.compatibility.text());
    ASSERT_EQ(copy.mergedIni.size(), source.mergedIni.size());
    EXPECT_EQ(formats::WriteIni(copy.mergedIni[0].content),
              formats::WriteIni(source.mergedIni[0].content));
    EXPECT_EQ(copy.mergedIni[0].changed, source.mergedIni[0].changed);
    ASSERT_EQ(copy.osEntries.size(), source.osEntries.size());
    EXPECT_EQ(copy.osEntries[0].name, source.osEntries[0].name);
    EXPECT_EQ(copy.processors, source.processors);
    EXPECT_EQ(copy.deviceClasses, source.deviceClasses);
    EXPECT_EQ(copy.folder, source.folder);
    ASSERT_EQ(copy.codebases.size(), source.codebases.size());
    EXPECT_EQ(copy.codebases[0].fileName, source.codebases[0].fileName);
    EXPECT_EQ(copy.codebases[0].target, source.codebases[0].target);
    EXPECT_EQ(copy.codebases[0].version.text(), source.codebases[0].version.text());
    EXPECT_EQ(copy.codebases[0].kind, source.codebases[0].kind);
    ASSERT_EQ(copy.mergeIniFiles.size(), source.mergeIniFiles.size());
    EXPECT_EQ(copy.mergeIniFiles[0].fileName, source.mergeIniFiles[0].fileName);
    EXPECT_EQ(copy.mergeIniFiles[0].target, source.mergeIniFiles[0].target);
    EXPECT_EQ(copy.rts, source.rts);
    ASSERT_EQ(copy.dependencies.size(), source.dependencies.size());
    for (std::size_t i = 0; i < source.dependencies.size(); ++i) {
        // Each package owns its dependencies through unique pointers, so the same address in both
        // would mean two owners deleting one object.
        ASSERT_NE(copy.dependencies[i].get(), source.dependencies[i].get())
            << "dependency " << i << " shared";
        // Applied to the dereferenced pointer, typeid reports the class of the actual object:
        // LooseDependency for entry 0 and ExactVersionDependency for entry 1 of the full package.
        EXPECT_EQ(typeid(*copy.dependencies[i]), typeid(*source.dependencies[i]));
        EXPECT_EQ(copy.dependencies[i]->name(), source.dependencies[i]->name());
        // Equal compares parsed components, so this check is looser than the text comparisons
        // above.
        EXPECT_TRUE(Equal(copy.dependencies[i]->version(), source.dependencies[i]->version()));
        EXPECT_EQ(copy.dependencies[i]->title(), source.dependencies[i]->title());
    }
}

// The constructor takes nothing for the folder or the lists, so these must start empty.
TEST(PackageTest, ConstructorFillsNameVersionVisibilityRtsAndHideVersion) {
    Package p("{X}", "1.0", Visibility::System, "img", 1);
    EXPECT_EQ(p.identity.name, "{X}");
    EXPECT_EQ(p.identity.version.text(), "1.0");
    EXPECT_EQ(p.visibility, Visibility::System);
    EXPECT_EQ(p.rts, "img");
    EXPECT_EQ(p.hideVersion, 1);
    EXPECT_TRUE(p.folder.empty());
    EXPECT_TRUE(p.dependencies.empty());
    EXPECT_TRUE(p.codebases.empty());
    EXPECT_TRUE(p.mergeIniFiles.empty());
}

// Clearing the source afterwards proves that the copy owns its dependencies: it must still have
// two, with "{B}" second.
TEST(PackageTest, CopyConstructionClonesEveryDependency) {
    Package source = MakeFullPackage();
    Package copy(source);
    ExpectSameFields(copy, source);
    // The copy lives on after the source's dependencies are gone.
    source.dependencies.clear();
    ASSERT_EQ(copy.dependencies.size(), 2u);
    EXPECT_EQ(copy.dependencies[1]->name(), "{B}");
}

// The target starts with other values and a dependency of its own. After the assignment it must
// hold the source's two dependencies, not three.
TEST(PackageTest, CopyAssignmentReplacesAndClones) {
    Package source = MakeFullPackage();
    Package target("{OLD}", "9", Visibility::Visible, "", 0);
    target.dependencies.push_back(
        std::make_unique<StrictDependency>(Identity{"{Z}", Version("1"), ""}));
    target = source;
    ExpectSameFields(target, source);
    Package& self = target;
    // An assignment that emptied the target before cloning would lose both dependencies here,
    // because source and target are the same object.
    target = self;  // self-assignment keeps everything
    ExpectSameFields(target, source);
}

// Twenty insertions make the vector reallocate along the way, so elements are relocated as well as
// copied, and each must still match the source.
TEST(PackageTest, PackagesCopiedAroundAVectorStayIndependent) {
    std::vector<Package> packages;
    Package source = MakeFullPackage();
    for (int i = 0; i < 20; ++i) {
        packages.push_back(source);
    }
    for (const Package& p : packages) {
        ExpectSameFields(p, source);
    }
    // The last element is left in a moved-from state, so only the new package is compared from
    // here on.
    Package moved(std::move(packages.back()));
    ExpectSameFields(moved, source);
}

// Pins the numbers behind the enumerators, so reordering them fails here.
TEST(PackageTest, EnumerationValues) {
    EXPECT_EQ(static_cast<int>(CodebaseKind::Normal), 0);
    EXPECT_EQ(static_cast<int>(CodebaseKind::Optional), 1);
    EXPECT_EQ(static_cast<int>(CodebaseKind::System), 2);
}

}  // namespace
}  // namespace rtplan::model
