// SPDX-License-Identifier: Apache-2.0
// Tests of the C wrapper: the argument checks and their order for every export, handle
// rejection (unknown, dead, wrong kind, other configuration), ErrorLookup, and the
// conversion of internal failures into a result code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "../support/failing_allocations.h"
#include "interface/buffer_conventions.h"
#include "model/component.h"
#include "model/package.h"
#include "model/section.h"
#include "model/software_stack.h"
#include "rtplan.h"
#include "target/configuration.h"

namespace rtplan::interface {
namespace {

constexpr int32_t kInvalid = RTPLAN_INVALID_ARGUMENTS;
constexpr int kTextSize = 64;

class CApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_ = NewConfiguration("", "", "");
        other_ = NewConfiguration("", "", "");
        ASSERT_NE(config_, nullptr);
        ASSERT_NE(other_, nullptr);
        package_ =
            std::make_unique<model::Package>("PKG", "1.0", model::Visibility::Visible, "", 0);
        component_ = Add(config_, "MINE");
        foreign_ = Add(other_, "THEIRS");
        stack_ = std::make_unique<model::SoftwareStack>("{STACK}");
        foreignStack_ = std::make_unique<model::SoftwareStack>("{OTHER}");
        foreignStack_->handleTag.SetOwner(Config(other_));
        section_ = std::make_unique<model::Section>();
        ResetBuffers();
    }

    void TearDown() override {
        if (config_ != nullptr) {
            EXPECT_EQ(DestroyConfiguration(config_), 0);
        }
        if (other_ != nullptr) {
            EXPECT_EQ(DestroyConfiguration(other_), 0);
        }
    }

    static Configuration* Config(RtConfiguration* handle) {
        return reinterpret_cast<Configuration*>(handle);
    }

    // A component named name installed in the configuration.
    RtComponent* Add(RtConfiguration* config, const std::string& name) {
        model::Package source(name, "1.0", model::Visibility::Visible, "", 0);
        return ToHandle(Config(config)->AddComponent(std::make_unique<model::Component>(source)));
    }

    void ResetBuffers() {
        std::memset(text_, '#', sizeof text_);
        std::memset(script_, '#', sizeof script_);
        for (auto& slot : out_) slot = nullptr;
        for (auto& slot : stacksOut_) slot = nullptr;
        for (auto& slot : sectionsOut_) slot = nullptr;
        current_ = nullptr;
        configOut_ = nullptr;
    }

    bool BuffersUntouched() const {
        for (char c : text_) {
            if (c != '#') return false;
        }
        for (char c : script_) {
            if (c != '#') return false;
        }
        for (auto* slot : out_) {
            if (slot != nullptr) return false;
        }
        for (auto* slot : stacksOut_) {
            if (slot != nullptr) return false;
        }
        for (auto* slot : sectionsOut_) {
            if (slot != nullptr) return false;
        }
        return current_ == nullptr && configOut_ == nullptr;
    }

    RtComponent* Pkg() const { return ToHandle(package_.get()); }
    RtStack* Stack() const { return ToHandle(stack_.get()); }
    RtStack* ForeignStack() const { return ToHandle(foreignStack_.get()); }
    RtSection* Sec() const { return ToHandle(section_.get()); }

    RtConfiguration* config_ = nullptr;
    RtConfiguration* other_ = nullptr;
    std::unique_ptr<model::Package> package_;
    RtComponent* component_ = nullptr;
    RtComponent* foreign_ = nullptr;
    std::unique_ptr<model::SoftwareStack> stack_;
    std::unique_ptr<model::SoftwareStack> foreignStack_;
    std::unique_ptr<model::Section> section_;

    char text_[kTextSize + 1];
    char script_[kTextSize + 1];
    RtComponent* out_[4];
    RtStack* stacksOut_[4];
    RtSection* sectionsOut_[4];
    RtStack* current_ = nullptr;
    RtConfiguration* configOut_ = nullptr;
    long notAHandle_[8] = {};
};

struct Case {
    const char* label;
    std::function<int32_t()> call;
    int32_t expected;
};

// Runs every row; a row expecting -1 must also leave every output untouched.
void RunTable(const std::vector<Case>& rows, const std::function<void()>& reset,
              const std::function<bool()>& untouched) {
    for (const Case& row : rows) {
        reset();
        EXPECT_EQ(row.call(), row.expected) << row.label;
        if (row.expected == kInvalid) {
            EXPECT_TRUE(untouched()) << row.label << " wrote an output";
        }
    }
}

