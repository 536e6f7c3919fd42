// SPDX-License-Identifier: Apache-2.0
// rtplan lint and the catalogue notice: the findings of the library's reader for each file,
// and the checks of the catalogue as a whole through the public interface.
#include "lint_command.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include "commands.h"
#include "info_text.h"
#include "library_calls.h"
#include "library_session.h"
#include "rtplan.h"
#include "rtplan_ext.h"
#include "tool_error.h"

namespace rtplan::tool {
namespace {

namespace fs = std::filesystem;

// Changes ASCII letters only and does not depend on the locale. The result serves as the key for
// package names, so every lookup in the map has to pass its name through here too.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool EndsInCdf(const std::string& name) {
    // The length test keeps the subtraction from wrapping around for names shorter than four
    // characters.
    return name.size() >= 4 && Upper(name.substr(name.size() - 4)) == ".CDF";
}

// Dotted versions compared part by part as numbers (as the library compares them).
std::vector<unsigned long> VersionParts(const std::string& text) {
    // "2.10" gives {2, 10}, and both "2.0.0" and "2" give {2}, because zeros at the end are
    // dropped. An empty text gives an empty list, which sorts below every other version.
    std::vector<unsigned long> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        // Without a further dot the length is npos minus start, which substr cuts to the rest of
        // the text. strtoul stops at the first character that is not a digit, so "3b" counts as 3
        // and "b" as 0.
        parts.push_back(std::strtoul(text.substr(start, dot - start).c_str(), nullptr, 10));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    while (!parts.empty() && parts.back() == 0) parts.pop_back();
    return parts;
}

bool NotLower(const std::string& a, const std::string& b) {
    // The lists are compared from the first part on, as numbers: 2.10 is not lower than 2.9,
    // though it would be as text. "2" and "2.0" are equal, so each is not lower than the other.
    return !(VersionParts(a) < VersionParts(b));
}

// The catalogue's packages by upper-cased name: their versions and processors.
struct Known {
    // Kept as written in the catalogue; it is split into numbers only when compared.
    std::string version;
    // Two packages with the same name and version are duplicates only when this text matches too.
    std::string processors;
};

// Describes the library's catalogue as it is at the time of the call, so the files have to be
// loaded first.
std::map<std::string, std::vector<Known>> KnownPackages() {
    std::map<std::string, std::vector<Known>> known;
    for (RtComponent* package : CallForHandles<RtComponent>([](RtComponent**array, int32_t n) {
             return ListPackagesWGroup("", "", "", array, n);
         })) {
        const ComponentInfo info = LibrarySession::Info(package);
        // Several versions of a package, and copies of the same one, gather under one key, which
        // is what the duplicate check counts.
        known[Upper(info.identity.name)].push_back({info.identity.version, info.processors});
    }
    return known;
}

// Makes a finding without file or line, which Where prints as "catalogue" and FindingJson writes
// as nulls.
void Add(std::vector<LintFinding>& findings, const char* severity, const char* kind,
         std::string message) {
    findings.push_back(
        LintFinding{std::string(), std::nullopt, severity, kind, std::move(message)});
}

// What the catalogue as a whole lacks: packages described twice, dependencies no package
// meets, stack items no package provides.
std::vector<LintFinding> CatalogueFindings() {
    std::vector<LintFinding> findings;
    const std::map<std::string, std::vector<Known>> known = KnownPackages();
    // Holds a key for each problem already told. A package described three times comes up three
    // times in the loop below, but is reported once.
    std::set<std::string> reported;
    for (RtComponent* package : CallForHandles<RtComponent>([](RtComponent**array, int32_t n) {
             return ListPackagesWGroup("", "", "", array, n);
         })) {
        const ComponentInfo info = LibrarySession::Info(package);
        const std::string who = info.identity.name + " " + info.identity.version;
        // The name is sure to be in the map, since it was built from the same listing and the
        // catalogue does not change in between.
        const auto& same = known.at(Upper(info.identity.name));
        // The count includes the package itself, so only a result above one means a duplicate.
        // Versions are compared as text here, so "2.0" and "2" are not taken for the same.
        const auto copies = std::count_if(same.begin(), same.end(), [&](const Known& k) {
            return k.version == info.identity.version && k.processors == info.processors;
        });
        if (copies > 1 && reported.insert("duplicate " + Upper(who)).second) {
            Add(findings, "warning", "duplicatePackage",
                "package " + who + " is described " + std::to_string(copies) +
                    " times for the same hardware");
        }
        const TextResult needs = CallForText([package](char* buffer, int32_t size) {
            return ListDependencies(package, buffer, size);
        });
        // A negative code means that the dependencies could not be listed; the package is then
        // passed over without a finding.
        if (needs.code < 0) continue;
        for (const PairLine& need : ParsePairList(needs.text)) {
            auto candidates = known.find(Upper(need.needed.name));
            // One package of the needed name that is new enough will do: a need for 2.9 is met by
            // 2.10. The processors play no part.
            const bool met = candidates != known.end() &&
                             std::any_of(candidates->second.begin(), candidates->second.end(),
                                         [&](const Known& k) {
                                             return NotLower(k.version, need.needed.version);
                                         });
            if (!met &&
                reported.insert("needs " + Upper(who) + " " + Upper(need.needed.name)).second) {
                Add(findings, "error", "unmetDependency",
                    who + " needs " + need.needed.name + " " + need.needed.version +
                        " or newer, which no package of the catalogue is");
            }
        }
    }
    // Listing stacks takes a configuration, so an empty one is made just for this and destroyed
    // below.
    RtConfiguration* scratch = NewConfiguration("", "", "");
    RtStack* current = nullptr;
    for (RtStack* stack : CallForHandles<RtStack>([&](RtStack**array, int32_t n) {
             // The call wants a place for the current stack as well; the value is not used here.
             return ListSoftwareStacks(scratch, &current, array, n, 1);
         })) {
        const TextResult text = CallForText([stack](char* buffer, int32_t size) {
            return GetSoftwareStackInfo(stack, buffer, size);
        });
        const StackInfo info = ParseStackInfo(text.text);
        for (const StackItemText& item : info.items) {
            auto candidates = known.find(Upper(item.identity.name));
            const bool there =
                candidates != known.end() &&
                std::any_of(
                    candidates->second.begin(), candidates->second.end(), [&](const Known& k) {
                        // A stack asks for an exact version, unlike a dependency, where a newer
                        // one is enough. Since the parts are compared, "2.0" still matches "2".
                        return VersionParts(k.version) == VersionParts(item.identity.version);
                    });
            if (!there) {
                // A stack without a title is called by its name.
                Add(findings, "error", "missingStackItem",
                    "stack " + (info.title.empty() ? info.name : info.title) + " lists " +
                        item.identity.name + " " + item.identity.version +
                        ", which is not in the catalogue");
            }
        }
    }
    // Destroyed only after the loop, so that the configuration outlives each use of the stacks
    // listed for it; the findings hold texts of their own.
    DestroyConfiguration(scratch);
    return findings;
}

Json FindingJson(const LintFinding& finding) {
    // The members file and line are present in each item, as null when unknown, so a reader need
    // not test whether they exist.
    Json item = {{"file", finding.file.empty() ? Json(nullptr) : Json(finding.file)},
                 {"line", finding.line ? Json(*finding.line) : Json(nullptr)},
                 {"severity", finding.severity},
                 {"kind", finding.kind},
                 {"message", finding.message}};
    return item;
}

std::string Where(const LintFinding& finding) {
    if (finding.file.empty()) return "catalogue";
    // Gives "base.cdf:12", or just "base.cdf" when the finding has no line.
    return finding.file + (finding.line ? ":" + std::to_string(*finding.line) : std::string());
}

}  // namespace

