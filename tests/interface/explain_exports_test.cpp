// SPDX-License-Identifier: Apache-2.0
// The rtplan_ extension exports through the C interface: the snprintf buffer rule, the
// argument checks, and the per-thread last-error record that every failing export sets.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../support/file_fixtures.h"
#include "../support/small_disk.h"
#include "rtplan.h"
#include "rtplan_ext.h"

namespace {

using Json = nlohmann::json;

// Calls the C exports with good and bad input, oversized files and unusable temporary folders,
// then compares the returned documents with the JSON record from rtplan_last_error. That record is
// the state the checks share: a later failure on the same thread replaces it, so it has to be read
// before the next failing call. Reading takes two steps, a null buffer for the length and then a
// buffer one byte longer for the terminator. The fixture gives each test a fresh configuration,
// while packages go into a catalogue that AddPackages fills without naming a configuration, so the
// tests use distinct package names.
Json LastError() {
    const int32_t length = rtplan_last_error(nullptr, 0);
    EXPECT_GT(length, 0);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    EXPECT_EQ(rtplan_last_error(text.data(), length + 1), length);
    text.resize(static_cast<std::size_t>(length));
    return Json::parse(text);
}

// The package of the catalogue named name.
RtComponent* PackageNamed(const std::string& name) {
    // The loop below stops at the smaller of the returned count and these 256 slots, so a larger
    // count does not read past the array and a negative one runs no pass at all. A package beyond
    // slot 256 would not be found.
    std::vector<RtComponent*> all(256, nullptr);
    const int32_t count = ListPackages("ARM", "Rtos", all.data(), static_cast<int32_t>(all.size()));
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(all.size()); ++i) {
        // Room for the long abstracts of the packages below.
        std::string info(1 << 20, '\0');
        RtComponent* package = all[static_cast<std::size_t>(i)];
        if (GetComponentInfo(package, info.data(), static_cast<int32_t>(info.size()) - 1) < 0)
            continue;
        // The name is the first line of the info text, so "XEOutputBig0" followed by a newline and
        // more text matches "XEOutputBig0" exactly. Comparing the whole line keeps a longer name
        // with the same start from matching.
        if (info.substr(0, info.find('\n')) == name) return package;
    }
    return nullptr;
}

class ExplainExportsTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use
    // configuration_ without checking it again.
    void SetUp() override {
        configuration_ = NewConfiguration("ARM", "Rtos", "11.0");
        ASSERT_NE(configuration_, nullptr);
    }
    void TearDown() override { DestroyConfiguration(configuration_); }

    RtConfiguration* configuration_ = nullptr;
};

TEST_F(ExplainExportsTest, DocumentsFollowTheSnprintfRule) {
    // A null buffer of size 0 is a length query, not an error. The request is empty too, with null
    // lists and zero counts, and still produces a plan. The length leaves out the terminating NUL.
    const int32_t length =
        rtplan_plan_change(configuration_, nullptr, 0, nullptr, 0, nullptr, nullptr, 0, nullptr, 0);
    ASSERT_GT(length, 0);
    struct Size {
        int32_t size;
        bool written;
    };
    // The sizes straddle the limit: length is one byte short because the NUL needs room, length +
    // 1 fits exactly, and length + 10 leaves space over. The return value must be the same in each
    // case.
    for (const Size& c : {Size{length, false}, Size{length + 1, true}, Size{length + 10, true}}) {
        // Sized for the largest case and filled with '#', so that any byte written, even a lone
        // terminator, shows up in the comparison below.
        std::string buffer(static_cast<std::size_t>(length) + 10, '#');
        EXPECT_EQ(rtplan_plan_change(configuration_, nullptr, 0, nullptr, 0, nullptr, nullptr, 0,
                                     buffer.data(), c.size),
                  length);
        if (c.written) {
            EXPECT_EQ(buffer[static_cast<std::size_t>(length)], '\0');
            EXPECT_EQ(Json::parse(buffer.c_str())["document"], "plan");
        } else {
            EXPECT_EQ(buffer, std::string(buffer.size(), '#'))
                << "nothing written when it does not fit";
        }
    }
}

