// SPDX-License-Identifier: Apache-2.0
// The endpoint table and the reading of request bodies into command arguments.
#include "serve/api_requests.h"

#include <cctype>
#include <nlohmann/json.hpp>

namespace rtplan::tool {

namespace {

// Names are short; lists are what a person picks in one change.
constexpr std::size_t kMaxNameLength = 512;
constexpr std::size_t kMaxListLength = 256;

struct ChangeCommand {
    const char* word;  // the path segment
    const char* command;
    unsigned fields;
    unsigned needs;
};

constexpr ChangeCommand kChanges[] = {
    {"install", "install", kFieldNames, kFieldNames},
    {"uninstall", "uninstall", kFieldNames, kFieldNames},
    {"change", "change", kFieldRemove | kFieldAdd, kFieldRemove | kFieldAdd},
    {"uninstall-all", "uninstall-all", 0, 0},
    {"stack-apply", "stack apply", kFieldStack | kFieldAddons, kFieldStack},
};

std::vector<Endpoint> MakeEndpoints() {
    std::vector<Endpoint> endpoints = {
        {"/api/packages", "packages", RunMode::Query, 0, 0},
        // What the reader finds in the served catalogue's files.
        {"/api/lint", "lint", RunMode::Query, 0, 0},
        {"/api/show", "show", RunMode::Query, kFieldNames, kNeedOneName},
        {"/api/status", "status", RunMode::Query, 0, 0},
        {"/api/stacks", "stacks", RunMode::Query, kFieldAll, 0},
        {"/api/stack-show", "stack show", RunMode::Query, kFieldStack, kFieldStack},
        {"/api/stack-verify", "stack verify", RunMode::Query, kFieldStack | kFieldAddons,
         kFieldStack},
        {"/api/linked", "linked", RunMode::Query,
         kFieldNames | kFieldRequirements | kFieldVisibleOnly | kFieldAllLinks | kFieldPackage |
             kFieldWith | kFieldWithout,
         kNeedOneName},
        {"/api/graph", "graph", RunMode::Query, kFieldPackages, 0},
        {"/api/check-install", "check install", RunMode::Query, kFieldNames, kFieldNames},
        {"/api/check-uninstall", "check uninstall", RunMode::Query, kFieldNames, kFieldNames},
        {"/api/check-change", "check change", RunMode::Query, kFieldRemove | kFieldAdd,
         kFieldRemove | kFieldAdd},
        // The planner's explanations; a tool without these commands answers with a usage
        // error, which the page takes as "not available".
        {"/api/why", "why", RunMode::Query, kFieldNames, kNeedOneName},
        {"/api/why-not", "why-not", RunMode::Query, kFieldNames, kNeedOneName},
        {"/api/what-breaks", "what-breaks", RunMode::Query, kFieldNames, kNeedOneName},
        // Written plans: listed, run into the target, thrown away; and the recovery of a
        // change that did not finish.
        {"/api/plans", "plans", RunMode::Query, 0, 0},
        {"/api/discard", "discard", RunMode::Write, kFieldPlan, kFieldPlan},
        {"/api/apply/plan", "apply", RunMode::Apply, kFieldPlan, kFieldPlan},
        {"/api/apply/recover", "recover", RunMode::Apply, 0, 0},
    };
    const std::pair<const char*, RunMode> modes[] = {
        {"/api/plan/", RunMode::Preview},
        {"/api/write/", RunMode::Write},
        {"/api/apply/", RunMode::Apply},
    };
    for (const auto& [prefix, mode] : modes) {
        for (const ChangeCommand& change : kChanges) {
            endpoints.push_back(Endpoint{std::string(prefix) + change.word, change.command, mode,
                                         change.fields, change.needs});
        }
    }
    return endpoints;
}

struct FieldName {
    const char* key;
    unsigned field;
};

constexpr FieldName kFieldNamesTable[] = {
    {"names", kFieldNames},
    {"remove", kFieldRemove},
    {"add", kFieldAdd},
    {"addons", kFieldAddons},
    {"stack", kFieldStack},
    {"all", kFieldAll},
    {"requirements", kFieldRequirements},
    {"visibleOnly", kFieldVisibleOnly},
    {"allLinks", kFieldAllLinks},
    {"package", kFieldPackage},
    {"with", kFieldWith},
    {"without", kFieldWithout},
    {"packages", kFieldPackages},
    {"plan", kFieldPlan},
};

unsigned FieldOf(const std::string& key) {
    for (const FieldName& entry : kFieldNamesTable) {
        if (key == entry.key) return entry.field;
    }
    return 0;
}

// A name as the tool's name lookup takes it: not empty, not too long, no control bytes.
bool ReadName(const nlohmann::json& value, std::string& name, std::string& problem) {
    if (!value.is_string()) {
        problem = "a name must be a string";
        return false;
    }
    name = value.get<std::string>();
    if (name.empty() || name.size() > kMaxNameLength) {
        problem = "a name must have 1 to " + std::to_string(kMaxNameLength) + " bytes";
        return false;
    }
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            problem = "a name must not hold control characters";
            return false;
        }
    }
    return true;
}