TEST_F(CApiTest, RejectsMissingArgumentsOfEveryExport) {
    char* b = text_;
    char* s = script_;
    RtComponent** out = out_;
    RtComponent* pkgs[1] = {Pkg()};
    RtComponent* comps[1] = {component_};
    const std::vector<Case> rows = {
        {"AddPackages null adds nothing", [] { return AddPackages(nullptr); }, 0},
        {"FindPackages null adds nothing", [] { return FindPackages(nullptr); }, 0},
        {"ApplySoftwareStack configuration null",
         [&] { return ApplySoftwareStack(nullptr, Stack(), b, kTextSize, s, kTextSize); },
         kInvalid},
        {"ApplySoftwareStack stack null",
         [&] { return ApplySoftwareStack(config_, nullptr, b, kTextSize, s, kTextSize); },
         kInvalid},
        {"ApplySoftwareStackWithAddons configuration null",
         [&] {
             return ApplySoftwareStackWithAddons(nullptr, Stack(), nullptr, 0, b, kTextSize, s,
                                                 kTextSize);
         },
         kInvalid},
        {"ApplySoftwareStackWithAddons stack null",
         [&] {
             return ApplySoftwareStackWithAddons(config_, nullptr, nullptr, 0, b, kTextSize, s,
                                                 kTextSize);
         },
         kInvalid},
        {"DestroyConfiguration null", [] { return DestroyConfiguration(nullptr); }, kInvalid},
        {"FindLinkedComponents component null",
         [&] { return FindLinkedComponents(nullptr, config_, 0, pkgs, 1, out, 4); }, kInvalid},
        {"FindLinkedComponents configuration null",
         [&] { return FindLinkedComponents(Pkg(), nullptr, 0, pkgs, 1, out, 4); }, kInvalid},
        {"FindLinkedComponents packages null",
         [&] { return FindLinkedComponents(Pkg(), config_, 0, nullptr, 1, out, 4); }, kInvalid},
        {"FindLinkedComponents packageCount 0",
         [&] { return FindLinkedComponents(Pkg(), config_, 0, pkgs, 0, out, 4); }, kInvalid},
        {"FindLinkedComponents components null",
         [&] { return FindLinkedComponents(Pkg(), config_, 0, pkgs, 1, nullptr, 4); }, kInvalid},
        {"FindLinkedComponents componentCount 0",
         [&] { return FindLinkedComponents(Pkg(), config_, 0, pkgs, 1, out, 0); }, kInvalid},
        {"FindLinkedComponents componentCount negative",
         [&] { return FindLinkedComponents(Pkg(), config_, 0, pkgs, 1, out, -2); }, kInvalid},
        {"GetAddonInformation configuration null",
         [&] { return GetAddonInformation(nullptr, Stack(), out, 4, b, kTextSize, s, kTextSize); },
         kInvalid},
        {"GetAddonInformation stack null",
         [&] { return GetAddonInformation(config_, nullptr, out, 4, b, kTextSize, s, kTextSize); },
         kInvalid},
        {"GetComponentInfo component null", [&] { return GetComponentInfo(nullptr, b, kTextSize); },
         kInvalid},
        {"GetComponentInfo buffer null",
         [&] { return GetComponentInfo(Pkg(), nullptr, kTextSize); }, kInvalid},
        {"GetComponentInfo size 0", [&] { return GetComponentInfo(Pkg(), b, 0); }, kInvalid},
        {"GetComponentInfo size negative", [&] { return GetComponentInfo(Pkg(), b, -1); },
         kInvalid},
        {"GetFeatures component null", [&] { return GetFeatures(nullptr, b, kTextSize); },
         kInvalid},
        {"GetFeatures buffer null", [&] { return GetFeatures(Pkg(), nullptr, kTextSize); },
         kInvalid},
        {"GetFeatures size 0", [&] { return GetFeatures(Pkg(), b, 0); }, kInvalid},
        {"GetLinkedComponents component null",
         [&] { return GetLinkedComponents(nullptr, 0, nullptr, out, 4); }, kInvalid},
        {"GetLinkedComponents results null",
         [&] { return GetLinkedComponents(Pkg(), 0, nullptr, nullptr, 4); }, kInvalid},
        {"GetLinkedComponents count 0",
         [&] { return GetLinkedComponents(Pkg(), 0, nullptr, out, 0); }, kInvalid},
        {"GetLinkedComponents count negative",
         [&] { return GetLinkedComponents(Pkg(), 1, "", out, -1); }, kInvalid},
        {"GetSectionInfo section null", [&] { return GetSectionInfo(nullptr, b, kTextSize); },
         kInvalid},
        {"GetSectionInfo buffer null", [&] { return GetSectionInfo(Sec(), nullptr, kTextSize); },
         kInvalid},
        {"GetSectionInfo size 0", [&] { return GetSectionInfo(Sec(), b, 0); }, kInvalid},
        {"GetSections results null", [&] { return GetSections(nullptr, nullptr, 4); }, kInvalid},
        {"GetSections count 0", [&] { return GetSections(config_, sectionsOut_, 0); }, kInvalid},
        {"GetSoftwareStackInfo stack null",
         [&] { return GetSoftwareStackInfo(nullptr, b, kTextSize); }, kInvalid},
        {"GetSoftwareStackInfo buffer null",
         [&] { return GetSoftwareStackInfo(Stack(), nullptr, kTextSize); }, kInvalid},
        {"GetSoftwareStackInfo size 0", [&] { return GetSoftwareStackInfo(Stack(), b, 0); },
         kInvalid},
        {"ListComponents configuration null", [&] { return ListComponents(nullptr, out, 4); },
         kInvalid},
        {"ListComponents results null", [&] { return ListComponents(config_, nullptr, 4); },
         kInvalid},
        {"ListComponents count 0", [&] { return ListComponents(config_, out, 0); }, kInvalid},
        {"ListComponents count negative", [&] { return ListComponents(config_, out, -4); },
         kInvalid},
        {"ListDependencies package null", [&] { return ListDependencies(nullptr, b, kTextSize); },
         kInvalid},
        {"ListDependencies buffer null",
         [&] { return ListDependencies(Pkg(), nullptr, kTextSize); }, kInvalid},
        {"ListDependencies size 0", [&] { return ListDependencies(Pkg(), b, 0); }, kInvalid},
        {"ListPackages results null", [&] { return ListPackages("", "", nullptr, 4); }, kInvalid},
        {"ListPackages count 0", [&] { return ListPackages("", "", out, 0); }, kInvalid},
        {"ListPackages processor null", [&] { return ListPackages(nullptr, "", out, 4); },
         kInvalid},
        {"ListPackages os null", [&] { return ListPackages("", nullptr, out, 4); }, kInvalid},
        {"ListPackagesWGroup results null",
         [&] { return ListPackagesWGroup("", "", "", nullptr, 4); }, kInvalid},
        {"ListPackagesWGroup count 0", [&] { return ListPackagesWGroup("", "", "", out, 0); },
         kInvalid},
        {"ListPackagesWGroup device class null",
         [&] { return ListPackagesWGroup("", nullptr, "", out, 4); }, kInvalid},
        {"ListSoftwareStacks configuration null",
         [&] { return ListSoftwareStacks(nullptr, &current_, stacksOut_, 4, 1); }, kInvalid},
        {"ListSoftwareStacks current null",
         [&] { return ListSoftwareStacks(config_, nullptr, stacksOut_, 4, 1); }, kInvalid},
        {"ListSoftwareStacks results null",
         [&] { return ListSoftwareStacks(config_, &current_, nullptr, 4, 1); }, kInvalid},
        {"ListSoftwareStacks count 0",
         [&] { return ListSoftwareStacks(config_, &current_, stacksOut_, 0, 1); }, kInvalid},
        {"LoadConfiguration out null",
         [&] { return LoadConfiguration("c.cdf", "", "", "", 0, nullptr); }, kInvalid},
        {"LoadConfiguration path null",
         [&] { return LoadConfiguration(nullptr, "", "", "", 0, &configOut_); }, kInvalid},
        {"LoadConfiguration path empty",
         [&] { return LoadConfiguration("", "", "", "", 1, &configOut_); }, kInvalid},
        {"LoadConfiguration processor null",
         [&] { return LoadConfiguration("c.cdf", nullptr, "", "", 0, &configOut_); }, kInvalid},
        {"LoadConfiguration os version null",
         [&] { return LoadConfiguration("c.cdf", "", "", nullptr, 0, &configOut_); }, kInvalid},
        {"LoadINIData configuration null", [&] { return LoadINIData(nullptr, "/a.ini", "[A]\n"); },
         kInvalid},
        {"LoadINIData name null", [&] { return LoadINIData(config_, nullptr, "[A]\n"); }, kInvalid},
        {"LoadINIData name empty", [&] { return LoadINIData(config_, "", "[A]\n"); }, kInvalid},
        {"LoadINIData text null", [&] { return LoadINIData(config_, "/a.ini", nullptr); },
         kInvalid},
        {"LoadINIData text empty", [&] { return LoadINIData(config_, "/a.ini", ""); }, kInvalid},
        {"LoadINIData name with TAB", [&] { return LoadINIData(config_, "/a\t.ini", "[A]\n"); },
         kInvalid},
        {"LoadINIData name with CR", [&] { return LoadINIData(config_, "/a\r.ini", "[A]\n"); },
         kInvalid},
        {"LoadINIData name with LF", [&] { return LoadINIData(config_, "/a\n.ini", "[A]\n"); },
         kInvalid},
        {"SetDeviceGroup configuration null", [&] { return SetDeviceGroup(nullptr, "G"); },
         kInvalid},
        {"SetDeviceGroup group null", [&] { return SetDeviceGroup(config_, nullptr); }, kInvalid},
        {"UninstallAll configuration null", [&] { return UninstallAll(nullptr, s, kTextSize); },
         kInvalid},
        {"UninstallAll script null", [&] { return UninstallAll(config_, nullptr, kTextSize); },
         kInvalid},
        {"UninstallAll script size negative", [&] { return UninstallAll(config_, s, -1); },
         kInvalid},
        {"VerifySoftwareStack configuration null",
         [&] { return VerifySoftwareStack(nullptr, Stack(), out, 4, out, 4, b, kTextSize); },
         kInvalid},
        {"VerifySoftwareStack stack null",
         [&] { return VerifySoftwareStack(config_, nullptr, out, 4, out, 4, b, kTextSize); },
         kInvalid},
        {"VerifySoftwareStackWithAddons configuration null",
         [&] {
             return VerifySoftwareStackWithAddons(nullptr, Stack(), out, 4, out, 4, pkgs, 1, b,
                                                  kTextSize);
         },
         kInvalid},
        {"VerifySoftwareStackWithAddons stack null",
         [&] {
             return VerifySoftwareStackWithAddons(config_, nullptr, out, 4, out, 4, pkgs, 1, b,
                                                  kTextSize);
         },
         kInvalid},
        {"Install script null",
         [&] { return Install(config_, pkgs, 1, nullptr, kTextSize, b, kTextSize); }, kInvalid},
        {"Uninstall script size negative",
         [&] { return Uninstall(config_, comps, 1, s, -5, out, 4); }, kInvalid},
    };
    RunTable(
        rows, [this] { ResetBuffers(); }, [this] { return BuffersUntouched(); });
}

