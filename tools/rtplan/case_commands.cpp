// SPDX-License-Identifier: Apache-2.0
// dump-case, run-case, stack lock and the lock check of stack apply.
#include "case_commands.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <set>
#include <sstream>
#include <system_error>

#include "file_io.h"
#include "folder_in_progress.h"
#include "library_calls.h"
#include "name_lookup.h"
#include "plan_folder.h"
#include "query_commands.h"
#include "tool_error.h"

// Packs a planner request with its input files into a folder that can be replayed elsewhere, and
// records or checks the packages a stack resolves to. Dumping copies the inputs, writes the case
// file and then starts this same program as a child, which replays the folder and stores the
// result in that file. A later replay compares its own result with the stored one. The lock check
// compares a lock file with what is installed in the session's configuration, so the stack must
// have been applied there before.
extern char** environ;

namespace rtplan::tool {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCaseFileName = "case.json";
// RunCaseCommand refuses a case file with any other number, so raising it shuts out the folders
// already written.
constexpr int kCaseFormat = 1;
// MatchesStackLock refuses a lock with any other number, in the same way.
constexpr int kLockFormat = 1;

// The arguments of a request as the case file keeps them.
struct ListField {
    const char* key;
    // A pointer to a member lets one table serve both ArgsJson and ArgsFromJson, so the key
    // written and the key read cannot differ.
    std::vector<std::string> CommandArgs::*field;
};
struct FlagField {
    const char* key;
    bool CommandArgs::*field;
};
// An argument of a planner command that is missing from these tables is lost without a message
// when a case is replayed, so a new list or flag in CommandArgs needs its entry here.
const ListField kListFields[] = {
    {"names", &CommandArgs::names}, {"remove", &CommandArgs::remove},
    {"add", &CommandArgs::add},     {"addons", &CommandArgs::addons},
    {"with", &CommandArgs::with},   {"without", &CommandArgs::without},
};
// The keys are part of the case format and need not match the field: "package" stands for
// asPackage.
const FlagField kFlagFields[] = {
    {"all", &CommandArgs::all},
    {"requirements", &CommandArgs::requirements},
    {"visibleOnly", &CommandArgs::visibleOnly},
    {"allLinks", &CommandArgs::allLinks},
    {"package", &CommandArgs::asPackage},
    {"packagesGraph", &CommandArgs::packagesGraph},
};

// Only what was given is written: names {"a"} with all set becomes the command, "names": ["a"] and
// "all": true. Empty lists and flags that are off are left out, and ArgsFromJson fills them in
// again.
Json ArgsJson(const CommandArgs& args) {
    Json request = {{"command", args.command}};
    for (const ListField& list : kListFields) {
        if (!(args.*list.field).empty()) request[list.key] = args.*list.field;
    }
    for (const FlagField& flag : kFlagFields) {
        if (args.*flag.field) request[flag.key] = true;
    }
    if (!args.stack.empty()) request["stack"] = args.stack;
    return request;
}

// The reverse of ArgsJson: a missing key gives an empty list, false or an empty string. A key that
// holds another type makes value() throw.
CommandArgs ArgsFromJson(const Json& request) {
    CommandArgs args;
    args.command = request.value("command", "");
    for (const ListField& list : kListFields)
        args.*list.field = request.value(list.key, std::vector<std::string>());
    for (const FlagField& flag : kFlagFields) args.*flag.field = request.value(flag.key, false);
    args.stack = request.value("stack", "");
    return args;
}

// A failure is thrown as a ToolError, so that the enclosing TakeBackOnError in DumpCaseCommand can
// undo what was made so far.
void CopyInto(const fs::path& from, const fs::path& to) {
    std::string text;
    std::string problem;
    if (!ReadFileText(from, text, problem) || !WriteFileReplacing(to, text, problem))
        throw ToolError(kExitFailed, "dump-case failed: " + problem);
}

// What a request answers, without what differs from one run to the next (the paths of
// plan folders and scripts, the configuration file read).
Json Comparable(Json doc) {
    // These keys would make each replay differ from the recorded result even when the plan is the
    // same. Erasing a key that an object lacks does nothing.
    for (const char* key : {"planFolder", "script", "configuration"}) doc.erase(key);
    return doc;
}

// Runs the request of a case folder in this process and returns its result.
Json RunCase(const fs::path& folder, const Json& kase) {
    // The case is turned back into the options of an ordinary command line, so the replay takes
    // the same way through RunCommand as a request typed by hand.
    Invocation invocation;
    CommonOptions& common = invocation.common;
    // The file names are relative to the case folder, which is why the folder can be moved. Their
    // order is kept, as it is the order in which the catalogue was read.
    for (const Json& file : kase.value("catalogue", Json::array()))
        common.cdfs.push_back((folder / file.get<std::string>()).string());
    // DumpCaseCommand writes null when there was no configuration; the option then stays unset.
    if (kase.contains("configuration") && kase["configuration"].is_string())
        common.config = (folder / kase["configuration"].get<std::string>()).string();
    const Json& target = kase.value("target", Json::object());
    common.processor = target.value("processor", "");
    common.os = target.value("os", "");
    common.osVersion = target.value("osVersion", "");
    common.deviceGroup = target.value("deviceGroup", "");
    for (const Json& ini : kase.value("iniFiles", Json::array())) {
        // Builds the form TARGET=FILE: target path "/a.ini" in the case folder "c" gives
        // "/a.ini=c/ini/0.ini".
        common.inis.push_back(ini.value("targetPath", "") + "=" +
                              (folder / ini.value("file", "")).string());
    }
    // Has to live until RunCommand is done, since the request writes its plan below this folder.
    NewPlanFolder scratch;
    std::string problem;
    if (!scratch.Create(PlanBase(""), problem)) throw ToolError(kExitFailed, problem);
    common.out = scratch.Path().string();
    // The output is parsed below, so it must be JSON whatever form the recorded request asked for.
    common.json = true;
    invocation.args = ArgsFromJson(kase.value("request", Json::object()));
    std::ostringstream captured;
    int status = RunCommand(invocation, captured);
    Json doc = Json::parse(captured.str(), nullptr, false);
    if (doc.is_discarded()) doc = captured.str();
    return Json{{"exitStatus", status}, {"doc", Comparable(doc)}};
}

// Gives one line for a result. The first of refusal, verdict, error and components that is present
// decides: status 0 with three components reads "exit status 0, 3 components".
std::string ResultText(const Json& result) {
    const Json& doc = result.value("doc", Json::object());
    std::string text = "exit status " + std::to_string(result.value("exitStatus", -1));
    if (!doc.is_object()) return text;
    // Comes before the verdict because a refusal says more: with both present, its name and
    // message are shown.
    if (doc.contains("refusal")) {
        text += ", refused: " + doc["refusal"].value("name", "") + " (" +
                doc["refusal"].value("message", "") + ")";
    } else if (doc.contains("verdict")) {
        text += ", " + doc["verdict"].get<std::string>();
    } else if (doc.contains("error")) {
        text += ", " + doc["error"].value("message", "");
    } else if (doc.contains("components")) {
        text += ", " + std::to_string(doc["components"].size()) + " components";
    }
    return text;
}

Json IdentityListJson(const std::vector<RtComponent*>& components) {
    Json list = Json::array();
    for (RtComponent* component : components)
        list.push_back(IdentityJson(LibrarySession::Info(component).identity));
    return list;
}

std::string PackageKey(const Json& identity) {
    return identity.value("name", "") + "@" + identity.value("version", "");
}

// For messages only. Falls back to the name when there is no title; comparisons use PackageKey.
std::string PackageText(const Json& identity) {
    std::string title = identity.value("title", "");
    return (title.empty() ? identity.value("name", "") : title) + " " +
           identity.value("version", "");
}

}  // namespace