// The name of a plan folder the tool made: its prefix, then letters, digits, '-' and '_'.
bool ReadPlanName(const nlohmann::json& value, std::string& name, std::string& problem) {
    static constexpr std::string_view kPrefix = "rtplan-plan-";
    if (!value.is_string()) {
        problem = "a plan must be named by a string";
        return false;
    }
    name = value.get<std::string>();
    bool plain = name.size() > kPrefix.size() && name.size() <= kMaxNameLength &&
                 name.compare(0, kPrefix.size(), kPrefix) == 0;
    for (unsigned char c : name) plain = plain && (std::isalnum(c) != 0 || c == '-' || c == '_');
    if (!plain) problem = "a plan is named by its folder's name, rtplan-plan-...";
    return plain;
}

bool ReadNames(const nlohmann::json& value, std::vector<std::string>& names, std::string& problem) {
    if (!value.is_array() || value.size() > kMaxListLength) {
        problem = "a list of names must be an array of at most " + std::to_string(kMaxListLength) +
                  " strings";
        return false;
    }
    for (const nlohmann::json& item : value) {
        std::string name;
        if (!ReadName(item, name, problem)) return false;
        names.push_back(std::move(name));
    }
    return true;
}

bool ReadFlag(const nlohmann::json& value, bool& flag, std::string& problem) {
    if (!value.is_boolean()) {
        problem = "a flag must be true or false";
        return false;
    }
    flag = value.get<bool>();
    return true;
}

bool ReadField(unsigned field, const nlohmann::json& value, CommandArgs& args,
               std::string& problem) {
    switch (field) {
        case kFieldNames:
            return ReadNames(value, args.names, problem);
        case kFieldRemove:
            return ReadNames(value, args.remove, problem);
        case kFieldAdd:
            return ReadNames(value, args.add, problem);
        case kFieldAddons:
            return ReadNames(value, args.addons, problem);
        case kFieldWith:
            return ReadNames(value, args.with, problem);
        case kFieldWithout:
            return ReadNames(value, args.without, problem);
        case kFieldStack:
            return ReadName(value, args.stack, problem);
        case kFieldAll:
            return ReadFlag(value, args.all, problem);
        case kFieldRequirements:
            return ReadFlag(value, args.requirements, problem);
        case kFieldVisibleOnly:
            return ReadFlag(value, args.visibleOnly, problem);
        case kFieldAllLinks:
            return ReadFlag(value, args.allLinks, problem);
        case kFieldPackage:
            return ReadFlag(value, args.asPackage, problem);
        case kFieldPackages:
            return ReadFlag(value, args.packagesGraph, problem);
        case kFieldPlan:
            return ReadPlanName(value, args.path, problem);
        default:
            problem = "unknown field";
            return false;
    }
}

std::string NeedsProblem(const Endpoint& endpoint, const CommandArgs& args) {
    unsigned needs = endpoint.needs;
    if ((needs & kNeedOneName) != 0 && args.names.size() != 1)
        return "\"names\" must hold one name";
    if ((needs & kFieldNames) != 0 && args.names.empty()) return "\"names\" must not be empty";
    if ((needs & kFieldStack) != 0 && args.stack.empty()) return "\"stack\" is missing";
    if ((needs & kFieldPlan) != 0 && args.path.empty()) return "\"plan\" is missing";
    bool removeOrAdd = (needs & (kFieldRemove | kFieldAdd)) == (kFieldRemove | kFieldAdd);
    if (removeOrAdd && args.remove.empty() && args.add.empty())
        return "\"remove\" or \"add\" must name something";
    return {};
}

}  // namespace

const std::vector<Endpoint>& CommandEndpoints() {
    static const std::vector<Endpoint> endpoints = MakeEndpoints();
    return endpoints;
}

ParsedRequest ParseRequestBody(const Endpoint& endpoint, std::string_view body) {
    ParsedRequest parsed;
    nlohmann::json document = nlohmann::json::object();
    if (body.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        document = nlohmann::json::parse(body, nullptr, false);
        if (document.is_discarded()) {
            parsed.problem = "the request body is not JSON";
            return parsed;
        }
    }
    if (!document.is_object()) {
        parsed.problem = "the request body must be a JSON object";
        return parsed;
    }
    CommandArgs args;
    args.command = endpoint.command;
    args.apply = endpoint.mode == RunMode::Apply;
    for (const auto& [key, value] : document.items()) {
        unsigned field = FieldOf(key);
        if (field == 0 || (endpoint.fields & field) == 0) {
            parsed.problem = "field \"" + key + "\" is not taken by " + endpoint.path;
            return parsed;
        }
        std::string problem;
        if (!ReadField(field, value, args, problem)) {
            parsed.problem = "field \"" + key + "\": " + problem;
            return parsed;
        }
    }
    parsed.problem = NeedsProblem(endpoint, args);
    if (parsed.problem.empty()) parsed.args = std::move(args);
    return parsed;
}

}  // namespace rtplan::tool