TEST_F(ExplainExportsTest, RejectedArgumentsReturnInvalidArgumentsAndAreRecorded) {
    char buffer[16];
    RtStack* current = nullptr;
    RtStack* stacks[4] = {};
    // Supplies a real stack for the call below that passes stacks[0], which leaves the bad
    // component handle as the only thing wrong with that call.
    ASSERT_GE(ListSoftwareStacks(configuration_, &current, stacks, 4, 1), 1);
    // A non-null pointer to memory that was not handed out as a component. The exports have to
    // recognise it as foreign, so a plain null check is not enough.
    RtComponent* notAHandle = reinterpret_cast<RtComponent*>(buffer);
    struct Call {
        const char* function;
        int32_t result;
    };
    // The calls run here, in the order written, because a braced list evaluates its initialisers
    // left to right. ListComponents is therefore the last failure when the record is read, and
    // adding an entry after it changes the expected name. Its null array with size 0 is rejected,
    // whereas the same pair is a length query for rtplan_plan_change.
    const Call calls[] = {
        {"rtplan_plan_change",
         rtplan_plan_change(nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr, 0, nullptr, 0)},
        {"rtplan_plan_change", rtplan_plan_change(configuration_, nullptr, 0, nullptr, 0, nullptr,
                                                  nullptr, 0, nullptr, 5)},
        {"rtplan_plan_change", rtplan_plan_change(configuration_, nullptr, 0, nullptr, 0, nullptr,
                                                  nullptr, 0, buffer, -1)},
        {"rtplan_plan_change", rtplan_plan_change(configuration_, nullptr, 0, &notAHandle, 1,
                                                  stacks[0], nullptr, 0, nullptr, 0)},
        {"rtplan_plan_change", rtplan_plan_change(configuration_, nullptr, 0, nullptr, 0, nullptr,
                                                  &notAHandle, 1, nullptr, 0)},
        {"rtplan_why", rtplan_why(configuration_, notAHandle, nullptr, 0)},
        {"rtplan_why_not", rtplan_why_not(configuration_, nullptr, nullptr, 0)},
        {"rtplan_what_breaks", rtplan_what_breaks(nullptr, nullptr, nullptr, 0)},
        {"rtplan_lint_file", rtplan_lint_file(nullptr, nullptr, 0)},
        {"ValidateInstall", ValidateInstall(nullptr, &notAHandle, 1, nullptr, 0)},
        {"ListComponents", ListComponents(configuration_, nullptr, 0)},
    };
    for (const Call& call : calls) {
        EXPECT_EQ(call.result, RTPLAN_INVALID_ARGUMENTS) << call.function;
    }
    // The record holds the last of them.
    const Json error = LastError();
    EXPECT_EQ(error["function"], "ListComponents");
    EXPECT_EQ(error["code"], RTPLAN_INVALID_ARGUMENTS);
    EXPECT_EQ(error["codeName"], "InvalidArguments");
}

TEST_F(ExplainExportsTest, FileErrorsCarryTheirDetail) {
    rtplan::test_support::TempFolder folder;
    const std::string missing = folder.path() + "/missing/config.cdf";
    // The spaces alone come to 1048577 bytes, one more than the limit of 1048576 that the record
    // must report, so the file is too large whatever the header adds.
    const std::string large =
        folder.Write("large.cdf", "<?xml version=\"1.0\"?>\n" + std::string(1048577, ' '));
    struct Case {
        std::string path;
        const char* systemError;  // null: none expected
        bool limit;
    };
    // Both cases return the same code, and the record tells them apart: the missing path carries
    // the system's message, the large file carries a limit object.
    for (const Case& c :
         {Case{missing, "No such file or directory", false}, Case{large, nullptr, true}}) {
        RtConfiguration* loaded = nullptr;
        EXPECT_EQ(LoadConfiguration(c.path.c_str(), "ARM", "Rtos", "11.0", 0, &loaded),
                  RTPLAN_FILE_IO_ERROR);
        const Json error = LastError();
        EXPECT_EQ(error["function"], "LoadConfiguration");
        EXPECT_EQ(error["code"], RTPLAN_FILE_IO_ERROR);
        EXPECT_EQ(error["path"], c.path);
        if (c.systemError != nullptr) {
            EXPECT_EQ(error["systemError"], c.systemError);
        }
        // The record is const, and the const operator[] of nlohmann::json requires the key to
        // exist. The limit key is therefore expected in both cases, with something other than an
        // object when no limit was hit.
        EXPECT_EQ(error["limit"].is_object(), c.limit);
        if (c.limit) {
            EXPECT_EQ(error["limit"]["bytes"], 1048576);
        }
        EXPECT_NE(error["text"].get<std::string>().find(c.path), std::string::npos);
    }
}