// Lists the folders' files first and the --cdf files after them, the order in which the catalogue
// is loaded. Files named with --cdf are kept whatever their ending.
std::vector<std::string> CatalogueFiles(const CommonOptions& options) {
    std::vector<std::string> files;
    for (const std::string& folder : options.catalogs) {
        std::vector<std::string> found;
        std::error_code error;
        // With the error code passed in, a folder that cannot be opened adds no files instead of
        // throwing.
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                            error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (it->is_directory(error)) {
                // Folders whose name starts with a dot are not entered. This has to be set before
                // the iterator moves on, which is when it would descend.
                if (!name.empty() && name.front() == '.') it.disable_recursion_pending();
                continue;
            }
            if (EndsInCdf(name) && it->is_regular_file(error)) found.push_back(it->path().string());
        }
        // Directory order is unspecified, so sorting makes the report the same from run to run.
        // Each folder is sorted by itself, which keeps the folders in the order given.
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    files.insert(files.end(), options.cdfs.begin(), options.cdfs.end());
    std::set<std::string> seen;
    files.erase(
        std::remove_if(files.begin(), files.end(),
                       [&seen](const std::string& file) { return !seen.insert(file).second; }),
        files.end());
    return files;
}

std::vector<LintFinding> LintFile(const std::string& path, int& code) {
    std::vector<LintFinding> findings;
    // The first call has no buffer and only asks for the length of the report; the second fetches
    // it into a buffer with one byte more for the NUL.
    const int32_t length = rtplan_lint_file(path.c_str(), nullptr, 0);
    if (length < 0) {
        code = length;
        // A file that cannot be linted still yields one finding, so it shows up in the report and
        // in the count of files with problems.
        findings.push_back({path, std::nullopt, "error", "io", ErrorMessage(length)});
        return findings;
    }
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    rtplan_lint_file(path.c_str(), buffer.data(), length + 1);
    const Json document = Json::parse(std::string(buffer.data()), nullptr, false);
    // A report without a code counts as an internal error, so YieldsNothing does not take it for a
    // good file.
    code = document.value("code", RTPLAN_INTERNAL_ERROR);
    for (const Json& item : document.value("findings", Json::array())) {
        LintFinding finding;
        finding.file = path;
        // The line is left unset when the report gives no number. The member itself has to be
        // there, because operator[] on a const object does not add it.
        if (item["line"].is_number()) finding.line = item["line"].get<long>();
        finding.severity = item.value("severity", "error");
        finding.kind = item.value("kind", "");
        finding.message = item.value("message", "");
        findings.push_back(std::move(finding));
    }
    return findings;
}

