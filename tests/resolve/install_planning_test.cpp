// SPDX-License-Identifier: Apache-2.0
// Tests of install and removal planning: installed order, links and
// dependents, replaced and cascaded components, the file table, the queued
// actions, INI documents, sections, and the request checks.
#include "resolve/install_planning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "formats/ini_data.h"
#include "formats/ini_entry.h"
#include "model/section.h"
#include "resolve_fixture.h"

namespace rtplan::resolve {
namespace {

using namespace rtplan::resolve::testing;
using model::CodebaseKind;
using model::ResultCode;
using model::Visibility;

// Flattens the queue into text lines with tab-separated fields, such as "del\t/rt/old". The tests
// compare the whole vector, so a line that is missing, extra or out of order fails them.
std::vector<std::string> Actions(const target::Configuration& configuration) {
    return configuration.PendingActions().Lines();
}

// Shows a record as path, version and owner count, for instance "/rt/lib 2.0 x2" for a file that
// two components brought. Records keep the table's own order, so the expected lists also fix the
// order in which files enter it.
std::vector<std::string> Files(const target::Configuration& configuration) {
    std::vector<std::string> files;
    for (const auto& record : configuration.Files()) {
        files.push_back(record->targetPath + " " + record->version.text() + " x" +
                        std::to_string(record->owners));
    }
    return files;
}

std::string IniText(const target::Configuration& configuration, const std::string& name) {
    const model::IniEntry* entry = formats::FindIniEntry(configuration.IniFiles(), name);
    return entry == nullptr ? "<none>" : formats::WriteIni(entry->content);
}

// Every link points to an installed component that lists the linking one among
// its dependents, and every dependents entry is matched by a link.
void ExpectLinksConsistent(const target::Configuration& configuration) {
    // Compares addresses and does not read through c, so a pointer to a component that has left
    // the list is answered with false without being followed here.
    auto installed = [&](const model::Component* c) {
        for (const auto& i : configuration.Installed()) {
            if (i.get() == c) return true;
        }
        return false;
    };
    for (const auto& component : configuration.Installed()) {
        for (const model::DependencyLink& link : component->links) {
            // A link may be unresolved, and it then has no dependents entry to match. Without this
            // skip the null pointer would be reported as not installed and then followed two lines
            // below.
            if (link.satisfiedBy == nullptr) continue;
            EXPECT_TRUE(installed(link.satisfiedBy)) << component->identity.name;
            const auto& dependents = link.satisfiedBy->dependents;
            EXPECT_NE(std::find(dependents.begin(), dependents.end(), component.get()),
                      dependents.end())
                << component->identity.name;
        }
        for (const model::Component* dependent : component->dependents) {
            EXPECT_TRUE(installed(dependent)) << component->identity.name;
            // One matching link is enough. A dependent can link to several components, as pi2.A
            // does with its three, so links that lead elsewhere must not count against it.
            bool linked = false;
            for (const model::DependencyLink& link : dependent->links) {
                linked = linked || link.satisfiedBy == component.get();
            }
            EXPECT_TRUE(linked) << dependent->identity.name << " -> " << component->identity.name;
        }
    }
}

// Tells three outcomes apart: "<no link>" for a component that is not installed or an index past
// its links, "<unresolved>" for a link with a null target, and otherwise the target's "name
// version". The range check has to come before the indexing, since a component without
// dependencies has no link 0.
std::string LinkTarget(const target::Configuration& configuration, const std::string& name,
                       std::size_t link = 0) {
    const model::Component* component = configuration.FindInstalled(name);
    if (component == nullptr || link >= component->links.size()) return "<no link>";
    const model::Component* target = component->links[link].satisfiedBy;
    return target == nullptr ? "<unresolved>"
                             : target->identity.name + " " + target->identity.version.text();
}

TEST(PlanInstallTest, DependenciesAreSentFirstAndInstalledInPlanningOrder) {
    Pkg b("pi1.B", "1.0", kHidden);
    b.title = "Bee";
    // The backslash in the source path comes out as a slash, and with no folder set on B the file
    // is sent from "/cat/bin/b.out".
    b.codebases = {File("bin\\b.out", "/rt/bin/b.out")};
    Pkg a("pi1.A", "1.0", kVisible, {{"pi1.B", "1.0"}});
    a.title = "Ay";
    // One relative and one absolute source: with the folder "/host/pkgs" below, "a.out" is sent
    // from "/host/pkgs/a.out", while "/abs/a.cfg" is taken as it stands.
    a.codebases = {File("a.out", "/rt/bin/a.out"), File("/abs/a.cfg", "/rt/a.cfg")};
    a.folder = "/host/pkgs";
    const model::Package* pb = AddToCatalogue(b);
    const model::Package* pa = AddToCatalogue(a);

    // A alone: B is brought along and comes first everywhere.
    auto configuration = NewConfiguration();
    model::ConflictSet conflicts;
    ASSERT_EQ(InstallPackages(catalogue::TheCatalogue(), *configuration, {pa}, conflicts),
              ResultCode::Success);
    EXPECT_EQ(InstalledNames(*configuration), (std::vector<std::string>{"pi1.B 1.0", "pi1.A 1.0"}));
    EXPECT_EQ(Actions(*configuration),
              (std::vector<std::string>{"#Installing\tBee", "send\t/cat/bin/b.out\t/rt/bin/b.out",
                                        "#Installing\tAy", "send\t/host/pkgs/a.out\t/rt/bin/a.out",
                                        "send\t/abs/a.cfg\t/rt/a.cfg"}));
    EXPECT_EQ(LinkTarget(*configuration, "pi1.A"), "pi1.B 1.0");
    ExpectLinksConsistent(*configuration);
    EXPECT_EQ(Files(*configuration),
              (std::vector<std::string>{"/rt/bin/b.out 1.0 x1", "/rt/bin/a.out 1.0 x1",
                                        "/rt/a.cfg 1.0 x1"}));
    // Both of A's files are in its own list. B's file belongs to B's component, although the same
    // call installed it.
    EXPECT_EQ(configuration->FindInstalled("pi1.A")->fileRecords.size(), 2u);

    // B requested before A: A is taken first from the end of the list, enters
    // `installed` first, and installs B on the way (B's lines still come first).
    auto second = NewConfiguration();
    ASSERT_EQ(InstallPackages(catalogue::TheCatalogue(), *second, {pb, pa}, conflicts),
              ResultCode::Success);
    EXPECT_EQ(InstalledNames(*second), (std::vector<std::string>{"pi1.A 1.0", "pi1.B 1.0"}));
    // The installed order has flipped but the five queued lines must not: B's file still has to
    // reach the target before those of A, which needs it.
    EXPECT_EQ(Actions(*second), Actions(*configuration));
    ExpectLinksConsistent(*second);
}

// V needs A 1.0, which needs one component of each visibility. Replacing A with a version that
// needs none of them shows which of the three the cascade takes and what happens to V's link.
TEST(PlanInstallTest, ReplacingAComponentRelinksDependentsAndFreesItsFiles) {
    Pkg h("pi2.H", "1.0", kHidden);
    h.codebases = {File("h", "/rt/h")};
    Pkg keepV("pi2.KV", "1.0", kVisible);
    Pkg keepS("pi2.KS", "1.0", kSystem);
    Pkg a1("pi2.A", "1.0", kVisible, {{"pi2.H", "1.0"}, {"pi2.KV", "1.0"}, {"pi2.KS", "1.0"}});
    a1.codebases = {File("shared", "/rt/shared"), File("old", "/rt/old")};
    Pkg v("pi2.V", "1.0", kVisible, {{"pi2.A", "1.0"}});
    auto configuration = Installed({h, keepV, keepS, a1, v});

    Pkg a2("pi2.A", "2.0", kVisible);
    a2.title = "A two";
    // "/rt/shared" is in both versions, "/rt/old" just in 1.0 and "/rt/new" just in 2.0. So one
    // replacement covers a file that changes owner, one that is freed and one that is added.
    a2.codebases = {File("shared", "/rt/shared"), File("new", "/rt/new")};
    const model::Package* pa2 = AddToCatalogue(a2);
    model::ConflictSet conflicts;
    ASSERT_EQ(InstallPackages(catalogue::TheCatalogue(), *configuration, {pa2}, conflicts),
              ResultCode::Success);

    // The old A and the Hidden H that only it needed are gone; the Visible and
    // System components it needed stay.
    EXPECT_EQ(InstalledNames(*configuration),
              (std::vector<std::string>{"pi2.KV 1.0", "pi2.KS 1.0", "pi2.V 1.0", "pi2.A 2.0"}));
    // V was not part of the request and keeps its place in the list; its link has moved from the
    // old component to the new one, which was added at the end.
    EXPECT_EQ(LinkTarget(*configuration, "pi2.V"), "pi2.A 2.0");
    ExpectLinksConsistent(*configuration);
    // The old A was listed here as a dependent and the new A needs nothing, so a leftover entry
    // would point at a component that is gone.
    EXPECT_TRUE(configuration->FindInstalled("pi2.KV")->dependents.empty());
    // The owner count of the shared file is 1 and not 2, because the old A's share is given up
    // when the new A takes its own. The version shown is that of the file, 1.0, and not the 2.0 of
    // the package.
    EXPECT_EQ(Files(*configuration),
              (std::vector<std::string>{"/rt/shared 1.0 x1", "/rt/new 1.0 x1"}));
    // Deletes go to the front, the one queued last first.
    EXPECT_EQ(
        Actions(*configuration),
        (std::vector<std::string>{"del\t/rt/h", "del\t/rt/old", "#Installing\tA two",
                                  "send\t/cat/shared\t/rt/shared", "send\t/cat/new\t/rt/new"}));
}

TEST(PlanInstallTest, FileTableOwnersVersionsAndSystemFiles) {
    Pkg a("pi3.A", "1.0", kVisible);
    // A brings /rt/lib in version 2.0 and B in 1.5, so installing A first makes the second install
    // meet a higher version already in the table. /rt/boot has the same version in both and
    // differs in being a System entry.
    a.codebases = {File("lib", "/rt/lib", "2.0"),
                   File("boot", "/rt/boot", "1.0", CodebaseKind::System)};
    Pkg b("pi3.B", "1.0", kVisible);
    b.codebases = {File("lib", "/rt/lib", "1.5"),
                   File("boot", "/rt/boot", "1.0", CodebaseKind::System)};
    const model::Package* pa = AddToCatalogue(a);
    const model::Package* pb = AddToCatalogue(b);
    auto configuration = NewConfiguration();
    model::ConflictSet conflicts;
    ASSERT_EQ(InstallPackages(catalogue::TheCatalogue(), *configuration, {pa}, conflicts),
              ResultCode::Success);
    // A second call and not a longer list, so that B is planned against the file table that A's
    // install left. /rt/lib then goes from x1 to x2 and keeps version 2.0.
    ASSERT_EQ(InstallPackages(catalogue::TheCatalogue(), *configuration, {pb}, conflicts),
              ResultCode::Success);
    // The lower version of /rt/lib is counted but not sent; System files are
    // sent, counted, and not in the component's own file list.
    EXPECT_EQ(Files(*configuration),
              (std::vector<std::string>{"/rt/lib 2.0 x2", "/rt/boot 1.0 x2"}));
    // Three sends for four file entries: B's lower /rt/lib is skipped, whereas /rt/boot is sent
    // again although the table already holds that very version.
    EXPECT_EQ(Actions(*configuration),
              (std::vector<std::string>{"send\t/cat/lib\t/rt/lib", "send\t/cat/boot\t/rt/boot",
                                        "send\t/cat/boot\t/rt/boot"}));
    EXPECT_EQ(configuration->FindInstalled("pi3.B")->fileRecords.size(), 1u);

    // Empties the queue so that the comparison after the removal sees none of the send lines from
    // the two installs.
    configuration->ClearPendingActions();
    ASSERT_EQ(UninstallComponents(
                  catalogue::TheCatalogue(), *configuration,
                  {configuration->FindInstalled("pi3.A"), configuration->FindInstalled("pi3.B")},
                  conflicts),
              ResultCode::Success);
    // /rt/lib is freed; /rt/boot keeps the owners that System entries brought.
    EXPECT_EQ(Actions(*configuration), (std::vector<std::string>{"del\t/rt/lib"}));
    // Removal gives up the files in a component's own list. System files are not in that list, so
    // the count of 2 stays even though both components are gone.
    EXPECT_EQ(Files(*configuration), (std::vector<std::string>{"/rt/boot 1.0 x2"}));
    EXPECT_TRUE(configuration->Installed().empty());
}

TEST(PlanInstallTest, SystemPackageNamedLikeTheOsRecordsTheNewOsVersion) {
    Pkg os("pi4.RTOS", "12.0", kSystem);
    os.title = "RT OS";
    os.codebases = {File("image", "/rt/image")};
    const model::Package* pos = AddToCatalogue(os);
    // The target's system is called "PI4.rtos" and the package "pi4.RTOS": the match ignores
    // letter case, and afterwards the package's spelling is the one recorded.
    auto configuration = NewConfiguration("", "PI4.rtos", "11.0");
    model::ConflictSet conflicts;
    ASSERT_EQ(InstallPackages(catalogue::TheCatalogue(), *configuration, {pos}, conflicts),
              ResultCode::Success);
    // The call succeeds and sends the image, yet leaves no component behind. What remains of this
    // System package is the name, version and title in the Os record.
    EXPECT_TRUE(configuration->Installed().empty());
    EXPECT_EQ(configuration->Os().name, "pi4.RTOS");
    EXPECT_EQ(configuration->Os().version.text(), "12.0");
    EXPECT_EQ(configuration->Os().title, "RT OS");
    EXPECT_EQ(Actions(*configuration),
              (std::vector<std::string>{"#Installing\tRT OS", "send\t/cat/image\t/rt/image"}));
}

// A System package replacing an installed System component with a dependent,
// and one depending on an installed component: the System component does not
// outlive the call, so nothing may keep pointing at it (checked here and by
// the address sanitizer).
TEST(PlanInstallTest, SystemComponentsLeaveNoPointersBehind) {
    auto configuration = Installed({
        Pkg("pi5.S", "1.0", kSystem),
        Pkg("pi5.D", "1.0", kVisible, {{"pi5.S", "1.0"}}),
        Pkg("pi5.T", "1.0", kVisible),
    });
    // S 2.0 has a link in both directions: D depends on the S it replaces, and it needs T itself.
    // During planning it can therefore end up in D's link and in T's dependents, and both must be
    // cleared when it goes.
    const model::Package* s2 = AddToCatalogue(Pkg("pi5.S", "2.0", kSystem, {{"pi5.T", "1.0"}}));
    model::ConflictSet conflicts;
    ASSERT_EQ(InstallPackages(catalogue::TheCatalogue(), *configuration, {s2}, conflicts),
              ResultCode::Success);
    EXPECT_EQ(InstalledNames(*configuration), (std::vector<std::string>{"pi5.D 1.0", "pi5.T 1.0"}));
    // D stays installed although nothing satisfies its dependency any more; the link is null and
    // does not point at either version of S.
    EXPECT_EQ(LinkTarget(*configuration, "pi5.D"), "<unresolved>");
    EXPECT_TRUE(configuration->FindInstalled("pi5.T")->dependents.empty());
    ExpectLinksConsistent(*configuration);
    // Removing the rest afterwards is safe.
    ASSERT_EQ(UninstallComponents(
                  catalogue::TheCatalogue(), *configuration,
                  {configuration->FindInstalled("pi5.D"), configuration->FindInstalled("pi5.T")},
                  conflicts),
              ResultCode::Success);
}

TEST(PlanInstallTest, LetterCaseDifferencesLeaveLinksUnresolved) {
    // D's dependency is written "pi6.b", the component is named "pi6.B".
    auto configuration = Installed(
        {Pkg("pi6.B", "1.0", kVisible), Pkg("pi6.D", "1.0", kVisible, {{"pi6.b", "1.0"}})});
    // Makes sure that the link exists at the start, so that its absence further down can be put
    // down to the replacement and not to the setup.
    ASSERT_EQ(LinkTarget(*configuration, "pi6.D"), "pi6.B 1.0");
    const model::Package* b2 = AddToCatalogue(Pkg("pi6.B", "2.0", kVisible));
    const model::Package* e = AddToCatalogue(Pkg("pi6.E", "1.0", kVisible, {{"pi6.b", "1.0"}}));
    model::ConflictSet conflicts;
    ASSERT_EQ(InstallPackages(catalogue::TheCatalogue(), *configuration, {b2}, conflicts),
              ResultCode::Success);
    // LinkDependency looks for "pi6.B" with case significant and finds no link.
    EXPECT_EQ(LinkTarget(*configuration, "pi6.D"), "<unresolved>");
    // Planning accepts the installed pi6.B for the dependency "pi6.b", or the result would be
    // MissingRequired. The match with case ignored lets the install through, while the exact one
    // made for the link finds nothing.
    ASSERT_EQ(InstallPackages(catalogue::TheCatalogue(), *configuration, {e}, conflicts),
              ResultCode::Success);
    EXPECT_EQ(LinkTarget(*configuration, "pi6.E"), "<unresolved>");
    // Neither D nor E has a resolved link, so neither may be listed here; the consistency check
    // requires links and dependents to agree.
    EXPECT_TRUE(configuration->FindInstalled("pi6.B")->dependents.empty());
    ExpectLinksConsistent(*configuration);
}

TEST(PlanInstallTest, RefusedRequestsChangeNothing) {
    Pkg arm("pi7.ARM", "1.0", kVisible);
    arm.processors = "ARM";
    Pkg other("pi7.OTHER", "1.0", kVisible);
    other.oses = {{"OtherOS", ""}};
    const model::Package* parm = AddToCatalogue(arm);
    const model::Package* pother = AddToCatalogue(other);
    const model::Package* p1 = AddToCatalogue(Pkg("pi7.P", "1.0", kVisible));
    // Differs from p1 in letter case alone, which is enough for the two to count as the same
    // component within one request.
    const model::Package* p2 = AddToCatalogue(Pkg("PI7.p", "1.0", kVisible));
    const model::Package* missing =
        AddToCatalogue(Pkg("pi7.M", "1.0", kVisible, {{"pi7.absent", "1.0"}}));
    // An empty conflicts list in a row means that the request adds no pair, so just the pair put
    // in before the call is expected afterwards.
    struct Case {
        PackageList install;
        ResultCode result;
        std::vector<std::string> conflicts;
    };
    // With two unsuitable packages the first in the list decides the result: ARM before OTHER
    // gives WrongDevice, the reverse WrongOs. A duplicate outranks both, since the fifth row
    // starts with the ARM package and still reports DuplicateComponent.
    const std::vector<Case> cases = {
        {{parm}, ResultCode::WrongDevice, {}},
        {{pother}, ResultCode::WrongOs, {}},
        {{parm, pother}, ResultCode::WrongDevice, {}},
        {{pother, parm}, ResultCode::WrongOs, {}},
        {{parm, p1, pother, p2}, ResultCode::DuplicateComponent, {}},
        {{missing}, ResultCode::MissingRequired, {"pi7.M 1.0 / pi7.absent 1.0", "pre 1.0 / x 1.0"}},
    };
    for (const Case& c : cases) {
        auto configuration = NewConfiguration("PPC", "rtos", "1");
        // The conflict set below is given the address of this package, so the package is declared
        // first and is destroyed after the set.
        model::Package pre = MakePackage(Pkg("pre", "1.0"));
        model::ConflictSet preset;
        preset.Insert(&pre, model::Identity{"x", model::Version("1.0"), ""});
        EXPECT_EQ(InstallPackages(catalogue::TheCatalogue(), *configuration, c.install, preset),
                  c.result);
        // The conflict set is added to, not cleared.
        std::vector<std::string> expected = c.conflicts;
        if (expected.empty()) expected = {"pre 1.0 / x 1.0"};
        EXPECT_EQ(Pairs(preset), expected);
        EXPECT_TRUE(configuration->Installed().empty());
        EXPECT_TRUE(configuration->PendingActions().empty());
    }
}

TEST(PlanUninstallTest, BlockedRemovalChangesNothing) {
    Pkg a("pu1.A", "1.0", kVisible);
    a.codebases = {File("a", "/rt/a")};
    // V is Visible, is not in the removal list and needs A, so it blocks the request. A Hidden
    // dependency would go along with its last dependent, but a dependent does not go along with
    // what it needs.
    auto configuration = Installed({a, Pkg("pu1.V", "1.0", kVisible, {{"pu1.A", "1.0"}})});
    model::ConflictSet conflicts;
    EXPECT_EQ(UninstallComponents(catalogue::TheCatalogue(), *configuration,
                                  {configuration->FindInstalled("pu1.A")}, conflicts),
              ResultCode::HasDependents);
    // The pair reads dependent first, then what it needs: V is the one that would be left without
    // A.
    EXPECT_EQ(Pairs(conflicts), std::vector<std::string>{"pu1.V 1.0 / pu1.A 1.0"});
    EXPECT_EQ(InstalledNames(*configuration), (std::vector<std::string>{"pu1.A 1.0", "pu1.V 1.0"}));
    // The queue is empty once Installed has set things up, so an empty queue here means that the
    // refused call queued nothing, not even the delete of /rt/a.
    EXPECT_TRUE(configuration->PendingActions().empty());
    EXPECT_EQ(Files(*configuration), std::vector<std::string>{"/rt/a 1.0 x1"});
}

TEST(PlanUninstallTest, HiddenComponentsCascadeAndTheirFilesGo) {
    Pkg h1("pu2.H1", "1.0", kHidden);
    h1.codebases = {File("h1", "/rt/h1")};
    Pkg h2("pu2.H2", "1.0", kHidden, {{"pu2.H1", "1.0"}});
    h2.codebases = {File("h2", "/rt/h2")};
    // Removing V leaves H2 without dependents, and removing H2 does the same to H1, so the cascade
    // has to go two levels deep. W loses its dependent as well but is Visible and stays.
    Pkg v("pu2.V", "1.0", kVisible, {{"pu2.H2", "1.0"}, {"pu2.W", "1.0"}});
    v.codebases = {File("v", "/rt/v")};
    Pkg other("pu2.O", "1.0", kVisible, {{"pu2.H1", "1.0"}});
    auto configuration = Installed({h1, h2, Pkg("pu2.W", "1.0", kVisible), v});
    model::ConflictSet conflicts;
    ASSERT_EQ(UninstallComponents(catalogue::TheCatalogue(), *configuration,
                                  {configuration->FindInstalled("pu2.V")}, conflicts),
              ResultCode::Success);
    EXPECT_EQ(InstalledNames(*configuration), std::vector<std::string>{"pu2.W 1.0"});
    // Deletes are put at the front of the queue, so the list reads backwards: V's file was queued
    // first, then H2's, then H1's.
    EXPECT_EQ(Actions(*configuration),
              (std::vector<std::string>{"del\t/rt/h1", "del\t/rt/h2", "del\t/rt/v"}));
    EXPECT_TRUE(configuration->Files().empty());
    EXPECT_TRUE(configuration->FindInstalled("pu2.W")->dependents.empty());

    // A Hidden component that something else still needs stays.
    auto kept = Installed({h1, h2, Pkg("pu2.W", "1.0", kVisible), v, other});
    ASSERT_EQ(UninstallComponents(catalogue::TheCatalogue(), *kept, {kept->FindInstalled("pu2.V")},
                                  conflicts),
              ResultCode::Success);
    EXPECT_EQ(InstalledNames(*kept),
              (std::vector<std::string>{"pu2.H1 1.0", "pu2.W 1.0", "pu2.O 1.0"}));
    ExpectLinksConsistent(*kept);
}

TEST(PlanningIniTest, InstallMergesAndUninstallRebuildsTheDocuments) {
    Pkg a("pn1.A", "1.0", kVisible);
    // The drive letter and the backslash do not make this a separate document: its data ends up in
    // "/vtx-rt.ini" together with B's.
    a.ini = {{"c:\\vtx-rt.ini", "[net]\nhosts=a;\n"}};
    Pkg b("pn1.B", "1.0", kVisible);
    b.ini = {{"/vtx-rt.ini", "[net]\nhosts=b;\n[b]\nk=1\n"}, {"/b.ini", "[x]\ny=2\n"}};
    const model::Package* pa = AddToCatalogue(a);
    const model::Package* pb = AddToCatalogue(b);

    auto configuration = NewConfiguration();
    model::IniData existing;
    formats::ParseIni(existing, "[net]\nhosts=base;\n[own]\nz=0\n");
    // Recorded before the installs, so that the packages' data is merged into a document the
    // target already has and its [own] section can be seen to survive.
    configuration->RecordIni("/vtx-rt.ini", existing);
    model::IniData untouched;
    formats::ParseIni(untouched, "[u]\nu=1\n");
    configuration->RecordIni("/other.ini", untouched);

    model::ConflictSet conflicts;
    ASSERT_EQ(InstallPackages(catalogue::TheCatalogue(), *configuration, {pa}, conflicts),
              ResultCode::Success);
    ASSERT_EQ(InstallPackages(catalogue::TheCatalogue(), *configuration, {pb}, conflicts),
              ResultCode::Success);
    // The value grows by one entry with each install: "base;", then "base;a;", then "base;a;b;". A
    // section the document lacks, such as [b], is added at the end.
    EXPECT_EQ(IniText(*configuration, "/vtx-rt.ini"),
              "[NET]\nhosts=base;a;b;\n\n[OWN]\nz=0\n\n[B]\nk=1\n\n");
    EXPECT_EQ(IniText(*configuration, "/b.ini"), "[X]\ny=2\n\n");
    EXPECT_TRUE(formats::FindIniEntry(configuration->IniFiles(), "/vtx-rt.ini")->changed);
    // No package has data for this document, so the installs must leave its changed mark unset.
    EXPECT_FALSE(formats::FindIniEntry(configuration->IniFiles(), "/other.ini")->changed);

    ASSERT_EQ(UninstallComponents(catalogue::TheCatalogue(), *configuration,
                                  {configuration->FindInstalled("pn1.A")}, conflicts),
              ResultCode::Success);
    // The installed components' data first, then what remains of the documents.
    std::vector<std::string> order;
    for (const model::IniEntry& entry : configuration->IniFiles()) order.push_back(entry.name);
    EXPECT_EQ(order, (std::vector<std::string>{"/vtx-rt.ini", "/b.ini", "/other.ini"}));
    // The rebuild starts with B's data and then adds what is left of the old document. Hence "b;"
    // now stands before "base;", A's "a;" is gone, and [B] comes ahead of [OWN].
    EXPECT_EQ(IniText(*configuration, "/vtx-rt.ini"),
              "[NET]\nhosts=b;base;\n\n[B]\nk=1\n\n[OWN]\nz=0\n\n");
    EXPECT_EQ(IniText(*configuration, "/other.ini"), "[U]\nu=1\n\n");
}

TEST(PlanningSectionsTest, SectionsFollowTheInstalledComponents) {
    auto section = [](const char* name, const char* version, std::vector<const char*> features) {
        model::Section s;
        s.identity = model::Identity{name, model::Version(version), ""};
        for (const char* f : features) {
            s.features.push_back(model::Feature{model::Identity{f, model::Version("1"), ""},
                                                model::FeatureSelect::Yes});
        }
        return s;
    };
    // The catalogue is shared and the sections added here are not taken out again, so the "ps."
    // prefix keeps them apart from those of other tests.
    catalogue::Catalogue& catalogue = catalogue::TheCatalogue();
    // X asks for another section, Y for the component ps.a in a different letter case, and Z for
    // something that does not exist. X is added before Y on purpose: it can qualify only once Y
    // has.
    catalogue.sections.push_back(section("ps.X", "1.0", {"ps.Y"}));
    catalogue.sections.push_back(section("ps.Y", "1.0", {"PS.A"}));
    catalogue.sections.push_back(section("ps.Z", "1.0", {"ps.nothing"}));
    const model::Package* pa = AddToCatalogue(Pkg("ps.a", "1.0", kVisible));

    auto configuration = NewConfiguration();
    model::ConflictSet conflicts;
    ASSERT_EQ(InstallPackages(catalogue::TheCatalogue(), *configuration, {pa}, conflicts),
              ResultCode::Success);
    std::vector<std::string> names;
    for (const model::Section& s : configuration->Sections()) {
        // rfind with position 0 tests for the prefix at the start of the name. The owner check
        // below runs for sections with other prefixes too.
        if (s.identity.name.rfind("ps.", 0) == 0) names.push_back(s.identity.name);
        EXPECT_EQ(s.handleTag.Owner(), configuration.get());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ps.Y", "ps.X"}));

    ASSERT_EQ(UninstallComponents(catalogue::TheCatalogue(), *configuration,
                                  {configuration->FindInstalled("ps.a")}, conflicts),
              ResultCode::Success);
    // With ps.a gone Y no longer qualifies, and then X loses Y, so the removal has to follow the
    // same chain as the install.
    EXPECT_TRUE(configuration->Sections().empty());
}

// The same package twice in one planning call (the stack listing can ask for
// that): the second replaces the first, whose INI data is then not merged.
TEST(PlanInstallTest, APackageListedTwiceReplacesItsOwnFirstComponent) {
    Pkg a("pi8.A", "1.0", kVisible);
    a.ini = {{"/a.ini", "[s]\nk=v;\n"}};
    a.codebases = {File("a", "/rt/a")};
    const model::Package* pa = AddToCatalogue(a);
    auto configuration = NewConfiguration();
    model::ConflictSet conflicts;
    // Calls PlanInstall directly, because InstallPackages refuses a request that names one
    // component twice with DuplicateComponent.
    ASSERT_EQ(
        PlanInstall(catalogue::TheCatalogue(), *configuration, {pa, pa}, *configuration, conflicts),
        ResultCode::Success);
    EXPECT_EQ(InstalledNames(*configuration), std::vector<std::string>{"pi8.A 1.0"});
    EXPECT_EQ(IniText(*configuration, "/a.ini"), "[S]\nk=v;\n\n");
    // One owner although the package was planned twice: the first component gives up its share of
    // /rt/a when the second replaces it.
    EXPECT_EQ(Files(*configuration), std::vector<std::string>{"/rt/a 1.0 x1"});
}

TEST(PlanInstallTest, TenThousandLevelsInstall) {
    // Deep enough that planning or removal with one nested call per level would risk running out
    // of stack.
    constexpr int kLength = 10000;
    auto name = [](int i) { return "pi9.c" + std::to_string(i); };
    std::vector<const model::Package*> chain = AddChainToCatalogue("pi9.c", kLength);
    auto configuration = NewConfiguration();
    model::ConflictSet conflicts;
    // Just the head of the chain is requested; the other 9999 packages have to come in through
    // dependencies.
    ASSERT_EQ(InstallPackages(catalogue::TheCatalogue(), *configuration, {chain[0]}, conflicts),
              ResultCode::Success);
    ASSERT_EQ(configuration->Installed().size(), static_cast<std::size_t>(kLength));
    EXPECT_EQ(LinkTarget(*configuration, name(0)), name(1) + " 1.0");
    // The last link of the chain, from c9998 to c9999. Together with the check of c0 it covers
    // both ends without walking through all the levels.
    EXPECT_EQ(LinkTarget(*configuration, name(kLength - 2)), name(kLength - 1) + " 1.0");
    // Removing the top takes the whole Hidden chain with it.
    ASSERT_EQ(UninstallComponents(catalogue::TheCatalogue(), *configuration,
                                  {configuration->FindInstalled(name(0))}, conflicts),
              ResultCode::Success);
    EXPECT_TRUE(configuration->Installed().empty());
}

}  // namespace
}  // namespace rtplan::resolve