// Exports whose count of 0 succeeds before anything else is looked at, then the pointer
// checks; Change and ValidateChange test both arrays first.
TEST_F(CApiTest, CountRulesComeBeforeOrAfterPointerChecksAsEachExportSays) {
    char* b = text_;
    char* s = script_;
    RtComponent** out = out_;
    RtComponent* pkgs[1] = {Pkg()};
    RtComponent* comps[1] = {component_};
    RtConfiguration* bogus = reinterpret_cast<RtConfiguration*>(notAHandle_);
    const std::vector<Case> rows = {
        {"ValidateInstall count 0, all null",
         [] { return ValidateInstall(nullptr, nullptr, 0, nullptr, 0); }, 0},
        {"ValidateInstall count 0, unknown configuration",
         [&] { return ValidateInstall(bogus, nullptr, 0, b, kTextSize); }, 0},
        {"ValidateInstall configuration null",
         [&] { return ValidateInstall(nullptr, pkgs, 1, b, kTextSize); }, kInvalid},
        {"ValidateInstall packages null",
         [&] { return ValidateInstall(config_, nullptr, 1, b, kTextSize); }, kInvalid},
        {"ValidateUnInstall count 0",
         [] { return ValidateUnInstall(nullptr, nullptr, 0, nullptr, 0); }, 0},
        {"ValidateUnInstall configuration null",
         [&] { return ValidateUnInstall(nullptr, comps, 1, out, 4); }, kInvalid},
        {"ValidateUnInstall components null",
         [&] { return ValidateUnInstall(config_, nullptr, 1, out, 4); }, kInvalid},
        {"Install count 0", [] { return Install(nullptr, nullptr, 0, nullptr, 0, nullptr, 0); }, 0},
        {"Install configuration null",
         [&] { return Install(nullptr, pkgs, 1, s, kTextSize, b, kTextSize); }, kInvalid},
        {"Install packages null",
         [&] { return Install(config_, nullptr, 1, s, kTextSize, b, kTextSize); }, kInvalid},
        {"Uninstall count 0", [] { return Uninstall(nullptr, nullptr, 0, nullptr, 0, nullptr, 0); },
         0},
        {"Uninstall configuration null",
         [&] { return Uninstall(nullptr, comps, 1, s, kTextSize, out, 4); }, kInvalid},
        {"Uninstall components null",
         [&] { return Uninstall(config_, nullptr, 1, s, kTextSize, out, 4); }, kInvalid},
        // Change and ValidateChange: uninstall array, install array, both counts 0, configuration.
        {"ValidateChange uninstall null with count 1 beats null configuration",
         [&] { return ValidateChange(nullptr, nullptr, 1, nullptr, 0, out, 4, b, kTextSize); },
         kInvalid},
        {"ValidateChange install null with count 1",
         [&] { return ValidateChange(config_, nullptr, 0, nullptr, 1, out, 4, b, kTextSize); },
         kInvalid},
        {"ValidateChange both counts 0",
         [] { return ValidateChange(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); }, 0},
        {"ValidateChange configuration null",
         [&] { return ValidateChange(nullptr, nullptr, 0, pkgs, 1, out, 4, b, kTextSize); },
         kInvalid},
        {"ValidateChange uninstall null with count 0 is no removal, then configuration null",
         [&] { return ValidateChange(nullptr, nullptr, 0, pkgs, 1, nullptr, 0, nullptr, 0); },
         kInvalid},
        {"Change uninstall null with count 1",
         [&] {
             return Change(config_, nullptr, 1, nullptr, 0, out, 4, b, kTextSize, s, kTextSize);
         },
         kInvalid},
        {"Change install null with count 1",
         [&] {
             return Change(config_, nullptr, 0, nullptr, 1, out, 4, b, kTextSize, s, kTextSize);
         },
         kInvalid},
        {"Change both counts 0",
         [] { return Change(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); },
         0},
        {"Change both counts 0, unknown configuration",
         [&] { return Change(bogus, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); },
         0},
        {"Change configuration null",
         [&] { return Change(nullptr, comps, 1, nullptr, 0, out, 4, b, kTextSize, s, kTextSize); },
         kInvalid},
        {"Change script null with a size",
         [&] {
             return Change(config_, comps, 1, nullptr, 0, out, 4, b, kTextSize, nullptr, kTextSize);
         },
         kInvalid},
        // ListINIFiles: nothing to list comes first, then the array.
        {"ListINIFiles count 0, array null", [&] { return ListINIFiles(nullptr, 0, b, kTextSize); },
         0},
        {"ListINIFiles buffer null", [&] { return ListINIFiles(comps, 1, nullptr, kTextSize); }, 0},
        {"ListINIFiles buffer null, array null",
         [&] { return ListINIFiles(nullptr, 1, nullptr, 4); }, 0},
        {"ListINIFiles array null", [&] { return ListINIFiles(nullptr, 1, b, kTextSize); },
         kInvalid},
        // Only a count of 0 means nothing to list: a negative one still needs the array,
        // and then reads no entry.
        {"ListINIFiles negative count, array null",
         [&] { return ListINIFiles(nullptr, -1, b, kTextSize); }, kInvalid},
        {"ListINIFiles negative count", [&] { return ListINIFiles(comps, -1, b, kTextSize); }, 0},
        {"ListINIFiles size negative", [&] { return ListINIFiles(comps, 1, b, -1); }, kInvalid},
    };
    RunTable(
        rows, [this] { ResetBuffers(); }, [this] { return BuffersUntouched(); });
}

