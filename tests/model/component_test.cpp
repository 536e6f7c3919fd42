// SPDX-License-Identifier: Apache-2.0
// Tests of the three ways to build an installed component, including the INI
// files a package's MERGEINI entries name.
#include "model/component.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "formats/ini_data.h"
#include "formats/ini_entry.h"
#include "model/package.h"

namespace rtplan::model {
namespace {

// Builds components from packages, bare identities and base objects and checks which fields arrive
// and which stay empty. The INI merge case writes its source files into a temporary folder that
// lives as long as its TempFolder object, and compares merged content as text through IniText. A
// package owns its dependencies, while the links made from them hold clones with no satisfier yet.
class TempFolder {
public:
    // mkdtemp replaces the six X characters inside path_ itself. On failure path_ is emptied,
    // which lets the test stop and keeps the destructor from deleting anything.
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/modeltestXXXXXX";
        path_ = pattern;
        if (mkdtemp(path_.data()) == nullptr) {
            path_.clear();
        }
    }
    ~TempFolder() {
        if (!path_.empty()) {
            std::string command = "rm -rf '" + path_ + "'";
            (void)std::system(command.c_str());
        }
    }
    const std::string& path() const { return path_; }
    // An output stream creates no folders, so a subfolder named in relative must exist first.
    // Binary mode keeps the line ends exactly as given.
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream out(path_ + "/" + relative, std::ios::binary);
        out << text;
    }

private:
    std::string path_;
};

// The marker text keeps an absent entry apart from one with empty content, and avoids reading
// through a null pointer.
std::string IniText(const model::IniEntryList& list, const std::string& name) {
    const model::IniEntry* entry = formats::FindIniEntry(list, name);
    return entry != nullptr ? formats::WriteIni(entry->content) : "<missing>";
}

TEST(ComponentTest, FromPackageClonesDependenciesIntoUnresolvedLinks) {
    Package p("{P}", "1.0", Visibility::Hidden, "", 1);
    p.compatibility = Version("0.9");
    p.processors = "ARM";
    p.dependencies.push_back(
        std::make_unique<StrictDependency>(Identity{"{A}", Version("1"), "A"}));
    p.dependencies.push_back(std::make_unique<LooseDependency>(Identity{"{B}", Version("2"), "B"}));
    Component c(p);
    EXPECT_EQ(c.identity.name, "{P}");
    EXPECT_EQ(c.visibility, Visibility::Hidden);
    EXPECT_EQ(c.hideVersion, 1);
    EXPECT_EQ(c.compatibility.text(), "0.9");
    EXPECT_EQ(c.processors, "ARM");
    ASSERT_EQ(c.links.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // A different address with the same dynamic type shows a real clone: typeid on the
        // dereferenced pointers sees StrictDependency and LooseDependency, not their base.
        EXPECT_NE(c.links[i].dependency.get(), p.dependencies[i].get());
        EXPECT_EQ(typeid(*c.links[i].dependency), typeid(*p.dependencies[i]));
        EXPECT_EQ(c.links[i].dependency->name(), p.dependencies[i]->name());
        EXPECT_EQ(c.links[i].satisfiedBy, nullptr);
    }
    EXPECT_TRUE(c.dependents.empty());
    EXPECT_TRUE(c.fileRecords.empty());
}