// An output failure reads the same in the plan as in the change itself: the plan's detail
// is the text of the change's last error, without the name of the export.
TEST_F(ExplainExportsTest, OutputFailuresReadTheSameInThePlanAsInTheChange) {
    rtplan::test_support::TempFolder folder;
    // Locals are destroyed in reverse order, so this override ends before the folder it points
    // into does.
    rtplan::test_support::ScopedTmpdir tmpdir(folder.Folder("tmp"));
    // Three packages whose configuration entries together pass the 1 MiB limit.
    std::vector<RtComponent*> packages;
    // Three abstracts of 400000 characters make 1200000, past 1048576, while two make only 800000,
    // so dropping one package would stay under the limit. Each .cdf file by itself is well below
    // it, so adding the packages is not what fails.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "XEOutputBig" + std::to_string(i);
        const std::string path = folder.Write(
            name + ".cdf", "<?CDF VERSION=\"2.0\"?>\n<SOFTPKG NAME=\"" + name +
                               "\" VERSION=\"1.0\"><ABSTRACT>" + std::string(400000, 'x') +
                               "</ABSTRACT><IMPLEMENTATION></IMPLEMENTATION></SOFTPKG>");
        ASSERT_GE(AddPackages(path.c_str()), 0);
        packages.push_back(PackageNamed(name));
        ASSERT_NE(packages.back(), nullptr) << name;
    }
    // The plan has to fit here. If it did not, the call would still return a positive length but
    // write nothing, and the parse below would fail on an empty string.
    std::string plan(1 << 20, '\0');
    const int32_t length =
        rtplan_plan_change(configuration_, nullptr, 0, packages.data(), 3, nullptr, nullptr, 0,
                           plan.data(), static_cast<int32_t>(plan.size()));
    // A refusal is still a document with a positive length; the failure code is inside it.
    ASSERT_GT(length, 0);
    const Json document = Json::parse(plan.c_str());
    EXPECT_EQ(document["verdict"], "refused");
    EXPECT_EQ(document["code"], RTPLAN_FILE_IO_ERROR);
    ASSERT_TRUE(document["detail"].is_string()) << document.dump();

    char script[4096];
    char problems[4096];
    // Runs the change the plan described, with the same three packages and the same temporary
    // folder. It comes after the plan so that the record read next belongs to Install.
    EXPECT_EQ(Install(configuration_, packages.data(), 3, script, sizeof script, problems,
                      sizeof problems),
              RTPLAN_FILE_IO_ERROR);
    const Json error = LastError();
    // Equality, not a search: the prefix "Install: " is the only difference allowed between the
    // two texts.
    EXPECT_EQ(error["text"], "Install: " + document["detail"].get<std::string>());
    EXPECT_NE(error["text"].get<std::string>().find(
                  "configuration file size limit of 1048576 bytes (1 MiB)"),
              std::string::npos)
        << error["text"];
}

// A plan works on a copy of the configuration written to its scratch folder; when that
// cannot be written (here the temporary folder is gone), the plan is refused with a File I/O
// error and its detail, as the change itself fails, and not an internal failure.
TEST_F(ExplainExportsTest, APlanWhoseCopyCannotBeWrittenFailsAsTheChangeDoes) {
    rtplan::test_support::TempFolder folder;
    std::vector<RtComponent*> packages;
    for (const char* name : {"XECopyFirst", "XECopySecond"}) {
        const std::string path =
            folder.Write(std::string(name) + ".cdf",
                         std::string("<?CDF VERSION=\"2.0\"?>\n<SOFTPKG NAME=\"") + name +
                             "\" VERSION=\"1.0\"><IMPLEMENTATION>" + "</IMPLEMENTATION></SOFTPKG>");
        ASSERT_GE(AddPackages(path.c_str()), 0);
        packages.push_back(PackageNamed(name));
        ASSERT_NE(packages.back(), nullptr) << name;
    }
    char script[4096];
    {
        // The inner scope ends this override before the missing folder is set below. The first
        // package installs while the folder is usable, so the configuration already holds a
        // component when copying fails.
        rtplan::test_support::ScopedTmpdir tmpdir(folder.Folder("tmp"));
        ASSERT_EQ(Install(configuration_, &packages[0], 1, script, sizeof script, nullptr, 0), 0);
    }
    // This path is only composed, not created, so nothing can be written under it.
    const std::string gone = folder.path() + "/gone";
    rtplan::test_support::ScopedTmpdir tmpdir(gone);
    std::string plan(1 << 16, '\0');
    ASSERT_GT(rtplan_plan_change(configuration_, nullptr, 0, &packages[1], 1, nullptr, nullptr, 0,
                                 plan.data(), static_cast<int32_t>(plan.size())),
              0)
        << LastError().dump();
    const Json document = Json::parse(plan.c_str());
    EXPECT_EQ(document["verdict"], "refused");
    EXPECT_EQ(document["code"], RTPLAN_FILE_IO_ERROR);
    ASSERT_TRUE(document["detail"].is_string()) << document.dump();
    // The detail must name the folder that could not be used, so the reader of a plan learns the
    // place as well as the code.
    EXPECT_NE(document["detail"].get<std::string>().find(gone), std::string::npos)
        << document["detail"];
    // No change was worked out on the copy, so there is nothing to list as a difference.
    EXPECT_TRUE(document["diff"].empty());

    EXPECT_EQ(Install(configuration_, &packages[1], 1, script, sizeof script, nullptr, 0),
              RTPLAN_FILE_IO_ERROR);
    EXPECT_NE(LastError()["text"].get<std::string>().find(gone), std::string::npos);
}

