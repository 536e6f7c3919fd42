// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of the rtplan command-line tool: they run the built binary on the
// example catalogue and target folders made from the examples, and check its output,
// its JSON documents, its exit statuses and what it leaves in the target folder.
#include <gtest/gtest.h>

#ifdef RTPLAN_TOOL_PATH

#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/file_fixtures.h"
#include "../support/folder_snapshot.h"
#include "../support/small_disk.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Environment changes for a run: a name with a value is set, one without is removed.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

void ApplyEnvironment(const Environment& environment) {
    for (const auto& [name, value] : environment) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

// Runs argv (a program and its arguments); stdout and stderr go to files of the test
// folder. On a terminal (a pseudo-terminal) both go to it and come back in out.
Result RunProgram(const fs::path& folder, std::vector<std::string> argv,
                  const Environment& environment = {}, bool terminal = false) {
    fs::path outFile = folder / "stdout.txt";
    fs::path errFile = folder / "stderr.txt";
    std::vector<char*> raw;
    for (std::string& arg : argv) raw.push_back(arg.data());
    raw.push_back(nullptr);
    int master = -1;
    pid_t child = terminal ? ::forkpty(&master, nullptr, nullptr, nullptr) : ::fork();
    if (child == 0) {
        if (!terminal) {
            int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
        }
        ApplyEnvironment(environment);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    Result result;
    if (terminal) {
        char buffer[4096];
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
            result.out.append(buffer, static_cast<std::size_t>(got));
        ::close(master);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!terminal) {
        result.out = ReadFile(outFile);
        result.err = ReadFile(errFile);
    }
    // In a sanitizer build a report would otherwise hide behind an expected exit status 1.
    EXPECT_FALSE(Contains(result.err, "Sanitizer")) << result.err;
    return result;
}

// Runs the tool with args.
Result RunTool(const fs::path& folder, const std::vector<std::string>& args,
               const Environment& environment = {}, bool terminal = false) {
    std::vector<std::string> argv = {RTPLAN_TOOL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(folder, argv, environment, terminal);
}

json ParseJson(const Result& result) {
    json doc = json::parse(result.out, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << result.out;
    return doc;
}

// The value after marker on a line of the text output of a change.
std::string Value(const std::string& out, const std::string& marker) {
    std::size_t at = out.find(marker);
    if (at == std::string::npos) return std::string();
    std::size_t end = out.find('\n', at);
    return out.substr(at + marker.size(), end - at - marker.size());
}

std::string ScriptPath(const std::string& out) { return Value(out, "Action script: "); }
std::string PlanFolder(const std::string& out) { return Value(out, "Plan folder: "); }

std::vector<std::string> Titles(const json& components) {
    std::vector<std::string> titles;
    for (const json& component : components) titles.push_back(component.value("title", ""));
    std::sort(titles.begin(), titles.end());
    return titles;
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = rtplan::test_support::MakeTempFolder(
            (fs::temp_directory_path() / "rtplan-cli-XXXXXX").string());
        ASSERT_FALSE(base_.empty());
        catalog_ = fs::path(RTPLAN_EXAMPLES_DIR) / "catalog";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    Result Run(const std::vector<std::string>& args, const Environment& environment = {},
               bool terminal = false) {
        return RunTool(base_, args, environment, terminal);
    }

    // The common options for a target folder, with the output in the test folder.
    std::vector<std::string> On(const fs::path& target, std::vector<std::string> args) {
        std::vector<std::string> all = {"--catalog",     catalog_.string(),
                                        "--target-root", target.string(),
                                        "--out",         (base_ / "out").string()};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }

    // A copy of the example target (ARM7, Nimbus 11.4, RACK9; Diagnostics and Core
    // Runtime 3.1 installed), so the tests never change the examples.
    fs::path ExampleTarget() {
        fs::path copy = base_ / "example-target";
        fs::copy(fs::path(RTPLAN_EXAMPLES_DIR) / "target", copy, fs::copy_options::recursive);
        return copy;
    }

    fs::path FreshTarget(const std::string& processor) {
        fs::path target = base_ / ("fresh-" + processor);
        Result init = Run({"init-target", target.string(), "--processor", processor, "--os",
                           "Nimbus", "--os-version", "11.4"});
        EXPECT_EQ(init.status, 0) << init.err;
        return target;
    }

    fs::path base_;
    fs::path catalog_;
};

// Plan, run, load the result back: an install into a fresh target folder, its script run
// with run-script, the status read from the folder; then the removal with --apply.
TEST_F(CliTest, InstallRunScriptStatusRoundTrip) {
    fs::path target = FreshTarget("PPC4");
    // A setting of the target's own, in a file a Hidden dependency merges into.
    WriteFile(target / "vtx-rt.ini", "[NETWORK]\r\nHostname=cell-07\r\n");

    Result install = Run(On(target, {"install", "Data Logger"}));
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    std::string script = ScriptPath(install.out);
    ASSERT_FALSE(script.empty()) << install.out;
    // Each change gets its own plan folder under --out, with plan.json beside the script.
    EXPECT_EQ(fs::path(script).parent_path().parent_path(), base_ / "out");
    EXPECT_TRUE(fs::is_regular_file(fs::path(script).parent_path() / "plan.json"));
    EXPECT_FALSE(fs::exists(target / "vtx-rt/system/config.cdf"))
        << "nothing happens before the script runs";

    Result run = Run({"run-script", script, "--target-root", target.string()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "Installing Data Logger")) << run.out;
    EXPECT_TRUE(Contains(run.out, "passed over"))
        << "a new target has no configuration file to rename";
    EXPECT_TRUE(Contains(run.out, "no /vtx-rt/system/config.cdf yet, as on a first install"))
        << run.out;
    EXPECT_TRUE(fs::is_regular_file(target / "vtx-rt/system/config.cdf"));
    EXPECT_EQ(ReadFile(target / "vtx-rt/apps/datalogger.app"),
              ReadFile(catalog_ / "apps/files/datalogger-1.1.app"));
    EXPECT_EQ(ReadFile(target / "vtx-rt/bin/corert.so"),
              ReadFile(catalog_ / "runtime/files/corert-3.2-ppc4.so"));
    std::string ini = ReadFile(target / "vtx-rt.ini");
    EXPECT_TRUE(Contains(ini, "Hostname=cell-07")) << ini;
    EXPECT_TRUE(Contains(ini, "Stack=vnet")) << ini;
    EXPECT_TRUE(Contains(ini, "Modules=corert;vnet;datalogger;")) << ini;
    // The finished run removed the plan folder with the planner's files.
    EXPECT_TRUE(fs::is_empty(base_ / "out"));

    Result status = Run(On(target, {"status", "--json"}));
    ASSERT_EQ(status.status, 0) << status.err;
    json doc = ParseJson(status);
    EXPECT_EQ(
        Titles(doc["components"]),
        (std::vector<std::string>{"Core Runtime", "Data Logger", "Math Library", "Network Stack"}));
    for (const json& component : doc["components"]) {
        EXPECT_EQ(component["visibility"],
                  component["title"] == "Data Logger" ? "visible" : "hidden");
    }
    EXPECT_EQ(doc["target"]["processor"], "PPC4");
    EXPECT_EQ(doc["configuration"], (target / "vtx-rt/system/config.cdf").string());

    // Removing the application takes its Hidden dependencies along; --apply runs the
    // script at once and the folder loses the files again.
    Result removal = Run(On(target, {"uninstall", "data logger", "--apply"}));
    ASSERT_EQ(removal.status, 0) << removal.out << removal.err;
    EXPECT_FALSE(fs::exists(target / "vtx-rt/apps/datalogger.app"));
    EXPECT_FALSE(fs::exists(target / "vtx-rt/bin/corert.so"));
    EXPECT_TRUE(fs::is_regular_file(target / "vtx-rt/system/config.cdf"));
    Result after = Run(On(target, {"status", "--json"}));
    EXPECT_TRUE(ParseJson(after)["components"].empty()) << after.out;
    EXPECT_TRUE(Contains(ReadFile(target / "vtx-rt.ini"), "Hostname=cell-07"));
}

// An OS update package raises the OS the folder's settings record, once its script ran.
TEST_F(CliTest, OsUpdateIsRecordedWhenItsScriptHasRun) {
    fs::path target = FreshTarget("PPC4");
    Result refused = Run(On(target, {"install", "Motion Controller"}));
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Contains(refused.out, "requires OS")) << refused.out;

    Result update = Run(On(target, {"install", "Nimbus"}));
    ASSERT_EQ(update.status, 0) << update.out << update.err;
    EXPECT_TRUE(Contains(update.out, "becomes Nimbus 12.1")) << update.out;
    json before = ParseJson(Run(On(target, {"status", "--json"})));
    EXPECT_EQ(before["target"]["osVersion"], "11.4");
    Result run = Run({"run-script", ScriptPath(update.out), "--target-root", target.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    json after = ParseJson(Run(On(target, {"status", "--json"})));
    EXPECT_EQ(after["target"]["osVersion"], "12.1");
    EXPECT_TRUE(fs::is_regular_file(target / "vtx-rt/system/nimbus.krn"));

    Result motion = Run(On(target, {"install", "Motion Controller", "--apply"}));
    EXPECT_EQ(motion.status, 0) << motion.out << motion.err;
}

// Refused requests: exit status 1, the library's code and message, the problem table.
TEST_F(CliTest, RefusedRequestsReportCodeAndProblemTable) {
    fs::path target = ExampleTarget();
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> expected;  // all must appear in stdout
    };
    const Case cases[] = {
        {{"check", "install", "Web Dashboard"},
         {"Refused: Can not install because other components are required.", "MissingRequired",
          "Web Dashboard 1.2", "needs", "Data Logger 1.1"}},
        {{"check", "install", "Motion Controller"},
         {"OS update is required.", "OsUpdateRequired", "Motion Controller 2.3", "requires OS",
          "Nimbus 12.0"}},
        {{"check", "uninstall", "Core Runtime"},
         {"Can not uninstall because there are dependencies.", "HasDependents", "Diagnostics 4.0",
          "blocks removal of", "Core Runtime 3.1"}},
        {{"uninstall", "Core Runtime"},
         {"HasDependents", "Diagnostics 4.0", "blocks removal of", "Core Runtime 3.1"}},
        {{"install", "Remote Console"}, {"Component can not work on this device.", "WrongDevice"}},
        {{"install", "Web Dashboard"}, {"MissingRequired", "Data Logger 1.1"}},
    };
    for (const Case& c : cases) {
        Result result = Run(On(target, c.args));
        EXPECT_EQ(result.status, 1) << c.args[1] << result.out << result.err;
        for (const std::string& part : c.expected) {
            EXPECT_TRUE(Contains(result.out, part)) << "missing \"" << part << "\" in:\n"
                                                    << result.out;
        }
    }
    // A refused request leaves the target folder and the output folder as they were.
    EXPECT_EQ(ReadFile(target / "vtx-rt/system/config.cdf"),
              ReadFile(fs::path(RTPLAN_EXAMPLES_DIR) / "target/vtx-rt/system/config.cdf"));
    EXPECT_TRUE(!fs::exists(base_ / "out") || fs::is_empty(base_ / "out"));

    // An accepted check exits 0.
    Result accepted = Run(On(target, {"check", "install", "Data Logger"}));
    EXPECT_EQ(accepted.status, 0) << accepted.out;
    EXPECT_TRUE(Contains(accepted.out, "Accepted"));
}

TEST_F(CliTest, JsonDocumentsParseAndCarryTheFacts) {
    fs::path target = ExampleTarget();

    json packages = ParseJson(Run(On(target, {"packages", "--json"})));
    EXPECT_EQ(packages["command"], "packages");
    EXPECT_EQ(packages["ok"], true);
    EXPECT_EQ(packages["target"]["processor"], "ARM7");
    std::vector<std::string> titles = Titles(packages["packages"]);
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Data Logger"), titles.end());
    // Built for PPC4 only, or for another device class: not listed for this target.
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "Remote Console"), titles.end());
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "Panel HMI"), titles.end());

    Result refusedRun = Run(On(target, {"check", "install", "Web Dashboard", "--json"}));
    EXPECT_EQ(refusedRun.status, 1);
    json refused = ParseJson(refusedRun);
    EXPECT_EQ(refused["ok"], false);
    EXPECT_EQ(refused["exitStatus"], 1);
    EXPECT_EQ(refused["refusal"]["code"], -4);
    EXPECT_EQ(refused["refusal"]["name"], "MissingRequired");
    ASSERT_EQ(refused["refusal"]["problems"].size(), 1u);
    EXPECT_EQ(refused["refusal"]["problems"][0]["who"]["title"], "Web Dashboard");
    EXPECT_EQ(refused["refusal"]["problems"][0]["what"]["version"], "1.1");

    json show = ParseJson(Run(On(target, {"show", "Data Logger@1.1", "--json"})));
    EXPECT_EQ(show["package"]["version"], "1.1");
    EXPECT_EQ(show["dependencies"].size(), 3u);
    EXPECT_EQ(show["iniFiles"], (json{"/vtx-rt.ini", "/vtx-rt/config/logger.ini"}));
    // The settings an install merges, per file and section, in JSON and in words.
    EXPECT_EQ(show["iniSettings"][1]["target"], "/vtx-rt/config/logger.ini");
    EXPECT_EQ(show["iniSettings"][0]["sections"][1]["keys"][0]["line"], "Modules=datalogger;");
    Result shown = Run(On(target, {"show", "Data Logger@1.1"}));
    EXPECT_TRUE(Contains(shown.out,
                         "INI settings:\n  /vtx-rt.ini\n    [DATALOGGER]\n"
                         "      Interval=500\n      Channels=8\n    [STARTUP]\n"
                         "      Modules=datalogger;\n  /vtx-rt/config/logger.ini\n"))
        << shown.out;

    json installed = ParseJson(Run(On(target, {"install", "Data Logger", "--json"})));
    EXPECT_EQ(installed["ok"], true);
    EXPECT_TRUE(fs::is_regular_file(installed["script"].get<std::string>()));
    EXPECT_EQ(Titles(installed["components"]),
              (std::vector<std::string>{"Core Runtime", "Data Logger", "Diagnostics",
                                        "Math Library", "Network Stack"}));

    // Usage errors and unknown names are JSON documents too, with exit status 2.
    Result usage = Run({"install", "--json"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(ParseJson(usage)["error"]["kind"], "usage");
    Result unknown = Run(On(target, {"install", "Data Lodger", "--json"}));
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(
        Contains(ParseJson(unknown)["error"]["message"].get<std::string>(), "unknown package"));
}

// plan.json keeps the planner's diff of the change and the stack's part of it, as --json
// prints them under plan; uninstall-all's is the removal of every installed component.
TEST_F(CliTest, PlanFilesKeepTheDiffOfTheChange) {
    fs::path target = ExampleTarget();
    struct Case {
        std::vector<std::string> command;
        std::vector<std::string> diff;  // "action title" of each entry, in order
        std::string stack;              // the stack change's action
    };
    const Case cases[] = {
        {{"install", "Data Logger"},
         {"upgrade Core Runtime", "install Math Library", "install Network Stack",
          "install Data Logger"},
         "none"},
        {{"uninstall", "Diagnostics"},
         {"remove Diagnostics", "removeUnneeded Core Runtime"},
         "none"},
        {{"stack", "apply", "Logging Station"}, {}, "set"},
        {{"uninstall-all"}, {"remove Diagnostics", "remove Core Runtime"}, "none"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.command;
        args.push_back("--json");
        json doc = ParseJson(Run(On(target, args)));
        ASSERT_EQ(doc.value("ok", false), true) << doc.dump(2);
        json plan =
            json::parse(ReadFile(fs::path(doc["planFolder"].get<std::string>()) / "plan.json"));
        EXPECT_EQ(plan["diff"], doc["plan"]["diff"]) << c.command[0];
        EXPECT_EQ(plan["stackChange"], doc["plan"]["stack"]) << c.command[0];
        EXPECT_EQ(plan["stackChange"].value("action", ""), c.stack) << c.command[0];
        if (c.diff.empty()) {
            EXPECT_FALSE(plan["diff"].empty()) << c.command[0];
            continue;
        }
        std::vector<std::string> entries;
        for (const json& entry : plan["diff"])
            entries.push_back(entry["action"].get<std::string>() + " " +
                              entry["title"].get<std::string>());
        EXPECT_EQ(entries, c.diff) << c.command[0];
    }
}

TEST_F(CliTest, NamesAreMatchedIgnoringCaseAndAmbiguityIsAnError) {
    fs::path target = ExampleTarget();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string expected;  // in stdout for 0, in stderr otherwise
    };
    const Case cases[] = {
        {{"show", "DATA LOGGER"}, 0, "Data Logger 1.1"},
        {{"show", "data logger@1.0"}, 0, "Data Logger 1.0"},
        {{"show", "{3c5a8e02-91f7-4b6d-a4e8-0d27b6c1f907}"}, 0, "Data Logger 1.1"},
        {{"show", "Data Logger@2.0"},
         2,
         "Data Logger 1.0"},  // unknown version: the others are offered
        {{"show", "Logger"}, 2, "did you mean"},
        {{"check", "uninstall", "Web Dashboard"}, 2, "unknown installed component"},
        // The built-in empty stack has one name in listings, descriptions and errors, and
        // that name finds it.
        {{"stacks"}, 0, "(empty stack)"},
        {{"stack", "show", "(empty stack)"}, 0, "(empty stack) ({"},
        {{"stack", "show", "Empty Stack"}, 0, "(empty stack) ({"},
        {{"stack", "verify", "(empty stack)"}, 0, "would remove"},
        {{"stack", "show", "no such stack"}, 2, "  (empty stack) ({"},
    };
    for (const Case& c : cases) {
        Result result = Run(On(target, c.args));
        EXPECT_EQ(result.status, c.status) << c.args[1] << result.out << result.err;
        EXPECT_TRUE(Contains(c.status == 0 ? result.out : result.err, c.expected))
            << result.out << result.err;
        EXPECT_FALSE(Contains(result.out + result.err, "(no title)"));
    }

    // Two different packages sharing one title.
    WriteFile(base_ / "twins.cdf",
              "<?CDF VERSION=\"2.0\"?>\n"
              "<SOFTPKG NAME=\"{00000000-0000-0000-0000-0000000000A1}\" VERSION=\"1.0\">"
              "<TITLE>Twin</TITLE><IMPLEMENTATION></IMPLEMENTATION></SOFTPKG>\n"
              "<SOFTPKG NAME=\"{00000000-0000-0000-0000-0000000000A2}\" VERSION=\"1.0\">"
              "<TITLE>Twin</TITLE><IMPLEMENTATION></IMPLEMENTATION></SOFTPKG>\n");
    Result twins = Run({"--cdf", (base_ / "twins.cdf").string(), "show", "twin"});
    EXPECT_EQ(twins.status, 2);
    EXPECT_TRUE(Contains(twins.err, "more than one package")) << twins.err;
    EXPECT_TRUE(Contains(twins.err, "give the GUID")) << twins.err;
    EXPECT_TRUE(Contains(twins.err, "0000000000A1") && Contains(twins.err, "0000000000A2"))
        << twins.err;
}

// run-script refuses a script whose target path leaves the folder, before doing anything.
// The text diff speaks in words: no document terms ("removeUnneeded", "system") and no version
// repeated after a title that carries it.
TEST_F(CliTest, TheTextDiffSpeaksInWords) {
    fs::path target = ExampleTarget();
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const Case cases[] = {
        {{"check", "uninstall", "Diagnostics"},
         "  remove Core Runtime 3.1  nothing needs it once Diagnostics 4.0 is gone\n"},
        {{"check", "install", "Nimbus"}, "  OS update Nimbus RTOS 12.1  requested\n"},
    };
    for (const Case& c : cases) {
        Result result = Run(On(target, c.args));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(Contains(result.out, c.line)) << result.out;
        for (const char* term : {"removeUnneeded", "system ", "12.1 12.1"})
            EXPECT_FALSE(Contains(result.out, term)) << term << " in:\n" << result.out;
    }
}

// Packages of one name and version built for different processors are passed over for the
// same reason: the tree says so once, with their number, and names the OS the target lacks.
TEST_F(CliTest, AWhyNotTreeNamesEachReasonOnce) {
    Result result = Run({"--catalog", catalog_.string(), "check", "install", "Data Logger"});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_TRUE(Contains(result.out,
                         "Core Runtime 3.1: passed over: version 3.1 is outside >= 3.2 "
                         "[2 packages]\n"))
        << result.out;
    EXPECT_TRUE(Contains(result.out, "the target has no OS given")) << result.out;
    std::istringstream lines(result.out);
    std::string line, previous;
    while (std::getline(lines, line)) {
        if (line.find("passed over") != std::string::npos) {
            EXPECT_NE(line, previous);
        }
        previous = line;
    }
}

TEST_F(CliTest, RunScriptRefusesPathsLeavingTheTargetFolder) {
    fs::path target = base_ / "target";
    fs::create_directories(target);
    fs::create_directories(base_ / "outside");
    fs::create_symlink(base_ / "outside", target / "link");
    WriteFile(base_ / "payload.txt", "payload");
    const std::string payload = (base_ / "payload.txt").string();
    struct Case {
        std::string line;
        std::string expected;
    };
    const Case cases[] = {
        {"send\t" + payload + "\t/vtx-rt/../../escaped.txt", "line 2"},
        {"send\t" + payload + "\t/link/escaped.txt", "symbolic link"},
        {"del\t/../outside/x", "leads out of the target folder"},
        {"frobnicate\t/x", "unknown line kind"},
        {"send\t" + (base_ / "missing.txt").string() + "\t/x", "does not exist"},
    };
    for (const Case& c : cases) {
        WriteFile(base_ / "script.txt", "mkdir\t/vtx-rt\n" + c.line + "\n");
        Result result = Run({"run-script", (base_ / "script.txt").string(), "--target-root",
                             target.string(), "--no-plan-check"});
        EXPECT_EQ(result.status, 1) << c.line;
        EXPECT_TRUE(Contains(result.out, c.expected)) << result.out;
        EXPECT_FALSE(fs::exists(target / "vtx-rt"))
            << "the first line must not have run: " << c.line;
    }
    EXPECT_FALSE(fs::exists(base_ / "escaped.txt"));
    EXPECT_TRUE(fs::is_empty(base_ / "outside"));

    Result json = Run({"run-script", (base_ / "script.txt").string(), "--target-root",
                       target.string(), "--json", "--no-plan-check"});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(ParseJson(json)["run"]["error"]["line"], 2);

    Result noTarget = Run({"run-script", (base_ / "script.txt").string()});
    EXPECT_EQ(noTarget.status, 2);
}

// Without a target folder: the configuration file and the INI files come from options,
// and the target description from the command line.
TEST_F(CliTest, ConfigurationFileAndIniOptionsStandForTheTarget) {
    fs::path example = fs::path(RTPLAN_EXAMPLES_DIR) / "target";
    std::vector<std::string> target = {
        "--catalog",    catalog_.string(),
        "--config",     (example / "vtx-rt/system/config.cdf").string(),
        "--processor",  "ARM7",
        "--os",         "Nimbus",
        "--os-version", "11.4",
        "--out",        (base_ / "out").string()};
    std::vector<std::string> status = target;
    status.insert(status.end(), {"status", "--json"});
    json doc = ParseJson(Run(status));
    EXPECT_EQ(Titles(doc["components"]), (std::vector<std::string>{"Core Runtime", "Diagnostics"}));

    std::vector<std::string> install = target;
    install.insert(install.end(), {"--ini", "/vtx-rt.ini=" + (example / "vtx-rt.ini").string(),
                                   "install", "Data Logger"});
    Result result = Run(install);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    // The INI file the script sends to /vtx-rt.ini keeps the target's own setting.
    std::string script = ReadFile(ScriptPath(result.out));
    std::size_t end = script.find("\t/vtx-rt.ini");
    ASSERT_NE(end, std::string::npos) << script;
    std::size_t start = script.rfind("send\t", end) + 5;
    std::string ini = ReadFile(script.substr(start, end - start));
    EXPECT_TRUE(Contains(ini, "Hostname=cell-07")) << ini;
    EXPECT_TRUE(Contains(ini, "Modules=diag;corert;vnet;datalogger;")) << ini;

    Result apply = Run(
        {"--config", (example / "vtx-rt/system/config.cdf").string(), "uninstall-all", "--apply"});
    EXPECT_EQ(apply.status, 2) << "--apply needs a target folder";
    Result both = Run({"--config", "x.cdf", "--target-root", base_.string(), "status"});
    EXPECT_EQ(both.status, 2);
}

// The catalogue graph of a small catalogue written here, as DOT.
TEST_F(CliTest, GraphOfASmallCatalogueIsDot) {
    WriteFile(base_ / "small.cdf",
              "<?xml version=\"1.0\"?>\n<?CDF VERSION=\"2.0\"?>\n"
              "<SOFTPKG NAME=\"App\" VERSION=\"1.0\" TYPE=\"VISIBLE\"><TITLE>The "
              "App</TITLE><IMPLEMENTATION>\n"
              "<DEPENDENCY><SOFTPKG NAME=\"Lib\" VERSION=\"2.0\"/></DEPENDENCY>\n"
              "<DEPENDENCY TYPE=\"STRICT\"><SOFTPKG NAME=\"Gone\" VERSION=\"1.0\"/></DEPENDENCY>\n"
              "</IMPLEMENTATION></SOFTPKG>\n"
              "<SOFTPKG NAME=\"Lib\" VERSION=\"2.1\" "
              "TYPE=\"HIDDEN\"><IMPLEMENTATION></IMPLEMENTATION></SOFTPKG>\n");
    Result graph = Run({"--cdf", (base_ / "small.cdf").string(), "graph"});
    ASSERT_EQ(graph.status, 0) << graph.err;
    const std::string& dot = graph.out;
    EXPECT_EQ(dot.rfind("digraph \"catalogue\" {", 0), 0u) << dot;
    EXPECT_TRUE(Contains(dot, "\"App\" [label=\"The App\\n1.0\"")) << dot;
    EXPECT_TRUE(Contains(dot, "shape=box")) << dot;
    EXPECT_TRUE(Contains(dot, "\"Lib\" [label=\"Lib\\n2.1\"")) << dot;
    EXPECT_TRUE(Contains(dot, "shape=ellipse")) << dot;
    EXPECT_TRUE(Contains(dot, "\"App\" -> \"Lib\" [label=\"2.0\"];")) << dot;
    EXPECT_TRUE(Contains(dot, "\"App\" -> \"Gone\" [label=\"1.0\"];")) << dot;
    EXPECT_TRUE(Contains(
        dot, "\"Gone\" [label=\"Gone\", tooltip=\"Gone\", shape=box, style=dashed, color=red];"))
        << dot;
    EXPECT_EQ(dot.substr(dot.size() - 2), "}\n");

    json doc = ParseJson(Run({"--cdf", (base_ / "small.cdf").string(), "graph", "--json"}));
    EXPECT_EQ(doc["nodes"].size(), 3u);
    EXPECT_EQ(doc["edges"].size(), 2u);
}

// The target graph: an edge from each installed component to what its dependencies
// resolved to.
TEST_F(CliTest, GraphOfATargetFollowsResolvedLinks) {
    fs::path target = ExampleTarget();
    Result graph = Run(On(target, {"graph"}));
    ASSERT_EQ(graph.status, 0) << graph.err;
    EXPECT_TRUE(Contains(graph.out, "digraph \"target\"")) << graph.out;
    EXPECT_TRUE(Contains(
        graph.out,
        "\"{D26C5F8A-1B93-47E0-8C5D-6A4F0E2B913C}\" -> \"{6F1C2A40-3B7E-4D21-9A55-0C8E2B1D7A01}\""))
        << graph.out;
}

TEST_F(CliTest, StacksAreListedVerifiedAndApplied) {
    fs::path target = FreshTarget("ARM7");
    json stacks = ParseJson(Run(On(target, {"stacks", "--all", "--json"})));
    std::vector<std::string> offered;
    for (const json& stack : stacks["stacks"]) {
        if (stack["offered"] == true) offered.push_back(stack["title"]);
    }
    // The built-in empty stack is always offered; the motion cell needs Nimbus 12.0.
    EXPECT_EQ(offered, (std::vector<std::string>{"", "Logging Station"}));

    // Remote Console is built for PPC4 only: not a valid add-on on this ARM7 target.
    Result verify =
        Run(On(target, {"stack", "verify", "Logging Station", "--addon", "Remote Console"}));
    EXPECT_EQ(verify.status, 1) << verify.out << verify.err;
    Result apply = Run(
        On(target, {"stack", "apply", "logging station", "--addon", "Web Dashboard", "--apply"}));
    ASSERT_EQ(apply.status, 0) << apply.out << apply.err;
    json status = ParseJson(Run(On(target, {"status", "--json"})));
    EXPECT_EQ(status["currentStack"]["title"], "Logging Station");
    EXPECT_EQ(Titles(status["components"]),
              (std::vector<std::string>{"Core Runtime", "Data Logger", "Math Library",
                                        "Network Stack", "Web Dashboard"}));
}

TEST_F(CliTest, LinkedNamesWhatHangsTogether) {
    fs::path target = ExampleTarget();
    json dependents = ParseJson(Run(On(target, {"linked", "Core Runtime", "--json"})));
    EXPECT_EQ(dependents["itemKind"], "component");
    EXPECT_EQ(Titles(dependents["components"]), (std::vector<std::string>{"Diagnostics"}));

    json needs = ParseJson(Run(On(target, {"linked", "Data Logger", "--requirements", "--json"})));
    EXPECT_EQ(needs["itemKind"], "package");
    std::vector<std::string> titles = Titles(needs["packages"]);
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Network Stack"), titles.end())
        << needs.dump();
}

// Output the library cannot write is a failure, not a refusal, for check as for the change
// itself, and both give the same detail (operation, path, limit or system error): a
// configuration file over the 1 MiB limit (three large packages; a chain of 1,900 of 2,000
// generated packages) and, where the test may mount a small tmpfs, a full output folder.
// Nothing is left behind.
TEST_F(CliTest, OutputFailuresAreReportedAsFailures) {
    std::vector<std::string> big = {"--processor", "PPC4"};
    for (int i = 0; i < 3; ++i) {
        std::string name = "Big" + std::to_string(i);
        WriteFile(base_ / "big" / (name + ".cdf"),
                  "<?CDF VERSION=\"2.0\"?>\n<SOFTPKG NAME=\"" + name +
                      "\" VERSION=\"1.0\"><ABSTRACT>" + std::string(600000, 'x') +
                      "</ABSTRACT><IMPLEMENTATION></IMPLEMENTATION></SOFTPKG>\n");
        big.insert(big.end(), {"--cdf", (base_ / "big" / (name + ".cdf")).string()});
    }
    // 2,000 packages in 20 files, each Hidden package needing the one before it: "Pkg 1900"
    // brings 1,899 along, whose configuration entries pass the limit; "Pkg 10" fits.
    for (int file = 0; file < 20; ++file) {
        std::string text = "<?CDF VERSION=\"2.0\"?>\n<INSTALLATION>\n";
        for (int i = file * 100; i < file * 100 + 100; ++i) {
            const bool visible = i == 10 || i == 1900;
            const int needed = i - 1 == 10 ? i - 2 : i - 1;
            text += "<SOFTPKG NAME=\"PKG" + std::to_string(i) + "\" VERSION=\"1.0\" TYPE=\"" +
                    (visible ? "VISIBLE" : "HIDDEN") + "\"><TITLE>Pkg " + std::to_string(i) +
                    "</TITLE><ABSTRACT>" + std::string(400, 'x') + "</ABSTRACT><IMPLEMENTATION>";
            if (i > 0) {
                text += "<DEPENDENCY><SOFTPKG NAME=\"PKG" + std::to_string(needed) +
                        "\" VERSION=\"1.0\"/></DEPENDENCY>";
            }
            text += "</IMPLEMENTATION></SOFTPKG>\n";
        }
        WriteFile(base_ / "generated" / ("pkg" + std::to_string(file) + ".cdf"),
                  text + "</INSTALLATION>\n");
    }
    const std::vector<std::string> generated = {"--catalog", (base_ / "generated").string(),
                                                "--processor", "ARM7"};
    const std::string limit =
        "cannot write the configuration file /vtx-rt/system/config.cdf: it exceeds the "
        "configuration file size limit of 1048576 bytes (1 MiB)";
    const std::string accepted = "the planner accepts the request, but writing the change's ";

    struct Case {
        std::string what;
        std::vector<std::string> options;
        std::vector<std::string> request;
        fs::path out;
        std::string failure;  // in the first line of the check and of the change
        std::string detail;   // in the detail line of both
    };
    std::vector<Case> cases = {
        {"three large packages", big, {"Big0", "Big1", "Big2"}, base_ / "out", accepted, limit},
        {"1,900 generated packages", generated, {"Pkg 1900"}, base_ / "out", accepted, limit},
    };
    fs::path disk = base_ / "disk";
    fs::create_directories(disk);
    rtplan::test_support::SmallDisk smallDisk(disk.string());
    if (smallDisk.Mounted()) {
        smallDisk.Fill();
        cases.push_back(
            {"a full output folder",
             {"--catalog", catalog_.string(), "--target-root", ExampleTarget().string()},
             {"Data Logger"},
             disk / "out",
             accepted,
             "No space left on device"});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> details;
        for (const char* command : {"check install", "install"}) {
            std::vector<std::string> args = c.options;
            args.insert(args.end(), {"--out", c.out.string()});
            if (std::string(command) == "check install") {
                args.insert(args.end(), {"check", "install"});
            } else {
                args.push_back("install");
            }
            args.insert(args.end(), c.request.begin(), c.request.end());
            Result result = Run(args);
            EXPECT_EQ(result.status, 1) << command << '\n' << result.out << result.err;
            EXPECT_TRUE(Contains(result.err, c.failure)) << command << '\n' << result.err;
            EXPECT_FALSE(Contains(result.out + result.err, "Refused")) << result.out;
            EXPECT_FALSE(Contains(result.out, "Accepted")) << result.out;
            const std::string detail = Value(result.err, "  detail: ");
            EXPECT_TRUE(Contains(detail, c.detail)) << command << '\n' << result.err;
            details.push_back(detail);
            EXPECT_FALSE(fs::exists(c.out)) << command << " left its output folder";

            args.push_back("--json");
            json doc = ParseJson(Run(args));
            EXPECT_FALSE(doc.value("ok", true)) << command;
            EXPECT_TRUE(Contains(doc["error"].value("detail", ""), c.detail)) << doc.dump(2);
        }
        if (c.detail == limit) {
            // The check's detail is the change's own, without the name of the export.
            EXPECT_EQ("Install: " + details[0], details[1]);
        }
    }
    std::vector<std::string> small = big;
    small.insert(small.end(), {"check", "install", "Big0"});
    EXPECT_EQ(Run(small).status, 0);
    std::vector<std::string> shallow = generated;
    shallow.insert(shallow.end(), {"check", "install", "Pkg 10"});
    EXPECT_EQ(Run(shallow).status, 0);
}

// The full disk: a target on a 64 KiB file system that fills up in the middle of a run.
// The run stops at the failing send with what was done, what was not and the recovery
// command; status warns; a second run is refused; recover puts the target back byte for
// byte, and the kept plan runs once there is room. Needs root for the mount.
TEST_F(CliTest, FullDiskStopsTheRunAndRecoverPutsTheTargetBack) {
    fs::path disk = base_ / "disk";
    fs::create_directories(disk);
    rtplan::test_support::SmallDisk smallDisk(disk.string());
    if (!smallDisk.Mounted()) GTEST_SKIP() << "a small tmpfs needs root";
    fs::path target = disk / "target";
    ASSERT_EQ(Run({"init-target", target.string(), "--processor", "PPC4", "--os", "Nimbus",
                   "--os-version", "11.4"})
                  .status,
              0);
    ASSERT_EQ(Run(On(target, {"install", "Diagnostics", "--apply"})).status, 0);
    // Fill the file system up to four pages, fewer than the next change sends.
    smallDisk.Fill(4 * 4096);
    const auto before = rtplan::test_support::SnapshotFolder(target);

    Result failed = Run(On(target, {"install", "Data Logger", "--apply"}));
    EXPECT_EQ(failed.status, 1) << failed.out << failed.err;
    for (const char* part :
         {"Script failed at line", "No space left on device", "Not done (",
          "The target holds an unfinished change", "rtplan recover ", "The plan folder"}) {
        EXPECT_TRUE(Contains(failed.out, part)) << part << " in:\n" << failed.out;
    }
    EXPECT_FALSE(Contains(failed.out, "Refused")) << failed.out;
    EXPECT_FALSE(Contains(failed.out, "Script done")) << failed.out;
    Result status = Run(On(target, {"status"}));
    EXPECT_TRUE(Contains(status.out, "WARNING: target folder")) << status.out;
    Result again = Run(On(target, {"install", "Web Dashboard"}));
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(Contains(again.err, "unfinished change")) << again.err;

    std::string plan = Value(failed.out, "run it again with: rtplan apply ");
    ASSERT_FALSE(plan.empty()) << failed.out;
    Result discard = Run({"discard", plan});
    EXPECT_EQ(discard.status, 1) << "recovery needs the plan folder";
    EXPECT_TRUE(Contains(discard.err, "holds the unfinished run of this plan")) << discard.err;

    Result recover = Run({"recover", target.string()});
    ASSERT_EQ(recover.status, 0) << recover.out << recover.err;
    EXPECT_TRUE(Contains(recover.out, "is as it was before the run")) << recover.out;
    EXPECT_EQ(rtplan::test_support::SnapshotFolder(target), before);

    fs::remove(disk / "filler");
    Result retry = Run({"apply", plan});
    EXPECT_EQ(retry.status, 0) << retry.out << retry.err;
    EXPECT_FALSE(fs::exists(plan)) << "a finished run removes its plan folder";
    EXPECT_EQ(ReadFile(target / "vtx-rt/apps/datalogger.app"),
              ReadFile(catalog_ / "apps/files/datalogger-1.1.app"));
}

// Two plans from one state: once the first has run, the second is stale and refused with
// the target unchanged; plans shows it as stale and discard removes it.
TEST_F(CliTest, ASecondPlanFromTheSameStateIsStale) {
    fs::path target = ExampleTarget();
    Result first = Run(On(target, {"install", "Data Logger"}));
    Result second = Run(On(target, {"uninstall", "Diagnostics"}));
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    json listed = ParseJson(Run({"--out", (base_ / "out").string(), "plans", "--json"}));
    ASSERT_EQ(listed["plans"].size(), 2u);
    for (const json& plan : listed["plans"]) EXPECT_EQ(plan["state"], "ready") << plan.dump();

    ASSERT_EQ(Run({"apply", PlanFolder(first.out)}).status, 0);
    const auto before = rtplan::test_support::SnapshotFolder(target);
    Result stale = Run({"run-script", ScriptPath(second.out), "--target-root", target.string()});
    EXPECT_EQ(stale.status, 1);
    EXPECT_TRUE(Contains(stale.err, "is stale")) << stale.err;
    EXPECT_TRUE(Contains(stale.err, "the target's configuration /vtx-rt/system/config.cdf changed"))
        << stale.err;
    EXPECT_EQ(rtplan::test_support::SnapshotFolder(target), before);
    EXPECT_EQ(Run({"apply", PlanFolder(second.out)}).status, 1);

    listed = ParseJson(Run({"--out", (base_ / "out").string(), "plans", "--json"}));
    ASSERT_EQ(listed["plans"].size(), 1u);
    EXPECT_EQ(listed["plans"][0]["state"].get<std::string>().rfind("stale: ", 0), 0u);
    ASSERT_EQ(Run({"discard", PlanFolder(second.out)}).status, 0);
    EXPECT_TRUE(fs::is_empty(base_ / "out"));
}

// A script with no plan.json beside it runs only with --no-plan-check, and then its ldel
// lines reach only the planner's files in its own folder.
TEST_F(CliTest, HandMadeScriptsNeedNoPlanCheckAndDeleteOnlyTheirOwnOutput) {
    fs::path target = FreshTarget("PPC4");
    WriteFile(base_ / "some/folder/rtcfg-mydata.txt", "precious");
    WriteFile(base_ / "mine/rtcfg-own.txt", "own output");
    struct Case {
        std::string ldel;
        bool noPlanCheck;
        int status;
        std::string expected;  // in stdout or stderr
    };
    const Case cases[] = {
        {(base_ / "mine/rtcfg-own.txt").string(), false, 1, "has no plan.json beside it"},
        {(base_ / "some/folder/rtcfg-mydata.txt").string(), true, 1,
         "not in this plan's output folder"},
        {(base_ / "mine/rtcfg-own.txt").string(), true, 0, "Script done"},
    };
    for (const Case& c : cases) {
        WriteFile(base_ / "mine/script.txt", "mkdir\t/vtx-rt\nldel\t" + c.ldel + "\n");
        std::vector<std::string> args = {"run-script", (base_ / "mine/script.txt").string(),
                                         "--target-root", target.string()};
        if (c.noPlanCheck) args.push_back("--no-plan-check");
        Result result = Run(args);
        EXPECT_EQ(result.status, c.status) << c.ldel << result.out << result.err;
        EXPECT_TRUE(Contains(result.out + result.err, c.expected)) << result.out << result.err;
        EXPECT_EQ(fs::exists(target / "vtx-rt"), c.status == 0);
    }
    EXPECT_EQ(ReadFile(base_ / "some/folder/rtcfg-mydata.txt"), "precious");
    EXPECT_FALSE(fs::exists(base_ / "mine/rtcfg-own.txt"));
}

// init-target on a populated target says what it would overwrite and changes nothing;
// --force overwrites the facts.
TEST_F(CliTest, InitTargetRefusesAPopulatedTargetUnlessForced) {
    fs::path target = ExampleTarget();
    const auto before = rtplan::test_support::SnapshotFolder(target);
    std::vector<std::string> init = {"init-target", target.string(), "--processor",  "PPC4",
                                     "--os",        "Nimbus",        "--os-version", "11.4"};
    Result refused = Run(init);
    EXPECT_EQ(refused.status, 1);
    for (const char* part : {"is already a target folder: processor ARM7, OS Nimbus 11.4",
                             "would become processor PPC4", "--force"}) {
        EXPECT_TRUE(Contains(refused.err, part)) << part << " in:\n" << refused.err;
    }
    auto after = rtplan::test_support::SnapshotFolder(target);
    after.erase(".rtplan-lock");
    EXPECT_EQ(after, before);
    init.push_back("--force");
    Result forced = Run(init);
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_TRUE(Contains(forced.out, "Overwritten: ")) << forced.out;
    EXPECT_EQ(ParseJson(Run(On(target, {"status", "--json"})))["target"]["processor"], "PPC4");
}

// While another process holds the target folder, a change with --no-wait fails at once
// and changes nothing.
TEST_F(CliTest, ALockedTargetIsLeftAloneWithNoWait) {
    fs::path target = ExampleTarget();
    int fd = ::open((target / ".rtplan-lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const auto before = rtplan::test_support::SnapshotFolder(target);
    Result result = Run(On(target, {"install", "Data Logger", "--apply", "--no-wait"}));
    ::close(fd);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(Contains(result.err, "is in use by another rtplan")) << result.err;
    EXPECT_EQ(rtplan::test_support::SnapshotFolder(target), before);
    EXPECT_FALSE(fs::exists(base_ / "out"));
}

// A target folder this user cannot write (here a read-only mount; needs root): a plan is
// still made, without the lock; applying it fails, naming the operation and the error.
TEST_F(CliTest, AReadOnlyTargetIsPlannedForButNotChanged) {
    fs::path writable = ExampleTarget();
    fs::path target = base_ / "read-only";
    fs::create_directories(target);
    if (::geteuid() != 0 ||
        ::mount(writable.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "a read-only bind mount needs root";
    struct Unmount {
        fs::path path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{target};
    ASSERT_EQ(::mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
              0);
    Result planned = Run(On(target, {"install", "Data Logger"}));
    EXPECT_EQ(planned.status, 0) << planned.out << planned.err;
    EXPECT_TRUE(Contains(planned.err, "planning without the lock")) << planned.err;
    Result applied = Run({"apply", PlanFolder(planned.out)});
    EXPECT_EQ(applied.status, 1) << applied.out;
    EXPECT_TRUE(Contains(applied.err, "open lock file " + (target / ".rtplan-lock").string() +
                                          " failed: Read-only file system"))
        << applied.err;
}

// A case folder replays its request anywhere with the same result, and says so when the
// result differs.
TEST_F(CliTest, DumpCaseWritesAFolderThatRunCaseReplays) {
    fs::path target = ExampleTarget();
    fs::path folder = base_ / "case";
    Result dump = Run({"--catalog", catalog_.string(), "--target-root", target.string(), "--out",
                       folder.string(), "dump-case", "check", "install", "Web Dashboard"});
    ASSERT_EQ(dump.status, 0) << dump.out << dump.err;
    EXPECT_TRUE(Contains(dump.out, "refused: MissingRequired")) << dump.out;
    EXPECT_TRUE(fs::is_regular_file(folder / "config.cdf"));
    fs::copy(folder, base_ / "elsewhere", fs::copy_options::recursive);
    fs::remove_all(folder);
    Result same = Run({"run-case", (base_ / "elsewhere").string()});
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    EXPECT_TRUE(Contains(same.out, "Same result as recorded")) << same.out;
    // Another package in the request: accepted, not what was recorded.
    json kase = json::parse(ReadFile(base_ / "elsewhere/case.json"));
    kase["request"]["names"] = {"Data Logger"};
    WriteFile(base_ / "elsewhere/case.json", kase.dump());
    Result differs = Run({"run-case", (base_ / "elsewhere").string()});
    EXPECT_EQ(differs.status, 1) << differs.out;
    EXPECT_TRUE(Contains(differs.out, "Differs from the recorded result")) << differs.out;
}

// A write that fails on a full disk (a small tmpfs; needs root) takes back what init-target
// and dump-case made: folders they made go again, an existing target or an empty --out folder
// stays as it was, and the message says which.
TEST_F(CliTest, FailedWritesTakeBackWhatTheyMade) {
    fs::path disk = base_ / "disk";
    fs::create_directories(disk);
    rtplan::test_support::SmallDisk smallDisk(disk.string());
    if (!smallDisk.Mounted()) GTEST_SKIP() << "a small tmpfs needs root";
    auto init = [](const fs::path& folder, bool force) {
        std::vector<std::string> args = {"init-target", folder.string(), "--processor",  "PPC4",
                                         "--os",        "Nimbus",        "--os-version", "11.4"};
        if (force) args.push_back("--force");
        return args;
    };
    const fs::path example = ExampleTarget();
    auto dump = [this, &example](const fs::path& folder) {
        return std::vector<std::string>{
            "--catalog",     catalog_.string(), "--target-root", example.string(), "--out",
            folder.string(), "dump-case",       "check",         "install",        "Web Dashboard"};
    };
    const fs::path existing = disk / "target";
    ASSERT_EQ(Run(init(existing, false)).status, 0);
    fs::create_directories(disk / "empty");
    smallDisk.Fill();
    const auto before = rtplan::test_support::SnapshotFolder(existing);

    struct Case {
        const char* what;
        std::vector<std::string> args;
        fs::path gone;  // empty: nothing must go
        std::string said;
    };
    const Case cases[] = {
        {"init-target of a new folder", init(disk / "new/deeper/target", false), disk / "new",
         "removed " + (disk / "new").string() + ", which it had made"},
        {"init-target --force over a target",
         init(existing, true),
         {},
         existing.string() + " is as it was before"},
        {"dump-case into a new folder", dump(disk / "case"), disk / "case",
         "removed " + (disk / "case").string() + ", which it had made"},
        {"dump-case into an empty folder",
         dump(disk / "empty"),
         {},
         (disk / "empty").string() + " is as it was before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result result = Run(c.args);
        EXPECT_EQ(result.status, 1) << result.out << result.err;
        for (const std::string& part : {std::string(" failed: No space left on device"), c.said}) {
            EXPECT_TRUE(Contains(result.err, part)) << part << " in:\n" << result.err;
        }
        if (!c.gone.empty()) {
            EXPECT_FALSE(fs::exists(c.gone));
        }
    }
    EXPECT_EQ(rtplan::test_support::SnapshotFolder(existing), before);
    EXPECT_TRUE(fs::is_empty(disk / "empty"));
}

// stack lock records what a stack resolves to; stack apply --lock applies exactly that or
// refuses with what differs, leaving no plan folder.
TEST_F(CliTest, StackLockHoldsAStackToItsPackages) {
    fs::path target = FreshTarget("ARM7");
    fs::path lock = base_ / "logging.lock";
    Result locked = Run({"--catalog", catalog_.string(), "--target-root", target.string(), "--out",
                         lock.string(), "stack", "lock", "Logging Station"});
    ASSERT_EQ(locked.status, 0) << locked.err;
    EXPECT_EQ(ParseJson(Result{0, ReadFile(lock), ""})["packages"].size(), 4u);
    Result differs = Run(On(target, {"stack", "apply", "Logging Station", "--addon",
                                     "Web Dashboard", "--lock", lock.string()}));
    EXPECT_EQ(differs.status, 1);
    EXPECT_TRUE(Contains(differs.out, "Web Dashboard 1.2 would be installed")) << differs.out;
    EXPECT_TRUE(!fs::exists(base_ / "out") || fs::is_empty(base_ / "out"));
    Result applied =
        Run(On(target, {"stack", "apply", "Logging Station", "--lock", lock.string(), "--apply"}));
    EXPECT_EQ(applied.status, 0) << applied.out << applied.err;
}

TEST_F(CliTest, EveryCommandHasHelp) {
    const std::vector<std::vector<std::string>> commands = {{"packages"},
                                                            {"show"},
                                                            {"status"},
                                                            {"check", "install"},
                                                            {"check", "uninstall"},
                                                            {"check", "change"},
                                                            {"install"},
                                                            {"uninstall"},
                                                            {"change"},
                                                            {"uninstall-all"},
                                                            {"stacks"},
                                                            {"stack", "show"},
                                                            {"stack", "verify"},
                                                            {"stack", "apply"},
                                                            {"linked"},
                                                            {"graph"},
                                                            {"run-script"},
                                                            {"init-target"},
                                                            {"apply"},
                                                            {"plans"},
                                                            {"discard"},
                                                            {"recover"},
                                                            {"dump-case"},
                                                            {"run-case"},
                                                            {"stack", "lock"}};
    for (std::vector<std::string> command : commands) {
        command.push_back("--help");
        Result result = Run(command);
        EXPECT_EQ(result.status, 0) << command[0];
        EXPECT_TRUE(Contains(result.out, "Usage: rtplan")) << result.out;
    }
    Result version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("rtplan ", 0), 0u) << version.out;
    EXPECT_EQ(Run({"no-such-command"}).status, 2);
    EXPECT_EQ(Run({}).status, 2);
}

// Bad catalogue input is reported: lint lists each problem with file, line and severity and
// exits 1 on an error; the commands that read the catalogue say so in one line; a --cdf file
// that gives nothing is a usage error.
TEST_F(CliTest, LintReportsWhatTheReaderPassesOver) {
    const fs::path catalog = fs::path(base_) / "bad-catalog";
    fs::copy(catalog_, catalog, fs::copy_options::recursive);
    const std::string runtime = ReadFile(catalog / "runtime" / "runtime.cdf");
    WriteFile(catalog / "runtime" / "runtime.cdf", runtime.substr(0, runtime.size() / 2));
    WriteFile(catalog / "misspelt.cdf",
              "<SOFTPKG NAME=\"m\" VERSION=\"abc\"><IMPLEMENTATION/></SOFTPGK>\n");
    WriteFile(catalog / "garbage.cdf", std::string("\x01\x02\xfe", 3));

    const Result clean = Run({"lint", "--catalog", catalog_.string()});
    EXPECT_EQ(clean.status, 0) << clean.out;
    EXPECT_TRUE(Contains(clean.out, "0 errors, 0 warnings")) << clean.out;

    const Result lint = Run({"lint", "--catalog", catalog.string()});
    EXPECT_EQ(lint.status, 1);
    EXPECT_TRUE(Contains(lint.out, "runtime.cdf:")) << lint.out;
    EXPECT_TRUE(Contains(lint.out, ": error: ")) << lint.out;
    EXPECT_TRUE(Contains(lint.out, "[unterminatedElement]")) << lint.out;
    EXPECT_TRUE(Contains(lint.out, "misspelt.cdf:1: error: ")) << lint.out;
    EXPECT_TRUE(Contains(lint.out, "[badVersion]")) << lint.out;
    EXPECT_TRUE(Contains(lint.out, "garbage.cdf: warning: ")) << lint.out;

    const Result packages = Run({"packages", "--catalog", catalog.string()});
    EXPECT_EQ(packages.status, 0);
    EXPECT_TRUE(Contains(packages.err, "3 catalogue files have problems: run rtplan lint"))
        << packages.err;
    EXPECT_FALSE(Contains(Run({"packages", "--catalog", catalog_.string()}).err, "problems"));

    const Result garbage = Run({"packages", "--cdf", (catalog / "garbage.cdf").string()});
    EXPECT_EQ(garbage.status, 2) << garbage.err;
    // A file of stacks only gives no packages, and that is fine.
    EXPECT_EQ(Run({"packages", "--cdf", (catalog_ / "apps" / "stacks.cdf").string()}).status, 0);
}

// A mistyped or missing command word is named, with the nearest command when one is close.
TEST_F(CliTest, UnknownCommandsNameTheNearestOne) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;  // in stderr
    };
    const Case cases[] = {
        {{"instal"}, "rtplan: unknown command 'instal'; did you mean 'install'?"},
        {{"--catalog", catalog_.string(), "bogus-command"},
         "unknown command 'bogus-command'; the commands are packages, show, status, check,"},
        {{"check", "everything"},
         "unknown command 'check everything'; the commands of 'check' are "
         "install, uninstall, change\n"},
        {{"check", "instal", "Data Logger"},
         "unknown command 'check instal'; did you mean 'check install'?"},
        {{"--out", "stacks", "stak", "show", "x"}, "unknown command 'stak'; did you mean 'stack'?"},
        {{"stack"}, "'stack' needs one of show, verify, apply"},
        {{"--json-typo"}, "no command given; the commands are packages, show, status,"},
    };
    for (const Case& c : cases) {
        Result result = Run(c.args);
        EXPECT_EQ(result.status, 2) << c.args[0];
        EXPECT_TRUE(Contains(result.err, c.expected)) << result.err;
        EXPECT_FALSE(Contains(result.err, "A subcommand is required")) << result.err;
    }
    Result json = Run({"instal", "--json"});
    EXPECT_EQ(ParseJson(json)["error"]["message"],
              "unknown command 'instal'; did you mean 'install'?");
}

// Variants of one package for different targets: the message names what tells them apart.
TEST_F(CliTest, AmbiguityNamesWhatNarrowsIt) {
    Result ambiguous = Run({"--catalog", catalog_.string(), "show", "Core Runtime"});
    EXPECT_EQ(ambiguous.status, 2);
    EXPECT_TRUE(Contains(ambiguous.err, "variants of one package for different targets"))
        << ambiguous.err;
    EXPECT_TRUE(Contains(ambiguous.err, "--processor (PPC4, ARM7)")) << ambiguous.err;
    EXPECT_FALSE(Contains(ambiguous.err, "GUID")) << "a GUID names both variants";
    Result narrowed =
        Run({"--catalog", catalog_.string(), "--processor", "ARM7", "show", "Core Runtime"});
    EXPECT_EQ(narrowed.status, 0) << narrowed.err;
    EXPECT_TRUE(Contains(narrowed.out, "Core Runtime 3.2")) << narrowed.out;
}

// show tells how strictly each dependency asks for its version, in the order the package
// declares them, and the files the package sends.
TEST_F(CliTest, ShowTellsTheKindOfEachDependency) {
    json doc =
        ParseJson(Run({"--catalog", catalog_.string(), "show", "Motion Controller", "--json"}));
    struct Case {
        std::string title;
        std::string kind;
        std::string bound;
        std::string accepts;
    };
    const Case cases[] = {
        {"CAN Bus Driver", "exact", "= 1.4", "exactly 1.4"},
        {"Core Runtime", "loose", ">= 3.2", "3.2 or later"},
        {"Math Library", "strict", "5.0 or compatible with 5.0", "5.0 or one compatible with it"},
    };
    ASSERT_EQ(doc["dependencies"].size(), std::size(cases)) << doc.dump(2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const json& dependency = doc["dependencies"][i];
        const Case& c = cases[i];
        EXPECT_EQ(dependency["title"], c.title) << i;
        EXPECT_EQ(dependency["kind"], c.kind) << c.title;
        EXPECT_EQ(dependency["bound"], c.bound) << c.title;
        EXPECT_EQ(dependency["accepts"], c.accepts) << c.title;
        EXPECT_TRUE(dependency["name"].is_string() && dependency["version"].is_string())
            << dependency;
    }
    const json files = doc["files"];
    ASSERT_FALSE(files.empty()) << doc.dump(2);
    EXPECT_EQ(files[0], (json{{"target", "/vtx-rt/apps/motion.app"},
                              {"fileName", "files/motion-2.3.app"},
                              {"version", "2.3"},
                              {"kind", "normal"}}));
    Result text = Run({"--catalog", catalog_.string(), "show", "Motion Controller"});
    EXPECT_TRUE(Contains(text.out, "KIND    ACCEPTS")) << text.out;
    EXPECT_TRUE(Contains(text.out, "CAN Bus Driver  exact   exactly 1.4")) << text.out;
}

// An installed component that no catalogue holds: its dependencies keep the kind it was
// installed with, and its files are the target files it owns.
TEST_F(CliTest, ShowOfAnInstalledComponentGivesItsKinds) {
    fs::path target = ExampleTarget();
    fs::path config = target / "vtx-rt/system/config.cdf";
    std::string text = ReadFile(config);
    const std::string plain = "<DEPENDENCY>";
    ASSERT_NE(text.find(plain), std::string::npos) << text;
    text.replace(text.find(plain), plain.size(), "<DEPENDENCY TYPE=\"STRICT\">");
    WriteFile(config, text);
    fs::create_directories(base_ / "empty");
    std::vector<std::string> args = {"--catalog",     (base_ / "empty").string(),
                                     "--target-root", target.string(),
                                     "show",          "Diagnostics"};
    Result shown = Run(args);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_TRUE(Contains(shown.out, "Core Runtime  strict  3.1 or one compatible with it"))
        << shown.out;
    args.push_back("--json");
    json doc = ParseJson(Run(args));
    ASSERT_EQ(doc["dependencies"].size(), 1u) << doc.dump(2);
    EXPECT_EQ(doc["dependencies"][0]["kind"], "strict");
    EXPECT_EQ(doc["dependencies"][0]["bound"], "3.1 or compatible with 3.1");
    EXPECT_EQ(doc["files"], (json::array({json{{"target", "/vtx-rt/apps/diag.app"},
                                               {"fileName", nullptr},
                                               {"version", "4.0"},
                                               {"kind", nullptr}}})));
}

// Small things that read alike everywhere: the item itself in a linked listing, an empty
// device group, a title that names its version.
TEST_F(CliTest, ListingsSayWhatTheyShow) {
    fs::path target = ExampleTarget();
    Result linked = Run(On(target, {"linked", "Data Logger", "--requirements"}));
    EXPECT_TRUE(Contains(linked.out, "Data Logger (itself)")) << linked.out;
    json needs = ParseJson(Run(On(target, {"linked", "Data Logger", "--requirements", "--json"})));
    for (const json& package : needs["packages"])
        EXPECT_EQ(package.value("itself", false), package["title"] == "Data Logger") << package;

    fs::path fresh = FreshTarget("PPC4");
    Result status = Run(On(fresh, {"status"}));
    EXPECT_TRUE(Contains(status.out, "device group (none)")) << status.out;
    Result init = Run({"init-target", (base_ / "other").string(), "--processor", "ARM7", "--os",
                       "Nimbus", "--os-version", "11.4"});
    EXPECT_TRUE(Contains(init.out, "device group (none)")) << init.out;

    Result graph = Run({"--catalog", catalog_.string(), "graph"});
    EXPECT_TRUE(Contains(graph.out, "\"Nimbus\" [label=\"Nimbus RTOS 12.1\", tooltip"))
        << graph.out;
    Result refused = Run(On(fresh, {"check", "install", "Motion Controller"}));
    EXPECT_FALSE(Contains(refused.out, "12.1 12.1")) << refused.out;
}

// A configuration or INI file that is there but cannot be read (here a folder in its place)
// stops every command that reads the target, naming the file and the system's error: it is
// never taken for a new target or a target without settings.
TEST_F(CliTest, UnreadableTargetFilesStopTheCommand) {
    struct Case {
        std::string file;  // below the target folder
        std::string message;
    };
    const Case cases[] = {
        {"vtx-rt/system/config.cdf",
         "reading the target's configuration failed: /vtx-rt/system/config.cdf: read "},
        {"vtx-rt.ini", "reading the target's INI files failed: /vtx-rt.ini: read "},
    };
    for (const Case& c : cases) {
        fs::path target = ExampleTarget();
        fs::remove(target / c.file);
        fs::create_directories(target / c.file);
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"status"},
              std::vector<std::string>{"install", "Data Logger"}}) {
            Result result = Run(On(target, command));
            EXPECT_EQ(result.status, 1) << c.file << ' ' << command[0] << '\n' << result.out;
            EXPECT_TRUE(Contains(
                result.err, c.message + (target / c.file).string() + " failed: Is a directory"))
                << result.err;
            EXPECT_FALSE(fs::exists(base_ / "out")) << c.file << ' ' << command[0];
        }
        fs::remove_all(target);
    }
}

// An output folder that cannot be used says why.
TEST_F(CliTest, OutputFolderProblemsSayWhy) {
    WriteFile(base_ / "a-file", "x");
    struct Case {
        fs::path out;
        std::string reason;
    };
    std::vector<Case> cases = {
        {base_ / "a-file", "it is not a folder"},
        {base_ / "a-file" / "below", "it is missing and cannot be made (Not a directory)"},
    };
    if (::geteuid() != 0) {
        fs::create_directories(base_ / "locked");
        fs::permissions(base_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({base_ / "locked", "Permission denied"});
    }
    for (const Case& c : cases) {
        Result result = Run({"--catalog", catalog_.string(), "--out", c.out.string(), "packages"});
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(
            Contains(result.err, "cannot use output folder " + c.out.string() + ": " + c.reason))
            << result.err;
    }
}

// Colour on a terminal only, and never with NO_COLOR unless asked for with --color.
TEST_F(CliTest, ColourFollowsTheTerminal) {
    fs::path target = ExampleTarget();
    const Environment plain = {{"NO_COLOR", std::nullopt}, {"TERM", std::string("xterm")}};
    const Environment noColor = {{"NO_COLOR", std::string("1")}, {"TERM", std::string("xterm")}};
    struct Case {
        std::vector<std::string> extra;
        Environment environment;
        bool terminal;
        bool coloured;
    };
    const Case cases[] = {
        {{}, plain, true, true},
        {{}, plain, false, false},
        {{}, noColor, true, false},
        {{"--color", "never"}, plain, true, false},
        {{"--color", "always"}, noColor, false, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = On(target, {"check", "install", "Web Dashboard"});
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Result result = Run(args, c.environment, c.terminal);
        EXPECT_EQ(result.status, 1) << result.out << result.err;
        EXPECT_TRUE(Contains(result.out, "Refused:")) << result.out;
        EXPECT_EQ(Contains(result.out, "\033["), c.coloured)
            << "terminal " << c.terminal << ": " << result.out;
    }
}

// --quiet leaves the verdicts, results and errors; --verbose tells what was read and written.
TEST_F(CliTest, QuietAndVerbose) {
    fs::path target = FreshTarget("PPC4");
    Result quiet = Run(On(target, {"-q", "install", "Data Logger", "--apply"}));
    ASSERT_EQ(quiet.status, 0) << quiet.out << quiet.err;
    EXPECT_TRUE(Contains(quiet.out, "Action script: ")) << quiet.out;
    EXPECT_TRUE(Contains(quiet.out, "Script done:")) << quiet.out;
    EXPECT_FALSE(Contains(quiet.out, "Change planned")) << quiet.out;
    EXPECT_FALSE(Contains(quiet.out, "  send ")) << quiet.out;

    Result refused = Run(On(target, {"--quiet", "check", "install", "Motion Controller"}));
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Contains(refused.out, "Refused: OS update is required.")) << refused.out;
    EXPECT_FALSE(Contains(refused.out, "WHO")) << refused.out;

    Result verbose = Run(On(target, {"--verbose", "status"}));
    EXPECT_EQ(verbose.status, 0);
    EXPECT_TRUE(Contains(verbose.err, "rtplan: catalogue: 21 package(s) from the folder"))
        << verbose.err;
    EXPECT_TRUE(Contains(verbose.err, "rtplan: output folder: ")) << verbose.err;
    EXPECT_TRUE(Contains(verbose.err, "rtplan: INI file /vtx-rt.ini from ")) << verbose.err;
    EXPECT_FALSE(Contains(Run(On(target, {"status"})).err, "rtplan:"));

    EXPECT_EQ(Run({"-q", "-v", "packages"}).status, 2);
}

// The bash completion written by the tool completes commands, options and the names of the
// catalogue and target given on the line.
TEST_F(CliTest, BashCompletionCompletesCommandsOptionsAndNames) {
    Result script = Run({"completion", "bash"});
    ASSERT_EQ(script.status, 0) << script.err;
    WriteFile(base_ / "rtplan.bash", script.out);
    fs::path target = ExampleTarget();
    const std::string catalog = catalog_.string();
    struct Case {
        std::vector<std::string> words;  // after the tool; the last is completed
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {{"ins"}, {"install"}},
        {{"check", ""}, {"install", "uninstall", "change"}},
        {{"stack", "v"}, {"verify"}},
        {{"--cat"}, {"--catalog"}},
        {{"install", "--ap"}, {"--apply"}},
        {{"--catalog", catalog, "show", "da"}, {"Data\\ Logger"}},
        {{"--catalog", catalog, "install", "\"Web"}, {"\"Web Dashboard\""}},
        {{"--catalog", catalog, "--target-root", target.string(), "uninstall", ""},
         {"Core\\ Runtime", "Diagnostics"}},
        {{"--catalog", catalog, "stack", "apply", "M"}, {"Motion\\ Cell"}},
        {{"--catalog", catalog, "change", "--add", "Remote"}, {"Remote\\ Console"}},
    };
    for (const Case& c : cases) {
        std::string words = "'" RTPLAN_TOOL_PATH "'";
        for (const std::string& word : c.words) words += " '" + word + "'";
        std::string program = "source '" + (base_ / "rtplan.bash").string() + "'; COMP_WORDS=(" +
                              words + "); COMP_CWORD=" + std::to_string(c.words.size()) +
                              "; _rtplan; printf '%s\\n' \"${COMPREPLY[@]}\"";
        Result result = RunProgram(base_, {"/bin/bash", "-c", program});
        EXPECT_EQ(result.status, 0) << result.err;
        std::vector<std::string> offered;
        for (std::size_t start = 0, end; start < result.out.size(); start = end + 1) {
            end = result.out.find('\n', start);
            if (end > start) offered.push_back(result.out.substr(start, end - start));
        }
        std::vector<std::string> expected = c.offered;
        std::sort(offered.begin(), offered.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(offered, expected) << c.words.back() << "\n" << result.err;
    }
}

// The zsh completion is the bash one run through zsh's bashcompinit (checked where zsh is
// installed): the same function completes the same names there.
TEST_F(CliTest, ZshCompletionRunsTheSameFunction) {
    if (!fs::exists("/bin/zsh")) GTEST_SKIP() << "zsh is not installed";
    Result script = Run({"completion", "zsh"});
    ASSERT_EQ(script.status, 0) << script.err;
    EXPECT_EQ(script.out.rfind("#compdef rtplan\n", 0), 0u);
    WriteFile(base_ / "_rtplan", script.out);
    std::string program =
        "autoload -U compinit && compinit -u -d '" + (base_ / "zcompdump").string() +
        "'; source '" + (base_ / "_rtplan").string() +
        "'; emulate -L sh; setopt kshglob noshglob braceexpand; COMP_WORDS=('" RTPLAN_TOOL_PATH
        "' --catalog '" +
        catalog_.string() +
        "' stack show M); COMP_CWORD=5; _rtplan; print -l -- \"${COMPREPLY[@]}\"";
    Result result = RunProgram(base_, {"/bin/zsh", "-f", "-c", program});
    EXPECT_EQ(result.status, 0) << result.err;
    // zsh takes the quoting off the offered words itself.
    std::string offered = result.out;
    offered.erase(std::remove(offered.begin(), offered.end(), '\\'), offered.end());
    EXPECT_EQ(offered, "Motion Cell\n") << result.err;
}

}  // namespace

#else

TEST(CliTest, NeedsTheTool) { GTEST_SKIP() << "the rtplan tool is not part of this build"; }

#endif
