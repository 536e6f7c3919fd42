// SPDX-License-Identifier: Apache-2.0
// Resolution cases written as data: every tests/resolve/cases/*.case file is one case, a
// small catalogue and configuration of its own, a request, and what is expected of it.
//
// A case file opens with comment lines (what the case shows), followed by sections, each a
// "[name]" line and its lines; empty lines count only in [catalogue] and [configuration].
//   [catalogue]            CDF text (the SOFTPKG, STACK and SECTION elements) of the
//                          catalogue, loaded from a file in a folder of its own ("@" in
//                          expected lines stands for that folder)
//   [configuration]        optional: the elements of a target configuration file
//   [target]               optional: "processor P", "os NAME VERSION", "group G" lines
//   [request]              "install NAME VERSION" (a catalogue package) and
//                          "uninstall NAME" (an installed component) lines
//   [operation]            optional: "change" (the default: the change is carried out,
//                          without writing its output), "validate" (checked only) or
//                          "resolve" (the install closure only)
//   [result]               the expected result code by name, e.g. Success
//   [components]           optional: the installed components afterwards, "NAME VERSION"
//   [closure]              optional ("resolve"): the request list afterwards, "NAME VERSION"
//   [script]               the queued actions afterwards, one rendered line each
//                          (TABs written as " | ")
//   [install conflicts]    the install conflicts, "NAME VERSION / NAME VERSION"
//   [uninstall conflicts]  the uninstall conflicts, in the same form
//   [diff]                 optional ("change"): the plan of the request, made beforehand on
//                          a copy, one entry a line: "ACTION NAME FROM TO REASON" ("-" for
//                          no version)
// [components] and [closure] are checked when present; an absent [script] or conflict
// section expects none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/file_fixtures.h"
#include "catalogue/catalogue.h"
#include "change/change_driver.h"
#include "model/component.h"
#include "model/conflict_set.h"
#include "model/package.h"
#include "model/result_code.h"
#include "resolve/dependency_closure.h"
#include "resolve/request_validation.h"
#include "stacks/change_plan.h"
#include "target/configuration.h"

namespace rtplan::resolve {
namespace {

using model::ResultCode;
using Lines = std::vector<std::string>;

const std::map<std::string, ResultCode>& ResultCodesByName() {
    static const std::map<std::string, ResultCode> names = {
        {"Success", ResultCode::Success},
        {"InvalidArguments", ResultCode::InvalidArguments},
        {"HasDependents", ResultCode::HasDependents},
        {"DuplicateComponent", ResultCode::DuplicateComponent},
        {"MissingRequired", ResultCode::MissingRequired},
        {"WrongDevice", ResultCode::WrongDevice},
        {"WrongOs", ResultCode::WrongOs},
        {"OsUpdateRequired", ResultCode::OsUpdateRequired},
    };
    return names;
}

// The sections of a case file by name, their lines in order.
using Sections = std::map<std::string, Lines>;

Sections ReadSections(const std::filesystem::path& file) {
    Sections sections;
    std::ifstream in(file);
    std::string line;
    Lines* current = nullptr;
    std::string currentName;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            currentName = line.substr(1, line.size() - 2);
            current = &sections[currentName];
            continue;
        }
        const bool markup = currentName == "catalogue" || currentName == "configuration";
        if (current == nullptr || (!markup && line.empty())) continue;
        current->push_back(line);
    }
    return sections;
}

std::string Joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::optional<Lines> Section(const Sections& sections, const std::string& name) {
    auto found = sections.find(name);
    if (found == sections.end()) return std::nullopt;
    return found->second;
}

Lines SectionOrEmpty(const Sections& sections, const std::string& name) {
    return Section(sections, name).value_or(Lines{});
}