// The questions and the fix search work on copies as the plan does: a temporary folder that
// cannot take them (gone, or a full disk where the test may mount a small tmpfs) gives each
// call its document, never an internal failure, and the detail in rtplan_last_error. A plan
// refused for another reason keeps its verdict; its fixes stay empty and noFix says why.
TEST_F(ExplainExportsTest, QuestionsWhoseCopiesCannotBeWrittenSayWhy) {
    rtplan::test_support::TempFolder folder;
    std::vector<RtComponent*> packages;
    // Each file is head + name + body + tail. The body begins with the quote that closes the NAME
    // attribute, so head ends right after the opening one.
    const std::string head = "<?CDF VERSION=\"2.0\"?>\n<SOFTPKG NAME=\"";
    const std::string tail = "</IMPLEMENTATION></SOFTPKG>";
    for (const auto& [name, body] : std::vector<std::pair<std::string, std::string>>{
             {"XEQueryKept", "\" VERSION=\"1.0\"><IMPLEMENTATION>"},
             {"XEQueryWanted", "\" VERSION=\"1.0\"><IMPLEMENTATION>"},
             // Needs a Visible package that a plan never brings along: the fix adds it.
             {"XEQueryNeedsVisible",
              "\" VERSION=\"1.0\"><IMPLEMENTATION><DEPENDENCY><SOFTPKG "
              "NAME=\"XEQueryWanted\" VERSION=\"1.0\"/></DEPENDENCY>"},
             // Needs a newer OS, which the catalogue has: the fix updates the OS first, then
             // installs the package on a second copy.
             {"XEQueryNeedsNewOs",
              "\" VERSION=\"1.0\"><IMPLEMENTATION><OS VALUE=\"Rtos\"><OSVERSION "
              "VALUE=\"12.0\"/></OS>"},
             {"Rtos",
              "\" VERSION=\"12.0\" TYPE=\"SYSTEM\"><IMPLEMENTATION><OS VALUE=\"Rtos\"/>"}}) {
        // The order of the list fixes the indexes used below: 0 is installed beforehand, 1 is free
        // to install, 2 needs 1, and 3 needs OS 12.0. The Rtos package at 4 is not asked about
        // directly; it has to be in the catalogue for the OS update to be a possible fix.
        ASSERT_GE(AddPackages(folder.Write(name + ".cdf", head + name + body + tail).c_str()), 0);
        packages.push_back(PackageNamed(name));
        ASSERT_NE(packages.back(), nullptr) << name;
    }
    // A second configuration with nothing installed, next to configuration_, which will hold
    // XEQueryKept.
    RtConfiguration* empty = NewConfiguration("ARM", "Rtos", "11.0");
    ASSERT_NE(empty, nullptr);
    char script[4096];
    {
        rtplan::test_support::ScopedTmpdir tmpdir(folder.Folder("tmp"));
        ASSERT_EQ(Install(configuration_, &packages[0], 1, script, sizeof script, nullptr, 0), 0);
    }
    RtComponent* kept[4] = {};
    // The question about what breaks is asked of the installed component, so its handle comes from
    // the configuration and not from the packages list. Only XEQueryKept was installed, hence
    // exactly one.
    ASSERT_EQ(ListComponents(configuration_, kept, 4), 1);

    struct Place {
        const char* what;
        std::string tmpdir;
        const char* systemError;
    };
    std::vector<Place> places = {
        {"a temporary folder that is gone", folder.path() + "/gone", "No such file or directory"}};
    const std::string disk = folder.Folder("disk");
    rtplan::test_support::SmallDisk small(disk);
    // Where the small disk cannot be mounted, the test goes on with the missing folder alone and
    // does not fail.
    if (small.Mounted()) {
        small.Fill();
        places.push_back({"a full disk", disk, "No space left on device"});
    }

    struct Query {
        const char* function;
        RtConfiguration* configuration;
        RtComponent* item;
        const char* codeName;
    };
    // In the first three the question itself needs a copy, so the I/O error is the verdict. The
    // last three are refused for their own reason, such as 12.0 needed on an 11.0 configuration,
    // and only the search for a fix hits the folder.
    const Query queries[] = {
        {"rtplan_why_not", configuration_, packages[1], "FileIoError"},
        {"rtplan_what_breaks", configuration_, kept[0], "FileIoError"},
        {"rtplan_plan_change", configuration_, packages[1], "FileIoError"},
        {"rtplan_why_not", empty, packages[2], "MissingRequired"},
        {"rtplan_plan_change", empty, packages[2], "MissingRequired"},
        {"rtplan_why_not", empty, packages[3], "OsUpdateRequired"},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        // Set anew on each pass and ended with it, so the places do not mix.
        rtplan::test_support::ScopedTmpdir tmpdir(place.tmpdir);
        for (const Query& query : queries) {
            SCOPED_TRACE(std::string(query.function) + " " + query.codeName);
            std::string text(1 << 16, '\0');
            const int32_t size = static_cast<int32_t>(text.size());
            // Held as a std::string so that the comparisons below look at the text and not at the
            // addresses of literals.
            const std::string function = query.function;
            RtComponent* item = query.item;
            int32_t length = 0;
            if (function == "rtplan_why_not") {
                length = rtplan_why_not(query.configuration, item, text.data(), size);
            } else if (function == "rtplan_what_breaks") {
                length = rtplan_what_breaks(query.configuration, item, text.data(), size);
            } else {
                length = rtplan_plan_change(query.configuration, nullptr, 0, &item, 1, nullptr,
                                            nullptr, 0, text.data(), size);
            }
            ASSERT_GT(length, 0) << LastError().dump();
            const Json document = Json::parse(text.c_str());
            EXPECT_EQ(document["codeName"], query.codeName) << document.dump();
            EXPECT_TRUE(document["fixes"].empty()) << document.dump();
            ASSERT_TRUE(document["noFix"].is_string()) << document.dump();
            // Checked for each query, also those with another verdict: noFix has to name the
            // folder that stopped the search.
            EXPECT_NE(document["noFix"].get<std::string>().find(place.tmpdir), std::string::npos)
                << document["noFix"];

            // Read before the next query, whose own failure would replace the record.
            const Json error = LastError();
            EXPECT_EQ(error["function"], function);
            EXPECT_EQ(error["code"], RTPLAN_FILE_IO_ERROR);
            EXPECT_EQ(error["systemError"], place.systemError) << error.dump();
            EXPECT_NE(error["text"].get<std::string>().find(place.tmpdir), std::string::npos)
                << error["text"];
        }
    }
    // With room again the same questions leave no failure behind.
    rtplan::test_support::ScopedTmpdir tmpdir(folder.Folder("tmp"));
    EXPECT_GT(rtplan_why_not(configuration_, packages[1], nullptr, 0), 0);
    // This is the record of the last query in the table, also an rtplan_why_not call. The
    // successful call just above neither clears nor replaces it, so reordering the table can
    // change the expected name.
    EXPECT_EQ(LastError()["function"], "rtplan_why_not") << "the record is kept";
    // The fixture destroys only configuration_, so this one is released here.
    DestroyConfiguration(empty);
}

TEST_F(ExplainExportsTest, TheRecordIsPerThreadAndReadingItChangesNothing) {
    EXPECT_EQ(ValidateUnInstall(nullptr, nullptr, 1, nullptr, 0), RTPLAN_INVALID_ARGUMENTS);
    Json other;
    // The new thread reads its record first and fails afterwards, so the read shows the initial
    // state although the main thread has already failed. Joining at once makes it safe to look at
    // other below.
    std::thread([&other] {
        other = LastError();
        EXPECT_EQ(Install(nullptr, nullptr, 1, nullptr, 0, nullptr, 0), RTPLAN_INVALID_ARGUMENTS);
    }).join();
    EXPECT_TRUE(other["function"].is_null()) << "a new thread has no failure yet";
    EXPECT_EQ(other["code"], 0);
    // A rejected read leaves the record alone; the other thread's failure is not seen here.
    EXPECT_EQ(rtplan_last_error(nullptr, 3), RTPLAN_INVALID_ARGUMENTS);
    // Still the first failure of this thread: neither the Install failure on the other thread nor
    // the rejected read replaced it.
    EXPECT_EQ(LastError()["function"], "ValidateUnInstall");
}

}  // namespace
