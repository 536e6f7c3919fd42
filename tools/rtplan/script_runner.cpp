// Parses, checks and carries out action scripts against a local target folder.
#include "script_runner.h"

#include <array>
#include <system_error>

namespace rtplan::tool {

namespace fs = std::filesystem;

namespace {

struct KindInfo {
    const char* word;
    ActionKind kind;
    std::size_t fields;  // the fields after the first word
};

constexpr std::array<KindInfo, 6> kKinds = {{
    {"send", ActionKind::Send, 2},
    {"rename", ActionKind::Rename, 2},
    {"del", ActionKind::Delete, 1},
    {"ldel", ActionKind::HostDelete, 1},
    {"mkdir", ActionKind::MakeDir, 1},
    {"rmdir", ActionKind::RemoveDir, 1},
}};

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

bool Fail(ScriptError& error, int line, std::string message) {
    error.line = line;
    error.message = std::move(message);
    return false;
}

// Maps a target path for an action that must not name the root folder itself.
bool MapInside(const TargetRoot& root, const ScriptAction& action, const std::string& path,
               bool rootAllowed, MappedPath& mapped, ScriptError& error) {
    mapped = root.Map(path);
    if (!mapped.ok) {
        return Fail(
            error, action.line,
            std::string(ActionWord(action.kind)) + " " + path + " refused: " + mapped.problem);
    }
    if (mapped.isRoot && !rootAllowed) {
        return Fail(error, action.line,
                    std::string(ActionWord(action.kind)) + " " + path +
                        " refused: it names the target folder itself");
    }
    return true;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(fs::status(path, ec));
}

// The folder a target file goes into must be there already: the script's mkdir lines
// come first, as on a real target.
bool ParentIsFolder(const fs::path& hostPath) { return IsFolder(hostPath.parent_path()); }

std::string ParentText(const std::string& targetPath) {
    std::size_t slash = targetPath.find_last_of("/\\");
    return slash == std::string::npos ? std::string("/") : targetPath.substr(0, slash + 1);
}

// Deletes the file of a del or ldel line (word), named shown in the script. A missing
// file is passed over with a note naming it as what; a folder in its place or a failed
// removal gives the message that stops the run (the empty text when all went well).
std::string DeleteOneFile(const fs::path& path, const char* word, const std::string& shown,
                          const char* what, StepOutcome& outcome) {
    if (!Exists(path)) {
        outcome.status = StepStatus::Skipped;
        outcome.note = std::string(what) + " " + shown + " does not exist";
        return std::string();
    }
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(path, ec))) {
        return std::string(word) + " " + shown + ": it is a folder";
    }
    fs::remove(path, ec);
    if (ec) return std::string(word) + " " + shown + ": " + ec.message();
    return std::string();
}

}  // namespace

const char* ActionWord(ActionKind kind) {
    for (const KindInfo& info : kKinds) {
        if (info.kind == kind) return info.word;
    }
    return "#";
}

bool ParseActionScript(std::string_view text, std::vector<ScriptAction>& actions,
                       ScriptError& error) {
    actions.clear();
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) return Fail(error, number, "empty line");

        ScriptAction action;
        action.line = number;
        if (line.front() == '#') {
            action.kind = ActionKind::Comment;
            action.first = std::string(line.substr(1));
            actions.push_back(std::move(action));
            continue;
        }
        std::vector<std::string_view> fields = SplitTabs(line);
        const KindInfo* info = nullptr;
        for (const KindInfo& candidate : kKinds) {
            if (fields[0] == candidate.word) info = &candidate;
        }
        if (info == nullptr) {
            return Fail(error, number, "unknown line kind \"" + std::string(fields[0]) + "\"");
        }
        if (fields.size() != info->fields + 1) {
            return Fail(error, number,
                        std::string(info->word) + " takes " + std::to_string(info->fields) +
                            (info->fields == 1 ? " field" : " fields") + ", the line has " +
                            std::to_string(fields.size() - 1));
        }
        for (std::size_t i = 1; i < fields.size(); ++i) {
            if (fields[i].empty())
                return Fail(error, number, std::string(info->word) + " with an empty field");
        }
        action.kind = info->kind;
        action.first = std::string(fields[1]);
        if (fields.size() > 2) action.second = std::string(fields[2]);
        actions.push_back(std::move(action));
    }
    return true;
}