// Handles that the library did not issue, that died, of the wrong kind, or held by
// another configuration are rejected without being dereferenced.
TEST_F(CApiTest, RejectsHandlesThatAreNotWhatTheExportNeeds) {
    char* b = text_;
    char* s = script_;
    RtComponent** out = out_;
    auto* bogusConfig = reinterpret_cast<RtConfiguration*>(notAHandle_);
    auto* bogusItem = reinterpret_cast<RtComponent*>(notAHandle_ + 1);
    auto* bogusStack = reinterpret_cast<RtStack*>(notAHandle_ + 2);
    auto* bogusSection = reinterpret_cast<RtSection*>(notAHandle_ + 3);
    auto* configAsItem = reinterpret_cast<RtComponent*>(config_);
    auto* sectionAsItem = reinterpret_cast<RtComponent*>(section_.get());
    auto* stackAsSection = reinterpret_cast<RtSection*>(stack_.get());
    auto* sectionAsStack = reinterpret_cast<RtStack*>(section_.get());
    auto* itemAsConfig = reinterpret_cast<RtConfiguration*>(component_);
    RtComponent* pkgs[2] = {nullptr, Pkg()};
    RtComponent* comps[2] = {component_, nullptr};
    RtComponent* componentInPackages[1] = {component_};
    RtComponent* packageInComponents[1] = {Pkg()};
    RtComponent* foreignInComponents[2] = {component_, foreign_};
    RtComponent* bogusInArray[2] = {Pkg(), bogusItem};
    const std::vector<Case> rows = {
        {"ListComponents unknown configuration",
         [&] { return ListComponents(bogusConfig, out, 4); }, kInvalid},
        {"ListComponents component as configuration",
         [&] { return ListComponents(itemAsConfig, out, 4); }, kInvalid},
        {"SetDeviceGroup unknown configuration", [&] { return SetDeviceGroup(bogusConfig, "G"); },
         kInvalid},
        {"DestroyConfiguration unknown", [&] { return DestroyConfiguration(bogusConfig); },
         kInvalid},
        {"DestroyConfiguration component", [&] { return DestroyConfiguration(itemAsConfig); },
         kInvalid},
        {"GetSections unknown configuration",
         [&] { return GetSections(bogusConfig, sectionsOut_, 4); }, kInvalid},
        {"GetComponentInfo unknown", [&] { return GetComponentInfo(bogusItem, b, kTextSize); },
         kInvalid},
        {"GetComponentInfo configuration",
         [&] { return GetComponentInfo(configAsItem, b, kTextSize); }, kInvalid},
        {"GetComponentInfo section", [&] { return GetComponentInfo(sectionAsItem, b, kTextSize); },
         kInvalid},
        {"GetFeatures unknown", [&] { return GetFeatures(bogusItem, b, kTextSize); }, kInvalid},
        {"ListDependencies installed component",
         [&] { return ListDependencies(component_, b, kTextSize); }, kInvalid},
        {"GetLinkedComponents unknown",
         [&] { return GetLinkedComponents(bogusItem, 0, "", out, 4); }, kInvalid},
        {"GetSectionInfo unknown", [&] { return GetSectionInfo(bogusSection, b, kTextSize); },
         kInvalid},
        {"GetSectionInfo stack", [&] { return GetSectionInfo(stackAsSection, b, kTextSize); },
         kInvalid},
        {"GetSoftwareStackInfo unknown",
         [&] { return GetSoftwareStackInfo(bogusStack, b, kTextSize); }, kInvalid},
        {"GetSoftwareStackInfo section",
         [&] { return GetSoftwareStackInfo(sectionAsStack, b, kTextSize); }, kInvalid},
        {"ListSoftwareStacks unknown configuration",
         [&] { return ListSoftwareStacks(bogusConfig, &current_, stacksOut_, 4, 1); }, kInvalid},
        {"LoadINIData unknown configuration",
         [&] { return LoadINIData(bogusConfig, "/a.ini", "[A]\n"); }, kInvalid},
        {"ValidateInstall component in package array",
         [&] { return ValidateInstall(config_, componentInPackages, 1, b, kTextSize); }, kInvalid},
        {"ValidateInstall unknown entry",
         [&] { return ValidateInstall(config_, bogusInArray, 2, b, kTextSize); }, kInvalid},
        {"ValidateInstall unknown configuration",
         [&] { return ValidateInstall(bogusConfig, pkgs, 2, b, kTextSize); }, kInvalid},
        {"ValidateUnInstall package in component array",
         [&] { return ValidateUnInstall(config_, packageInComponents, 1, out, 4); }, kInvalid},
        {"ValidateUnInstall component of another configuration",
         [&] { return ValidateUnInstall(config_, foreignInComponents, 2, out, 4); }, kInvalid},
        {"ValidateChange component of another configuration",
         [&] {
             return ValidateChange(config_, foreignInComponents, 2, pkgs, 2, out, 4, b, kTextSize);
         },
         kInvalid},
        {"ValidateChange component in install array",
         [&] {
             return ValidateChange(config_, comps, 2, componentInPackages, 1, out, 4, b, kTextSize);
         },
         kInvalid},
        {"Install component in package array",
         [&] { return Install(config_, componentInPackages, 1, s, kTextSize, b, kTextSize); },
         kInvalid},
        {"Uninstall component of another configuration",
         [&] { return Uninstall(config_, foreignInComponents, 2, s, kTextSize, out, 4); },
         kInvalid},
        {"Uninstall package",
         [&] { return Uninstall(config_, packageInComponents, 1, s, kTextSize, out, 4); },
         kInvalid},
        {"Change package in uninstall array",
         [&] {
             return Change(config_, packageInComponents, 1, pkgs, 2, out, 4, b, kTextSize, s,
                           kTextSize);
         },
         kInvalid},
        {"UninstallAll unknown configuration",
         [&] { return UninstallAll(bogusConfig, s, kTextSize); }, kInvalid},
        {"ListINIFiles section entry",
         [&] {
             RtComponent* entries[2] = {Pkg(), sectionAsItem};
             return ListINIFiles(entries, 2, b, kTextSize);
         },
         kInvalid},
        {"FindLinkedComponents component of another configuration",
         [&] { return FindLinkedComponents(foreign_, config_, 0, pkgs, 2, out, 4); }, kInvalid},
        {"FindLinkedComponents component in package array",
         [&] { return FindLinkedComponents(Pkg(), config_, 0, componentInPackages, 1, out, 4); },
         kInvalid},
        {"FindLinkedComponents package in component array",
         [&] {
             return FindLinkedComponents(Pkg(), config_, 0, pkgs + 1, 1, packageInComponents, 1);
         },
         kInvalid},
        {"FindLinkedComponents unknown configuration",
         [&] { return FindLinkedComponents(Pkg(), bogusConfig, 0, pkgs + 1, 1, out, 4); },
         kInvalid},
        {"GetAddonInformation stack of another configuration",
         [&] {
             return GetAddonInformation(config_, ForeignStack(), out, 4, b, kTextSize, s,
                                        kTextSize);
         },
         kInvalid},
        {"VerifySoftwareStack stack of another configuration",
         [&] { return VerifySoftwareStack(config_, ForeignStack(), out, 4, out, 4, b, kTextSize); },
         kInvalid},
        {"VerifySoftwareStack section as stack",
         [&] { return VerifySoftwareStack(config_, sectionAsStack, out, 4, out, 4, b, kTextSize); },
         kInvalid},
        {"VerifySoftwareStackWithAddons component as add-on",
         [&] {
             return VerifySoftwareStackWithAddons(config_, Stack(), out, 4, out, 4,
                                                  componentInPackages, 1, b, kTextSize);
         },
         kInvalid},
        {"ApplySoftwareStack stack of another configuration",
         [&] { return ApplySoftwareStack(config_, ForeignStack(), b, kTextSize, s, kTextSize); },
         kInvalid},
        {"ApplySoftwareStackWithAddons unknown add-on",
         [&] {
             return ApplySoftwareStackWithAddons(config_, Stack(), bogusInArray, 2, b, kTextSize, s,
                                                 kTextSize);
         },
         kInvalid},
    };
    RunTable(
        rows, [this] { ResetBuffers(); }, [this] { return BuffersUntouched(); });
}