bool YieldsNothing(const std::string& path) {
    int code = 0;
    const std::vector<LintFinding> findings = LintFile(path, code);
    // Either sign is enough: a code other than RTPLAN_OK, or a finding of the kind "nothingRead".
    // LoadCatalogue asks this to tell an unusable file from one that merely holds no packages.
    return code != RTPLAN_OK ||
           std::any_of(findings.begin(), findings.end(),
                       [](const LintFinding& finding) { return finding.kind == "nothingRead"; });
}

// Counts files and not findings, so a file with five errors adds one. Notes do not count, and
// neither do problems of the catalogue as a whole, because only LintFile is asked.
std::size_t FilesWithProblems(const CommonOptions& options) {
    std::size_t count = 0;
    for (const std::string& file : CatalogueFiles(options)) {
        int code = 0;
        const std::vector<LintFinding> findings = LintFile(file, code);
        if (std::any_of(findings.begin(), findings.end(), [](const LintFinding& finding) {
                return finding.severity == "error" || finding.severity == "warning";
            })) {
            ++count;
        }
    }
    return count;
}

void PrintCatalogueNotice(const CommonOptions& options, std::ostream& err) {
    const std::size_t count = FilesWithProblems(options);
    if (count == 0) return;
    err << "rtplan: " << count << (count == 1 ? " catalogue file has" : " catalogue files have")
        << " problems: run rtplan lint\n";
}

int LintCommand(CommandContext& context, bool catalogueLoaded) {
    const CommonOptions& options = context.invocation.common;
    const std::vector<std::string> files = CatalogueFiles(options);
    std::vector<LintFinding> findings;
    Json fileList = Json::array();
    for (const std::string& file : files) {
        int code = 0;
        // Each file is linted by itself, before the catalogue is loaded below. Its findings come
        // first in the output, by file order, and those of the whole catalogue follow.
        std::vector<LintFinding> found = LintFile(file, code);
        fileList.push_back({{"file", file}, {"code", code}, {"codeName", CodeName(code)}});
        findings.insert(findings.end(), found.begin(), found.end());
    }
    // The catalogue as a whole, as the library reads it; a process that keeps its catalogue
    // loaded (serve) has read these files already, and reading them again would add every
    // package twice.
    if (!catalogueLoaded) {
        // The counts returned are not needed, since the findings of each file have been collected
        // above. Loading has to come before CatalogueFindings, which sees only what the library
        // holds.
        for (const std::string& folder : options.catalogs) FindPackages(folder.c_str());
        for (const std::string& file : options.cdfs) AddPackages(file.c_str());
    }
    const std::vector<LintFinding> whole = CatalogueFindings();
    findings.insert(findings.end(), whole.begin(), whole.end());

    std::size_t errors = 0;
    std::size_t warnings = 0;
    std::set<std::string> troubled;
    for (const LintFinding& finding : findings) {
        if (finding.severity == "error") ++errors;
        if (finding.severity == "warning") ++warnings;
        // A set, so that a file with several findings counts once. Findings on the whole catalogue
        // have no file and are left out: two errors of that sort give 2 errors and 0 files with
        // problems.
        if (finding.severity != "note" && !finding.file.empty()) troubled.insert(finding.file);
    }
    if (context.json) {
        Json list = Json::array();
        for (const LintFinding& finding : findings) list.push_back(FindingJson(finding));
        // The file list is filled in both modes but leaves the command only here, with the code
        // and its name for each file, including those without findings.
        context.doc["files"] = fileList;
        context.doc["findings"] = list;
        context.doc["errors"] = errors;
        context.doc["warnings"] = warnings;
    } else {
        for (const LintFinding& finding : findings) {
            context.out << Where(finding) << ": " << finding.severity << ": " << finding.message
                        << " [" << finding.kind << "]\n";
        }
        // The summary is printed even when nothing was found, for example "1 file checked: 0
        // errors, 2 warnings (1 file with problems)".
        context.out << files.size() << (files.size() == 1 ? " file" : " files")
                    << " checked: " << errors << (errors == 1 ? " error, " : " errors, ")
                    << warnings << (warnings == 1 ? " warning" : " warnings") << " ("
                    << troubled.size() << (troubled.size() == 1 ? " file" : " files")
                    << " with problems)\n";
    }
    // Warnings alone leave the exit code at success; a single error, from a file or from the
    // catalogue as a whole, turns it into kExitRefused.
    return errors > 0 ? kExitRefused : kExitSuccess;
}

}  // namespace rtplan::tool