// Works in three steps: check the request and the folder, fill the folder under the protection of
// TakeBackOnError, then report. Usage errors are thrown before anything is made on disk.
int DumpCaseCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    const CommonOptions& common = context.invocation.common;
    if (common.out.empty()) throw ToolError(kExitUsage, "dump-case needs --out DIR");
    // The request is a command line of its own: the words around "dump-case".
    std::vector<std::string> words = {"rtplan"};
    words.insert(words.end(), context.Args().request.begin(), context.Args().request.end());
    // The pointers lead into the strings of words, so words must not change or go away while argv
    // is in use.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    Invocation request;
    // A negative return means that there is a command to run; zero and above means that parsing
    // has already settled the matter, so there is nothing to record.
    if (ParseCommandLine(static_cast<int>(argv.size()), argv.data(), request) >= 0)
        throw ToolError(kExitUsage, "dump-case: the request is not a command line rtplan takes");
    // A request that is itself a case command would start another replay from within the replay.
    if (request.args.command == "dump-case" || request.args.command == "run-case")
        throw ToolError(kExitUsage, "dump-case: the request must be a planner command");

    fs::path folder = common.out;
    std::error_code ec;
    // An existing empty folder is accepted. This check must stay ahead of the first write, because
    // taking back relies on all the content being this command's own.
    if (fs::exists(folder, ec) && !fs::is_empty(folder, ec))
        throw ToolError(kExitUsage, "dump-case: " + folder.string() + " is not empty");
    // The folder is empty or new, so all it holds on a failure is this command's and goes
    // again: the folders it made, or what it put into the empty folder.
    FolderInProgress made;
    std::string problem;
    if (!made.Create(folder, problem)) {
        // Create may fail after making some of the parent folders, so they are taken back here
        // too; what could not be undone is added to the message.
        const std::string back = made.TakeBack();
        throw ToolError(kExitFailed, back.empty() ? problem : problem + "; " + back);
    }
    for (const char* name : {"catalog", "config.cdf", "ini", kCaseFileName})
        made.Adding(folder / name);
    // Declared outside the lambda because the report at the end still needs them.
    Json kase;
    std::vector<fs::path> files;
    Json inis = Json::array();
    TakeBackOnError(made, [&] {
        fs::create_directories(folder / "catalog", ec);
        if (ec)
            throw ToolError(kExitFailed, IoFailure("make folder", folder / "catalog", ec.value()));
        kase = {{"format", kCaseFormat},
                {"tool", std::string("rtplan ") + RTPLAN_TOOL_VERSION},
                {"request", ArgsJson(request.args)}};
        // Taken from the session rather than from the options, so the case holds the target that
        // was really used and the replay does not have to find it out again.
        const TargetDescription& target = session.Target();
        kase["target"] = {{"processor", target.processor},
                          {"os", target.os},
                          {"osVersion", target.osVersion},
                          {"deviceGroup", target.deviceGroup}};
        // The catalogue files in the order the catalogue read them.
        for (const std::string& catalog : common.catalogs) {
            // The files of the folders come first and the single files after them; the replay
            // passes them all as single files in this order.
            for (const fs::path& file : CatalogueFolderFiles(catalog)) files.push_back(file);
        }
        for (const std::string& file : common.cdfs) files.push_back(file);
        Json catalogue = Json::array();
        Json sources = Json::array();
        for (std::size_t i = 0; i < files.size(); ++i) {
            char number[32];
            // The number keeps files of the same name apart: "/a/x.cdf" and "/b/x.cdf" become
            // "catalog/000-x.cdf" and "catalog/001-x.cdf".
            std::snprintf(number, sizeof number, "%03zu-", i);
            std::string name = "catalog/" + std::string(number) + files[i].filename().string();
            CopyInto(files[i], folder / name);
            catalogue.push_back(name);
            // Tells a reader where the copies came from; RunCase does not use these paths.
            sources.push_back(fs::absolute(files[i], ec).string());
        }
        kase["catalogue"] = catalogue;
        kase["catalogueSources"] = sources;
        kase["configuration"] = nullptr;
        if (!session.ConfigurationSource().empty()) {
            CopyInto(session.ConfigurationSource(), folder / "config.cdf");
            kase["configuration"] = "config.cdf";
        }
        for (std::size_t i = 0; i < session.IniDocuments().size(); ++i) {
            const IniDocument& document = session.IniDocuments()[i];
            // Named by position, so that two target paths ending in the same file name do not
            // collide; the target path itself is kept in the case file.
            std::string name = "ini/" + std::to_string(i) + ".ini";
            fs::create_directories(folder / "ini", ec);
            // Writes the text the session holds and does not read the source again, so the case
            // has what this run worked with.
            if (!WriteFileReplacing(folder / name, document.text, problem))
                throw ToolError(kExitFailed, "dump-case failed: " + problem);
            inis.push_back({{"targetPath", document.targetPath}, {"file", name}});
        }
        kase["iniFiles"] = inis;
        // Must be on disk before the child starts, since the child learns all it knows of the case
        // from this file.
        if (!WriteJsonDocument(folder / kCaseFileName, kase, problem))
            throw ToolError(kExitFailed, "dump-case failed: " + problem);

        // The result is recorded by a fresh process that reads only the case folder, exactly
        // as run-case will.
        std::string self = "/proc/self/exe";
        std::vector<std::string> childWords = {"rtplan", "run-case", folder.string(), "--record"};
        std::vector<char*> childArgv;
        for (std::string& word : childWords) childArgv.push_back(word.data());
        // posix_spawn finds the end of the argument list by this null pointer.
        childArgv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 1 is the standard output: the child's would otherwise mix with the document
        // this command prints. Its standard error stays connected, so its messages are still seen.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        int spawned =
            ::posix_spawn(&child, self.c_str(), &actions, nullptr, childArgv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns the error number itself, so errno is not consulted.
        if (spawned != 0) throw ToolError(kExitFailed, IoFailure("start", self, spawned));
        int status = 0;
        // A signal can interrupt the wait before the child has ended; the call is then simply
        // repeated.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // With --record the child ends with success even when the request was refused, so another
        // status means that the replay itself went wrong. The case file is read again because the
        // child has added the result to it.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            !ReadJsonDocument(folder / kCaseFileName, kase, problem) || !kase.contains("result")) {
            throw ToolError(
                kExitFailed,
                "dump-case failed: the request could not be replayed from " + folder.string());
        }
    });
    // Only now is the folder complete; from here on it is no longer taken back.
    made.Keep();
    context.doc["case"] = folder.string();
    context.doc["result"] = kase["result"];
    if (!context.json) {
        context.out << "Case written to " << folder.string() << ": " << files.size()
                    << " catalogue files, "
                    << (session.ConfigurationSource().empty() ? "no configuration"
                                                              : "the configuration")
                    << ", " << inis.size() << " INI files.\n"
                    << "Result: " << ResultText(kase["result"]) << '\n'
                    << "Replay it anywhere with: rtplan run-case " << folder.string() << '\n';
    }
    // A recorded refusal is still a successful dump: the status tells whether the case was
    // written, not how the request ended.
    return kExitSuccess;
}