TEST(ComponentTest, FromPackageMergesTheNamedIniFiles) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    ASSERT_EQ(::mkdir((folder.path() + "/sub").c_str(), 0700), 0);
    folder.Write("a.ini", "[a]\nkey=one;\n");
    folder.Write("sub/b.ini", "[b]\nother=2\n");
    folder.Write("abs.ini", "[a]\nkey=two;\n[c]\nz=3\n");

    Package p("{P}", "1", Visibility::Visible, "", 0);
    p.folder = folder.path();
    // Inline MERGEINI data the reader already put into the package.
    model::IniData inline_;
    formats::ParseIni(inline_, "[inline]\nx=1\n");
    p.mergedIni.push_back(model::IniEntry{"/vtx-rt.ini", inline_, false});
    // Four files and the inline data give three entries: the first and third targets both become
    // /vtx-rt.ini, which the inline data already holds, so they join that entry, and c:\other.ini
    // becomes /other.ini.
    p.mergeIniFiles = {
        {"a.ini", "/vtx-rt.ini"},                    // relative: read from the folder
        {"sub\\b.ini", "c:\\other.ini"},             // backslashes taken as "/", target normalised
        {folder.path() + "/abs.ini", "vtx-rt.ini"},  // absolute: used unchanged
        {"missing.ini", "/missing.ini"},             // unreadable: empty content, still recorded
    };
    const std::unique_ptr<Component> built = formats::ComponentWithIniFiles(p);
    const Component& c = *built;

    ASSERT_EQ(c.mergedIni.size(), 3u);
    EXPECT_EQ(c.mergedIni[0].name, "/vtx-rt.ini");
    // The inline entry went in with false, so building the component set this flag.
    EXPECT_TRUE(c.mergedIni[0].changed);
    // Sections follow the merge order, inline first and then the files as listed. The values one;
    // and two; of the same key are joined to one;two; instead of the later replacing the earlier,
    // and section names are written in upper case.
    EXPECT_EQ(IniText(c.mergedIni, "/vtx-rt.ini"),
              "[INLINE]\nx=1\n\n[A]\nkey=one;two;\n\n[C]\nz=3\n\n");
    EXPECT_EQ(c.mergedIni[1].name, "/other.ini");
    EXPECT_TRUE(c.mergedIni[1].changed);
    EXPECT_EQ(IniText(c.mergedIni, "/other.ini"), "[B]\nother=2\n\n");
    EXPECT_EQ(c.mergedIni[2].name, "/missing.ini");
    EXPECT_TRUE(c.mergedIni[2].changed);
    EXPECT_TRUE(c.mergedIni[2].content.Empty());
    // The package itself is not changed.
    ASSERT_EQ(p.mergedIni.size(), 1u);
    EXPECT_EQ(formats::WriteIni(p.mergedIni[0].content), "[INLINE]\nx=1\n\n");
}

TEST(ComponentTest, RelativeIniFileOfAPackageWithoutFolder) {
    // A package from a target configuration file has no folder; a relative
    // name then lies below the host root, which a test cannot populate: the
    // component is built with an empty document for it.
    Package p("{P}", "1", Visibility::Visible, "", 0);
    p.mergeIniFiles = {{"surely-not-here-4f1c.ini", "/x.ini"}};
    const std::unique_ptr<Component> built = formats::ComponentWithIniFiles(p);
    const Component& c = *built;
    ASSERT_EQ(c.mergedIni.size(), 1u);
    EXPECT_EQ(c.mergedIni[0].name, "/x.ini");
    EXPECT_TRUE(c.mergedIni[0].content.Empty());
}

TEST(ComponentTest, FromIdentityIsBare) {
    Component c(Identity{"{ID}", Version("1.0.0"), "Some title"});
    EXPECT_EQ(c.identity.name, "{ID}");
    EXPECT_EQ(c.identity.version.text(), "1.0.0");
    // Only name and version are taken from the identity; its title is dropped.
    EXPECT_TRUE(c.identity.title.empty());
    EXPECT_EQ(c.visibility, Visibility::Visible);
    EXPECT_EQ(c.hideVersion, 0);
    EXPECT_TRUE(c.links.empty());
    EXPECT_TRUE(c.osEntries.empty());
}

TEST(ComponentTest, FromBaseCopiesTheBaseFieldsOnly) {
    Package p("{P}", "3", Visibility::System, "", 1);
    p.abstract = "abstract";
    p.deviceClasses = {"PXI"};
    p.dependencies.push_back(std::make_unique<LooseDependency>(Identity{"{A}", Version("1"), ""}));
    Component original(p);
    Component other(Identity{"{O}", Version("1"), ""});
    // Both directions of the connection are filled first, so the empty lists checked below show
    // that they were left out and not that there was nothing to copy.
    original.dependents.push_back(&other);
    original.links[0].satisfiedBy = &other;

    // The cast selects the constructor that takes a ComponentBase; passing original directly would
    // ask for a copy of the whole Component instead.
    Component copy(static_cast<const ComponentBase&>(original));
    EXPECT_EQ(copy.identity.name, "{P}");
    EXPECT_EQ(copy.visibility, Visibility::System);
    EXPECT_EQ(copy.abstract, "abstract");
    EXPECT_EQ(copy.deviceClasses, p.deviceClasses);
    EXPECT_TRUE(copy.links.empty());
    EXPECT_TRUE(copy.dependents.empty());
    EXPECT_TRUE(copy.fileRecords.empty());
}

}  // namespace
}  // namespace rtplan::model