TEST_F(CApiTest, RejectedConsumedArraysStayAsTheCallerGaveThem) {
    RtComponent* packages[2] = {Pkg(), component_};
    RtComponent* components[2] = {component_, nullptr};
    EXPECT_EQ(FindLinkedComponents(Pkg(), config_, 0, packages, 2, components, 2), kInvalid);
    EXPECT_EQ(packages[0], Pkg());
    EXPECT_EQ(packages[1], component_);
    EXPECT_EQ(components[0], component_);
}

TEST_F(CApiTest, HandlesDieWithTheirHolder) {
    char buffer[kTextSize + 1];
    RtComponent* results[4];
    EXPECT_NE(GetComponentInfo(foreign_, buffer, kTextSize), kInvalid);
    ASSERT_EQ(DestroyConfiguration(other_), 0);
    RtConfiguration* destroyed = other_;
    other_ = nullptr;
    // The stack claimed by the destroyed configuration would be released with it; here the
    // test owns it, so only the configuration and its component are gone.
    EXPECT_EQ(GetComponentInfo(foreign_, buffer, kTextSize), kInvalid);
    EXPECT_EQ(ListComponents(destroyed, results, 4), kInvalid);
    EXPECT_EQ(DestroyConfiguration(destroyed), kInvalid);

    const RtComponent* const released = Pkg();
    package_.reset();
    EXPECT_EQ(GetComponentInfo(const_cast<RtComponent*>(released), buffer, kTextSize), kInvalid);
}