int RunCaseCommand(CommandContext& context) {
    fs::path folder = context.Args().path;
    Json kase;
    std::string problem;
    // A file without a format counts as 0 and is refused. The problem text is empty when the file
    // could be read but is not a case of this format.
    if (!ReadJsonDocument(folder / kCaseFileName, kase, problem) ||
        kase.value("format", 0) != kCaseFormat)
        throw ToolError(kExitUsage, problem.empty() ? folder.string() + " is not a case" : problem);
    Json result = RunCase(folder, kase);
    // Recording replaces an earlier result without comparing, and reports success whatever the
    // request's own exit status was.
    if (context.Args().record) {
        kase["result"] = result;
        if (!WriteJsonDocument(folder / kCaseFileName, kase, problem))
            throw ToolError(kExitFailed, problem);
        return kExitSuccess;
    }
    const Json& recorded = kase.value("result", Json(nullptr));
    // The difference is a JSON patch that leads from the recorded result to the new one and is
    // empty when they are equal. Without a recorded result it is left empty, so the list does not
    // show the whole result as a change.
    Json differences = recorded.is_null() ? Json::array() : Json::diff(recorded, result);
    context.doc["result"] = result;
    // An empty list is not enough: without a recorded result the case does not count as the same.
    context.doc["same"] = !recorded.is_null() && differences.empty();
    context.doc["differences"] = differences;
    if (!context.json) {
        context.out << "Result: " << ResultText(result) << '\n';
        if (recorded.is_null()) {
            context.out << "The case holds no recorded result to compare with.\n";
        } else if (differences.empty()) {
            context.out << "Same result as recorded.\n";
        } else {
            context.out << "Differs from the recorded result (" << ResultText(recorded) << "):\n";
            for (const Json& change : differences) {
                // If the recorded status was 0 and is now 2, the line reads "  replace
                // /exitStatus: 2". A "remove" step carries no value.
                context.out << "  " << change.value("op", "") << " " << change.value("path", "");
                if (change.contains("value")) context.out << ": " << change["value"].dump();
                context.out << '\n';
            }
        }
    }
    // A case without a recorded result ends with kExitRefused too, so a script cannot mistake it
    // for a match.
    return context.doc["same"].get<bool>() ? kExitSuccess : kExitRefused;
}

int StackLockCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    const std::string& file = context.invocation.common.out;
    if (file.empty()) throw ToolError(kExitUsage, "stack lock needs --out FILE");
    RtStack* stack = FindStack(ListStacks(session, true, nullptr), context.Args().stack);
    std::vector<RtComponent*> addons;
    for (const std::string& name : context.Args().addons)
        addons.push_back(FindPackage(session, name));
    // The stack is applied to this run's configuration, which is never written back; its
    // output goes to a folder that is removed afterwards.
    NewPlanFolder scratch;
    std::string problem;
    if (!scratch.Create(PlanBase(""), problem)) throw ToolError(kExitFailed, problem);
    // Has to come before the stack is applied, because that call writes its output to the
    // temporary folder.
    scratch.PointTemporaryFolder();
    TextBuffer problems(kProblemBufferSize);
    TextBuffer script(kScriptBufferSize, '\0');
    // Without add-ons a null pointer goes with the count 0.
    int32_t code = ApplySoftwareStackWithAddons(
        session.Configuration(), stack, addons.empty() ? nullptr : addons.data(),
        static_cast<int32_t>(addons.size()), problems.data(), problems.size(), script.data(),
        script.size());
    if (code != 0) {
        // A file error is a failure of this run, any other code a refusal of the stack; the exit
        // status keeps the two apart for scripts.
        throw ToolError(code == RTPLAN_FILE_IO_ERROR ? kExitFailed : kExitRefused,
                        std::string(code == RTPLAN_FILE_IO_ERROR ? "stack lock failed: "
                                                                 : "stack lock refused: ") +
                            ErrorMessage(code) + " (rtplan stack verify says why)",
                        code);
    }
    // Read after the apply, so it shows what the stack resolved to.
    Json packages = IdentityListJson(session.Installed());
    // MatchesStackLock reads only "format" and "packages"; the stack, add-ons and target tell a
    // reader how the list came about.
    Json lock = {{"format", kLockFormat},
                 {"stack", context.Args().stack},
                 {"addons", context.Args().addons},
                 {"target",
                  {{"processor", session.Target().processor},
                   {"os", session.Target().os},
                   {"osVersion", session.Target().osVersion},
                   {"deviceGroup", session.Target().deviceGroup}}},
                 {"packages", packages}};
    if (!WriteJsonDocument(file, lock, problem)) throw ToolError(kExitFailed, problem);
    context.doc["lockFile"] = file;
    context.doc["packages"] = packages;
    if (!context.json) {
        context.out << "The stack resolves to " << packages.size()
                    << " packages on this target; recorded in " << file << ":\n";
        for (const Json& package : packages) context.out << "  " << PackageText(package) << '\n';
    }
    return kExitSuccess;
}