bool IsOutputFileName(std::string_view fileName) {
    for (std::string_view prefix : {"rtcfg", "rtini", "rtftp"}) {
        if (fileName.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

bool CheckActionScript(const std::vector<ScriptAction>& actions, const TargetRoot& root,
                       ScriptError& error) {
    MappedPath mapped;
    for (const ScriptAction& action : actions) {
        switch (action.kind) {
            case ActionKind::Comment:
                break;
            case ActionKind::Send: {
                std::error_code ec;
                fs::file_status status = fs::status(action.first, ec);
                if (!fs::exists(status)) {
                    return Fail(error, action.line,
                                "host file " + action.first + " does not exist");
                }
                if (!fs::is_regular_file(status)) {
                    return Fail(error, action.line,
                                "host file " + action.first + " is not a regular file");
                }
                if (!MapInside(root, action, action.second, false, mapped, error)) return false;
                break;
            }
            case ActionKind::Rename:
                if (!MapInside(root, action, action.first, false, mapped, error)) return false;
                if (!MapInside(root, action, action.second, false, mapped, error)) return false;
                break;
            case ActionKind::Delete:
            case ActionKind::RemoveDir:
                if (!MapInside(root, action, action.first, false, mapped, error)) return false;
                break;
            case ActionKind::MakeDir:
                if (!MapInside(root, action, action.first, true, mapped, error)) return false;
                break;
            case ActionKind::HostDelete:
                if (!IsOutputFileName(fs::path(action.first).filename().string())) {
                    return Fail(error, action.line,
                                "ldel " + action.first +
                                    " refused: only the planner's own output files (rtcfg, rtini, "
                                    "rtftp) are deleted on the host");
                }
                break;
        }
    }
    return true;
}

ScriptRun RunActionScript(const std::vector<ScriptAction>& actions, const TargetRoot& root,
                          const StepListener& listener) {
    ScriptRun run;
    if (!CheckActionScript(actions, root, run.error)) return run;
    run.started = true;

    auto stop = [&](const ScriptAction& action, std::string message) {
        run.error.line = action.line;
        run.error.message = std::move(message);
        return run;
    };

    for (const ScriptAction& action : actions) {
        StepOutcome outcome;
        outcome.action = &action;
        MappedPath from;
        MappedPath to;
        std::error_code ec;
        switch (action.kind) {
            case ActionKind::Comment:
                outcome.status = StepStatus::Comment;
                break;
            case ActionKind::Send:
                if (!MapInside(root, action, action.second, false, to, run.error)) return run;
                if (!ParentIsFolder(to.hostPath)) {
                    return stop(action, "send " + action.second + ": folder " +
                                            ParentText(action.second) +
                                            " does not exist on the target");
                }
                if (IsFolder(to.hostPath)) {
                    return stop(action, "send " + action.second + ": a folder of that name exists");
                }
                fs::copy_file(action.first, to.hostPath, fs::copy_options::overwrite_existing, ec);
                if (ec)
                    return stop(action, "send " + action.first + " to " + action.second + ": " +
                                            ec.message());
                break;
            case ActionKind::Rename:
                if (!MapInside(root, action, action.first, false, from, run.error)) return run;
                if (!MapInside(root, action, action.second, false, to, run.error)) return run;
                if (!Exists(from.hostPath)) {
                    outcome.status = StepStatus::Skipped;
                    outcome.note = "no " + action.first + " yet, as on a first install";
                    break;
                }
                if (!ParentIsFolder(to.hostPath)) {
                    return stop(action, "rename " + action.first + ": folder " +
                                            ParentText(action.second) +
                                            " does not exist on the target");
                }
                if (IsFolder(to.hostPath) && !IsFolder(from.hostPath)) {
                    return stop(action, "rename " + action.first + ": a folder named " +
                                            action.second + " exists");
                }
                fs::rename(from.hostPath, to.hostPath, ec);
                if (ec)
                    return stop(action, "rename " + action.first + " to " + action.second + ": " +
                                            ec.message());
                break;
            case ActionKind::Delete: {
                if (!MapInside(root, action, action.first, false, to, run.error)) return run;
                std::string problem =
                    DeleteOneFile(to.hostPath, "del", action.first, "target file", outcome);
                if (!problem.empty()) return stop(action, std::move(problem));
                break;
            }
            case ActionKind::HostDelete: {
                std::string problem = DeleteOneFile(fs::path(action.first), "ldel", action.first,
                                                    "host file", outcome);
                if (!problem.empty()) return stop(action, std::move(problem));
                break;
            }
            case ActionKind::MakeDir:
                if (!MapInside(root, action, action.first, true, to, run.error)) return run;
                if (to.isRoot || IsFolder(to.hostPath)) break;
                if (Exists(to.hostPath)) {
                    return stop(action, "mkdir " + action.first + ": a file of that name exists");
                }
                if (!ParentIsFolder(to.hostPath)) {
                    return stop(action, "mkdir " + action.first + ": folder " +
                                            ParentText(action.first) +
                                            " does not exist on the target");
                }
                fs::create_directory(to.hostPath, ec);
                if (ec) return stop(action, "mkdir " + action.first + ": " + ec.message());
                break;
            case ActionKind::RemoveDir:
                if (!MapInside(root, action, action.first, false, to, run.error)) return run;
                if (!Exists(to.hostPath)) {
                    outcome.status = StepStatus::Skipped;
                    outcome.note = "folder " + action.first + " does not exist";
                    break;
                }
                if (!fs::is_directory(fs::symlink_status(to.hostPath, ec))) {
                    return stop(action, "rmdir " + action.first + ": it is not a folder");
                }
                // Other components may still keep files there; the folder then stays.
                if (!fs::is_empty(to.hostPath, ec)) {
                    outcome.status = StepStatus::Skipped;
                    outcome.note = "folder " + action.first + " is not empty";
                    break;
                }
                fs::remove(to.hostPath, ec);
                if (ec) return stop(action, "rmdir " + action.first + ": " + ec.message());
                break;
        }
        run.steps.push_back(outcome);
        if (listener) listener(run.steps.back());
    }
    run.ok = true;
    return run;
}

}  // namespace rtplan::tool