TEST_F(CApiTest, AcceptsWhatTheChecksAllow) {
    char buffer[kTextSize + 1];
    RtComponent* results[4] = {};
    EXPECT_EQ(ListComponents(config_, results, 4), 1);
    EXPECT_EQ(results[0], component_);
    EXPECT_EQ(ListComponents(config_, results, 1), 1);
    // Either kind of component may be described; a null processor is taken as empty.
    EXPECT_NE(GetComponentInfo(Pkg(), buffer, kTextSize), kInvalid);
    EXPECT_NE(GetComponentInfo(component_, buffer, kTextSize), kInvalid);
    EXPECT_NE(GetSectionInfo(Sec(), buffer, kTextSize), kInvalid);
    EXPECT_NE(GetSoftwareStackInfo(Stack(), buffer, kTextSize), kInvalid);
    EXPECT_NE(GetSoftwareStackInfo(ForeignStack(), buffer, kTextSize), kInvalid);
    EXPECT_NE(GetSections(nullptr, reinterpret_cast<RtSection**>(results), 4), kInvalid);
    EXPECT_EQ(SetDeviceGroup(config_, ""), 0);
    // An input array whose entries are all null is an empty request, not an error.
    RtComponent* nulls[3] = {nullptr, nullptr, nullptr};
    EXPECT_EQ(ValidateInstall(config_, nulls, 3, nullptr, 0), 0);
}

