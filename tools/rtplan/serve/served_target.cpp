// SPDX-License-Identifier: Apache-2.0
// Runs the tool's commands for the server and composes the catalogue document.
#include "serve/served_target.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "commands.h"
#include "library_session.h"
#include "query_commands.h"
#include "serve/line_stream.h"
#include "target_folder.h"
#include "tool_error.h"

namespace rtplan::tool {

namespace fs = std::filesystem;

namespace {

// A fresh private folder below base, removed with everything in it when this goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const fs::path& base) {
        std::string pattern = (base / "rtplan-serve-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr)
            throw ToolError(kExitRefused, "cannot make a folder below " + base.string());
        path_ = name.data();
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

fs::path TemporaryBase() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::path("/tmp");
}

// The text of file when it lies in folder.
std::optional<std::string> TextInFolder(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(file, ec);
    fs::path root = fs::weakly_canonical(folder, ec);
    std::string text;
    if (ec || canonical.lexically_relative(root).string().rfind("..", 0) == 0 ||
        !ReadWholeFile(canonical, text))
        return std::nullopt;
    return text;
}

// The lines of the action script a change wrote, when it lies in folder.
Json ScriptLines(const std::string& script, const fs::path& folder) {
    Json lines = Json::array();
    std::optional<std::string> found = TextInFolder(script, folder);
    if (!found) return lines;
    const std::string& text = *found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The INI files a previewed change writes, as the script sends them from the scratch folder
// (target paths ending in ".ini"): each with its text before the change (null for a new
// file) and after it.
Json IniTexts(const Json& scriptLines, const fs::path& scratch,
              const std::vector<IniDocument>& before) {
    Json texts = Json::array();
    for (const Json& entry : scriptLines) {
        std::string line = entry.get<std::string>();
        std::string::size_type first = line.find('\t');
        std::string::size_type second = line.find('\t', first + 1);
        if (first == std::string::npos || second == std::string::npos ||
            line.compare(0, first, "send") != 0)
            continue;
        std::string source = line.substr(first + 1, second - first - 1);
        std::string target = line.substr(second + 1);
        if (target.size() < 4 || !SameNoCase(target.substr(target.size() - 4), ".ini")) continue;
        std::optional<std::string> after = TextInFolder(source, scratch);
        if (!after) continue;
        Json old = nullptr;
        for (const IniDocument& document : before) {
            if (SameNoCase(document.targetPath, target)) old = document.text;
        }
        texts.push_back(Json{{"target", target}, {"before", old}, {"after", *after}});
    }
    return texts;
}

// One package of a packages document, as a key that tells variants apart.
std::string PackageKey(const Json& package) {
    std::string key = package.value("name", "") + '\n' + package.value("version", "") + '\n' +
                      package.value("processors", "");
    for (const Json& deviceClass : package.value("deviceClasses", Json::array()))
        key += '\n' + deviceClass.get<std::string>();
    return key;
}

std::set<std::string> PackageKeys(const Json& doc) {
    std::set<std::string> keys;
    for (const Json& package : doc.value("packages", Json::array()))
        keys.insert(PackageKey(package));
    return keys;
}

constexpr const char* kNoTargetFolder = "the server was started without --target-root";

// While alive, what is written to std::cerr goes to buffer.
class ErrorStreamInto {
public:
    explicit ErrorStreamInto(std::streambuf& buffer) : previous_(std::cerr.rdbuf(&buffer)) {}
    ~ErrorStreamInto() { std::cerr.rdbuf(previous_); }
    ErrorStreamInto(const ErrorStreamInto&) = delete;
    ErrorStreamInto& operator=(const ErrorStreamInto&) = delete;

private:
    std::streambuf* previous_;
};

std::string Listed(const std::string& text) { return text.empty() ? "(none)" : text; }

}  // namespace

ServedTarget::ServedTarget(CommonOptions common)
    : common_(std::move(common)), scratchBase_(TemporaryBase()) {
    common_.json = true;
    if (common_.out.empty()) {
        // Plans written from the page go to a private folder of this server.
        std::string pattern = (scratchBase_ / "rtplan-serve-out-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr)
            throw ToolError(kExitRefused, "cannot make the folder for written plans");
        common_.out = name.data();
    }
    outFolder_ = fs::absolute(common_.out);
    // A target folder another rtplan holds is reported at once: waiting would stop the
    // whole server, which serves one request at a time.
    common_.noWait = true;
    // What the commands print goes to the page, which shows it as plain text.
    common_.color = "never";
    LibrarySession session(common_);
    session.LoadCatalogue();
    session.OpenTarget();
}

Json ServedTarget::RunDocument(const CommonOptions& common, CommandArgs args) const {
    Invocation invocation{common, std::move(args)};
    std::ostringstream out;
    RunCommand(invocation, out, true);
    Json doc = Json::parse(out.str(), nullptr, false);
    if (doc.is_discarded())
        throw ToolError(kExitRefused, "the command " + invocation.args.command + " gave no JSON");
    return doc;
}

Json ServedTarget::Run(const Endpoint& endpoint, CommandArgs args) {
    switch (endpoint.mode) {
        case RunMode::Query:
            return RunDocument(common_, std::move(args));
        case RunMode::Preview:
            return Preview(std::move(args));
        case RunMode::Write:
        case RunMode::Apply:
            break;
    }
    if (!HasTargetFolder()) {
        Json doc = {{"command", args.command},
                    {"ok", false},
                    {"exitStatus", kExitUsage},
                    {"error", {{"message", kNoTargetFolder}}}};
        return doc;
    }
    Json doc = RunDocument(common_, Placed(std::move(args)));
    if (doc.contains("script")) doc["scriptLines"] = ScriptLines(doc["script"], outFolder_);
    return doc;
}

CommandArgs ServedTarget::Placed(CommandArgs args) const {
    // A plan is named by its folder under the server's plan folder; recovery works on the
    // served target folder.
    if (!args.path.empty()) args.path = (outFolder_ / args.path).string();
    if (args.command == "recover") args.path = common_.targetRoot;
    return args;
}

int ServedTarget::RunWithProgress(const Endpoint& endpoint, CommandArgs args,
                                  const std::function<void(const std::string&)>& onLine) {
    if (!HasTargetFolder() || endpoint.mode != RunMode::Apply) {
        onLine(std::string("rtplan: ") + kNoTargetFolder);
        return kExitUsage;
    }
    CommonOptions options = common_;
    options.json = false;
    LineBuffer lines(onLine);
    std::ostream out(&lines);
    int status = kExitRefused;
    {
        // The tool prints its messages to the error stream; they belong to the progress too.
        ErrorStreamInto errors(lines);
        status = RunCommand(Invocation{options, Placed(std::move(args))}, out, true);
    }
    lines.Flush();
    return status;
}

CommonOptions ServedTarget::PreviewOptions(const fs::path& scratch,
                                           std::vector<IniDocument>& iniDocuments) const {
    CommonOptions options = common_;
    options.out = scratch.string();
    if (!HasTargetFolder()) return options;
    // The same target as a configuration file with its description and INI files, so
    // that the change is worked out without the folder's settings being touched.
    LibrarySession session(common_);
    session.OpenTarget();
    iniDocuments = session.IniDocuments();
    const TargetDescription& target = session.Target();
    options.targetRoot.clear();
    options.config = session.ConfigurationSource();
    options.processor = target.processor;
    options.os = target.os;
    options.osVersion = target.osVersion;
    options.deviceGroup = target.deviceGroup;
    options.inis.clear();
    for (const IniDocument& document : session.IniDocuments())
        options.inis.push_back(document.targetPath + "=" + document.source);
    return options;
}

Json ServedTarget::Preview(CommandArgs args) {
    ScratchFolder scratch(scratchBase_);
    args.apply = false;
    std::vector<IniDocument> iniDocuments;
    Json doc = RunDocument(PreviewOptions(scratch.Path(), iniDocuments), std::move(args));
    doc["preview"] = true;
    if (doc.contains("script")) {
        doc["scriptLines"] = ScriptLines(doc["script"], scratch.Path());
        doc["iniTexts"] = IniTexts(doc["scriptLines"], scratch.Path(), iniDocuments);
        // The files are gone with the scratch folder.
        doc.erase("script");
        doc.erase("planFolder");
    }
    return doc;
}

Json ServedTarget::Catalogue() {
    CommandArgs status;
    status.command = "status";
    Json statusDoc = RunDocument(common_, status);
    if (!statusDoc.value("ok", false)) return statusDoc;
    const Json& target = statusDoc["target"];

    // The packages command run against descriptions that hold only part of the target:
    // what the library lists for the hardware alone and for the OS alone tells why a
    // package is not listed for the whole target.
    auto listed = [this](std::optional<std::string> processor,
                         std::optional<std::string> deviceGroup, std::optional<std::string> os) {
        CommonOptions options = common_;
        options.targetRoot.clear();
        options.config.clear();
        options.inis.clear();
        options.processor = std::move(processor);
        options.deviceGroup = std::move(deviceGroup);
        options.os = std::move(os);
        options.osVersion = std::string();
        CommandArgs args;
        args.command = "packages";
        return RunDocument(options, args);
    };
    std::string processor = target.value("processor", "");
    std::string deviceGroup = target.value("deviceGroup", "");
    std::string os = target.value("os", "");
    Json all = listed(std::string(), std::string(), std::string());
    std::set<std::string> hardware = PackageKeys(listed(processor, deviceGroup, std::string()));
    std::set<std::string> osFit = PackageKeys(listed(std::string(), std::string(), os));

    std::vector<SectionInfo> sections;
    for (RtSection* section : Sections(nullptr)) sections.push_back(SectionInfoOf(section));

    Json packages = Json::array();
    for (Json package : all.value("packages", Json::array())) {
        std::string key = PackageKey(package);
        Json reasons = Json::array();
        if (hardware.count(key) == 0) {
            std::string classes;
            for (const Json& deviceClass : package["deviceClasses"])
                classes += (classes.empty() ? "" : ",") + deviceClass.get<std::string>();
            std::string processors = package.value("processors", "");
            std::string made = processors.empty() ? "device group " + classes
                               : classes.empty()
                                   ? "processor " + processors
                                   : "processor " + processors + " or device group " + classes;
            reasons.push_back(
                Json{{"kind", "hardware"},
                     {"text", "made for " + made + "; the target has processor " +
                                  Listed(processor) + ", device group " + Listed(deviceGroup)}});
        }
        if (osFit.count(key) == 0) {
            std::string names;
            for (const Json& entry : package["os"])
                names += (names.empty() ? "" : ", ") + entry.value("name", "");
            reasons.push_back(
                Json{{"kind", "os"},
                     {"text", "made for " + Listed(names) + "; the target runs " + Listed(os)}});
        }
        Json inSections = Json::array();
        for (const SectionInfo& section : sections) {
            for (const FeatureLine& feature : section.features) {
                if (feature.name == package.value("name", "")) {
                    inSections.push_back(section.identity.name);
                    break;
                }
            }
        }
        package["fits"] = reasons.empty();
        package["reasons"] = reasons;
        package["sections"] = inSections;
        packages.push_back(std::move(package));
    }
    Json sectionList = Json::array();
    for (const SectionInfo& section : sections) sectionList.push_back(SectionJson(section));
    return Json{{"command", "catalogue"},     {"ok", true},
                {"exitStatus", kExitSuccess}, {"target", target},
                {"sections", sectionList},    {"packages", packages}};
}

Json ServedTarget::IniDocumentsJson() const {
    Json documents = Json::array();
    if (HasTargetFolder() || !common_.inis.empty()) {
        LibrarySession session(common_);
        session.OpenTarget();
        for (const IniDocument& document : session.IniDocuments()) {
            documents.push_back(Json{{"target", document.targetPath},
                                     {"source", document.source},
                                     {"text", document.text}});
        }
    }
    return Json{{"command", "ini-documents"},
                {"ok", true},
                {"exitStatus", kExitSuccess},
                {"documents", documents}};
}

Json ServedTarget::Description() const {
    return Json{{"command", "session"},           {"ok", true},
                {"version", RTPLAN_TOOL_VERSION}, {"catalogs", common_.catalogs},
                {"cdfs", common_.cdfs},           {"targetRoot", common_.targetRoot},
                {"canApply", HasTargetFolder()}};
}

}  // namespace rtplan::tool