// Compares by PackageKey in both directions. Returns true without output on a match; otherwise it
// fills in the verdict and the differences and leaves the exit status to the caller.
bool MatchesStackLock(CommandContext& context, const std::string& lockFile) {
    Json lock;
    std::string problem;
    // A lock that cannot be read is a usage error and not a mismatch, so it is thrown instead of
    // returning false.
    if (!ReadJsonDocument(lockFile, lock, problem) || lock.value("format", 0) != kLockFormat)
        throw ToolError(kExitUsage, problem.empty() ? lockFile + " is not a stack lock" : problem);
    std::set<std::string> locked;
    std::set<std::string> now;
    std::vector<std::string> differences;
    for (const Json& package : lock.value("packages", Json::array()))
        locked.insert(PackageKey(package));
    Json resolved = IdentityListJson(context.Session().Installed());
    for (const Json& package : resolved) {
        now.insert(PackageKey(package));
        // A changed version is reported twice: with "app" 1 in the lock and 2 resolved now, this
        // loop names app 2 and the next one app 1.
        if (locked.count(PackageKey(package)) == 0)
            differences.push_back(PackageText(package) +
                                  " would be installed; the lock does not "
                                  "hold it");
    }
    for (const Json& package : lock.value("packages", Json::array())) {
        if (now.count(PackageKey(package)) == 0)
            differences.push_back(PackageText(package) +
                                  " is in the lock, but the stack does not resolve to it now");
    }
    if (differences.empty()) return true;
    // The same key that ResultText looks for, so a replayed request shows this outcome in its
    // one-line result.
    context.doc["verdict"] = "refused";
    context.doc["lockDifferences"] = differences;
    if (!context.json) {
        context.out << "Refused: the stack no longer resolves to the packages of " << lockFile
                    << ":\n";
        for (const std::string& difference : differences) context.out << "  " << difference << '\n';
    }
    return false;
}

}  // namespace rtplan::tool