TEST(ErrorLookupTest, CopiesMessagePrefixesWithoutTerminator) {
    struct LookupCase {
        int32_t code;
        int32_t size;
        std::string written;  // bytes expected at the start; the rest stays '#'
    };
    const LookupCase cases[] = {
        {-3, 5, "Can't"},
        {0, 10, ""},
        {-1, 100, "One or more arguments are invalid"},
        {-10, 8, "Internal"},
        {-15, 100, "Requested add-on is not valid for install"},
        {-13, 100, "Incomplete software stack defined"},
        {-16, 10, ""},
        {-17, 10, ""},
        {1, 10, ""},
        {-2, 0, ""},
        {-2, -3, ""},
    };
    for (const LookupCase& c : cases) {
        std::string buffer(120, '#');
        ErrorLookup(c.code, buffer.data(), c.size);
        EXPECT_EQ(buffer, c.written + std::string(120 - c.written.size(), '#'))
            << "code " << c.code << " size " << c.size;
    }
    ErrorLookup(-1, nullptr, 10);  // ignored
}

TEST_F(CApiTest, MemoryExhaustionBecomesInternalErrorAndLeavesTheConfigurationUsable) {
    RtComponent* pkgs[1] = {Pkg()};
    RtComponent* results[4] = {};
    test_support::gAllocations.failAll = true;
    const int32_t validate = ValidateInstall(config_, pkgs, 1, nullptr, 0);
    RtConfiguration* created = NewConfiguration("", "", "");
    test_support::gAllocations.failAll = false;
    EXPECT_EQ(validate, RTPLAN_INTERNAL_ERROR);
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(ListComponents(config_, results, 4), 1);
}

}  // namespace
}  // namespace rtplan::interface