// The words of a line, split at spaces.
Lines Words(const std::string& line) {
    std::istringstream in(line);
    return Lines(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
}

std::string Described(const model::ComponentBase& item) {
    return item.identity.name + " " + item.identity.version.text();
}

Lines Pairs(const model::ConflictSet& set) {
    Lines pairs;
    for (const model::ConflictEntry& entry : set) {
        pairs.push_back(Described(*entry.item) + " / " + entry.identity.name + " " +
                        entry.identity.version.text());
    }
    return pairs;
}

// Replaces every occurrence of from in text.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

const std::string kCdfHead = "<?xml version=\"1.0\"?>\n<?CDF VERSION=\"1.4\"?>\n";

void RunCase(const std::filesystem::path& file) {
    const Sections sections = ReadSections(file);
    test_support::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());

    catalogue::Catalogue catalogue;
    const std::string cataloguePath =
        folder.Write("catalogue.cdf", kCdfHead + Joined(SectionOrEmpty(sections, "catalogue")));
    ASSERT_EQ(catalogue.LoadFile(cataloguePath), ResultCode::Success);

    std::string processor, osName, osVersion, group;
    for (const std::string& line : SectionOrEmpty(sections, "target")) {
        const Lines words = Words(line);
        ASSERT_GE(words.size(), 2u) << line;
        if (words[0] == "processor") processor = words[1];
        if (words[0] == "group") group = words[1];
        if (words[0] == "os") {
            osName = words[1];
            osVersion = words.size() > 2 ? words[2] : "";
        }
    }
    target::Configuration configuration(processor, osName, osVersion);
    configuration.SetDeviceGroup(group);
    if (const std::optional<Lines> installed = Section(sections, "configuration")) {
        const std::string path = folder.Write(
            "config.cdf", kCdfHead + "<INSTALLATION>\n" + Joined(*installed) + "</INSTALLATION>\n");
        ASSERT_EQ(configuration.Load(path), ResultCode::Success);
    }

    model::PackageList install;
    model::ComponentList uninstall;
    for (const std::string& line : SectionOrEmpty(sections, "request")) {
        const Lines words = Words(line);
        if (words.size() == 3 && words[0] == "install") {
            const model::Package* found = nullptr;
            for (const model::Package& package : catalogue.packages) {
                if (Described(package) == words[1] + " " + words[2]) found = &package;
            }
            ASSERT_NE(found, nullptr) << "no catalogue package " << words[1] << " " << words[2];
            install.push_back(found);
        } else if (words.size() == 2 && words[0] == "uninstall") {
            model::Component* found = configuration.FindInstalled(words[1]);
            ASSERT_NE(found, nullptr) << "no installed component " << words[1];
            uninstall.push_back(found);
        } else {
            FAIL() << "request line not understood: " << line;
        }
    }

    const Lines result = SectionOrEmpty(sections, "result");
    ASSERT_EQ(result.size(), 1u) << "one [result] line";
    ASSERT_EQ(ResultCodesByName().count(result[0]), 1u) << "unknown code " << result[0];
    const Lines operation = SectionOrEmpty(sections, "operation");
    const std::string mode = operation.empty() ? "change" : operation[0];

    if (const std::optional<Lines> expected = Section(sections, "diff")) {
        stacks::PlanRequest planRequest;
        planRequest.uninstall.assign(uninstall.begin(), uninstall.end());
        planRequest.install = install;
        const stacks::PlanResult plan =
            stacks::PlanChange(catalogue, configuration, planRequest, false);
        EXPECT_EQ(plan.code, ResultCodesByName().at(result[0])) << "[diff] plan";
        Lines diff;
        for (const stacks::Json& entry : plan.document["diff"]) {
            auto version = [](const stacks::Json& v) {
                return v.is_null() ? std::string("-") : v.get<std::string>();
            };
            diff.push_back(entry["action"].get<std::string>() + " " +
                           entry["name"].get<std::string>() + " " + version(entry["from"]) + " " +
                           version(entry["to"]) + " " + entry["reason"]["kind"].get<std::string>());
        }
        EXPECT_EQ(diff, *expected) << "[diff]";
    }

    model::ConflictSet uninstallConflicts;
    model::ConflictSet installConflicts;
    ResultCode code = ResultCode::InternalError;
    if (mode == "change") {
        code = change::ChangeConfiguration(catalogue, configuration, uninstall, install,
                                           uninstallConflicts, installConflicts, nullptr, nullptr);
    } else if (mode == "validate") {
        code = ValidateRequest(catalogue, configuration, uninstall, install, uninstallConflicts,
                               installConflicts);
    } else if (mode == "resolve") {
        code = ResolveInstallRequest(catalogue, configuration, install, configuration,
                                     IsReinstall(configuration, install), installConflicts);
    } else {
        FAIL() << "unknown operation " << mode;
    }
    EXPECT_EQ(code, ResultCodesByName().at(result[0]));

    if (const std::optional<Lines> expected = Section(sections, "components")) {
        Lines installed;
        for (const auto& component : configuration.Installed())
            installed.push_back(Described(*component));
        EXPECT_EQ(installed, *expected) << "[components]";
    }
    if (const std::optional<Lines> expected = Section(sections, "closure")) {
        Lines closure;
        for (const model::Package* package : install) closure.push_back(Described(*package));
        EXPECT_EQ(closure, *expected) << "[closure]";
    }
    Lines script;
    for (const std::string& line : configuration.PendingActions().Lines()) {
        script.push_back(Replaced(Replaced(line, folder.path(), "@"), "\t", " | "));
    }
    EXPECT_EQ(script, SectionOrEmpty(sections, "script")) << "[script]";
    EXPECT_EQ(Pairs(installConflicts), SectionOrEmpty(sections, "install conflicts"))
        << "[install conflicts]";
    EXPECT_EQ(Pairs(uninstallConflicts), SectionOrEmpty(sections, "uninstall conflicts"))
        << "[uninstall conflicts]";
}

std::vector<std::filesystem::path> CaseFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(RTPLAN_TESTS_DIR "/resolve/cases")) {
        if (entry.path().extension() == ".case") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ResolutionCasesTest, EveryCaseFile) {
    const std::vector<std::filesystem::path> files = CaseFiles();
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        RunCase(file);
    }
}

}  // namespace
}  // namespace rtplan::resolve
