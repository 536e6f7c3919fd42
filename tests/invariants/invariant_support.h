// SPDX-License-Identifier: Apache-2.0
// Helpers for the invariant tests: a seeded generator of catalogues (CDF text added to the
// process-wide catalogue under names unique to the case) and of request sequences, a private
// output folder, and checks of the model, the action script and the configuration file.
#ifndef RTPLAN_TESTS_INVARIANTS_INVARIANT_SUPPORT_H
#define RTPLAN_TESTS_INVARIANTS_INVARIANT_SUPPORT_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "../support/file_fixtures.h"
#include "catalogue/catalogue.h"
#include "formats/cdf_writer.h"
#include "formats/ini_entry.h"
#include "interface/buffer_conventions.h"
#include "model/component.h"
#include "model/package.h"
#include "model/software_stack.h"
#include "rtplan.h"
#include "target/configuration.h"
#include "target/configuration_file.h"

namespace rtplan::invariants {

// ---- seeds ----------------------------------------------------------------------------------

// The seeds a property runs over: `count` seeds from `base`, or only the seed given in the
// environment variable RTPLAN_INVARIANT_SEED (to repeat a failure printed by a test);
// RTPLAN_INVARIANT_CASES raises the count for a longer exploration.
inline std::vector<std::uint64_t> Seeds(std::uint64_t base, std::size_t count) {
    if (const char* only = std::getenv("RTPLAN_INVARIANT_SEED"); only != nullptr && *only != '\0') {
        return {std::strtoull(only, nullptr, 10)};
    }
    if (const char* more = std::getenv("RTPLAN_INVARIANT_CASES");
        more != nullptr && *more != '\0') {
        count = std::strtoull(more, nullptr, 10);
    }
    std::vector<std::uint64_t> seeds;
    for (std::size_t i = 0; i < count; ++i) seeds.push_back(base + i);
    return seeds;
}

// A small deterministic generator (the same sequence on every platform and library).
class Random {
public:
    explicit Random(std::uint64_t seed)
        : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    std::uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // 0 .. n-1 (n > 0).
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    bool Chance(unsigned percent) { return Below(100) < percent; }
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[Below(items.size())];
    }

private:
    std::uint64_t state_;
};

// ---- the private output folder ----------------------------------------------------------------

// A folder of its own for the case, made $TMPDIR (every target output lands there) for the
// lifetime of this object; removed with its content at the end.
class OutputFolder {
public:
    OutputFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "rtplan-inv-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
        path_ = pattern;
        tmpdir_.emplace(path_);
    }
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;
    ~OutputFolder() {
        tmpdir_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::string& path() const { return path_; }

    // Deletes the outputs written so far (the catalogue files stay).
    void Clear() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
            if (entry.is_regular_file() && entry.path().filename().string().rfind("rt", 0) == 0) {
                std::filesystem::remove(entry.path(), ignored);
            }
        }
    }

    std::string Write(const std::string& name, const std::string& text) const {
        const std::string file = path_ + "/" + name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::string path_;
    std::optional<test_support::ScopedTmpdir> tmpdir_;
};

using test_support::ReadBytes;

// Text as the reader sees it: each CR LF becomes LF.
inline std::string JoinCrLf(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

// ---- generated catalogues -------------------------------------------------------------------

// What to leave out of a generated catalogue.
struct CatalogueShape {
    bool systemPackages = true;  // System packages and CODEBASE TYPE="SYSTEM"
    bool conditions = true;      // PROCESSOR and OS conditions
    bool stacks = true;          // a STACK and a SECTION
};

// The catalogue of one case: its packages and stacks in the process-wide catalogue, the
// target paths its packages name, and the INI targets they merge into.
struct GeneratedCatalogue {
    std::vector<RtComponent*> packages;
    std::vector<RtStack*> stacks;
    std::set<std::string> targetPaths;
    std::set<std::string> iniTargets;
    std::string prefix;
    std::string text;  // the CDF text, for failure messages
};

inline const char* VersionText(std::size_t i) {
    static const char* const kVersions[] = {"1.0", "2.0", "2.5"};
    return kVersions[i % 3];
}

// CDF text of 5 to 12 packages over 3 to 6 names (so that names come in several versions):
// dependencies of the three kinds on other names, oldest compatible versions, shared target
// files, inline INI data, hardware and OS conditions; plus a stack and a section.
inline std::string CatalogueText(Random& random, const std::string& prefix,
                                 const CatalogueShape& shape, GeneratedCatalogue& out) {
    const std::size_t names = 3 + random.Below(4);
    const std::size_t count = 5 + random.Below(8);
    std::string text = "<?CDF VERSION=\"2.0\"?>\n";
    std::vector<std::pair<std::string, std::string>> visible;  // (name, version) for the stack
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t n = i < names ? i : random.Below(names);
        const std::string name = prefix + "p" + std::to_string(n);
        const std::string version = VersionText(random.Below(3));
        const unsigned kind = static_cast<unsigned>(random.Below(100));
        const char* type =
            kind < 55 ? "VISIBLE" : (kind < 95 || !shape.systemPackages ? "HIDDEN" : "SYSTEM");
        text += "<SOFTPKG NAME=\"" + name + "\" VERSION=\"" + version + "\" TYPE=\"" + type + "\"";
        if (random.Chance(25))
            text +=
                std::string(" OLDESTCOMPATIBLEVERSION=\"") + VersionText(random.Below(2)) + "\"";
        if (random.Chance(15))
            text += std::string(" COMPATIBILITY=\"") + VersionText(random.Below(3)) + "\"";
        text += ">\n";
        if (random.Chance(80)) text += "\t<TITLE>Title " + name + " " + version + "</TITLE>\n";
        text += "\t<IMPLEMENTATION>\n";
        if (shape.conditions && random.Chance(10))
            text += random.Chance(50) ? "\t\t<PROCESSOR VALUE=\"PPC\"/>\n"
                                      : "\t\t<PROCESSOR VALUE=\"ARM\"/>\n";
        if (shape.conditions && random.Chance(10)) {
            text += std::string("\t\t<OS VALUE=\"RTOS\"><OSVERSION VALUE=\"") +
                    (random.Chance(50) ? "2.0" : "5.0") + "\"/></OS>\n";
        }
        const std::size_t files = random.Below(4);
        for (std::size_t f = 0; f < files; ++f) {
            const std::string target = "/" + prefix + "/d" + std::to_string(random.Below(3)) +
                                       "/f" + std::to_string(random.Below(4)) + ".bin";
            out.targetPaths.insert(target);
            text += "\t\t<CODEBASE FILENAME=\"files/" + name + "-" + std::to_string(f) +
                    ".bin\" TARGET=\"" + target + "\" VERSION=\"" + VersionText(random.Below(3)) +
                    "\"";
            if (random.Chance(10)) text += " TYPE=\"OPTIONAL\"";
            if (shape.systemPackages && random.Chance(4)) text += " TYPE=\"SYSTEM\"";
            text += "/>\n";
        }
        const std::size_t deps = random.Below(3);
        for (std::size_t d = 0; d < deps; ++d) {
            const std::size_t other = random.Below(names);
            if (other == n) continue;
            const unsigned depKind = static_cast<unsigned>(random.Below(10));
            text += std::string("\t\t<DEPENDENCY") +
                    (depKind < 7   ? ""
                     : depKind < 9 ? " TYPE=\"STRICT\""
                                   : " TYPE=\"EXACT\"") +
                    "><SOFTPKG NAME=\"" + prefix + "p" + std::to_string(other) + "\" VERSION=\"" +
                    VersionText(random.Below(3)) + "\"/></DEPENDENCY>\n";
        }
        if (random.Chance(30)) {
            const std::string target = random.Chance(50) ? "/vtx-rt.ini" : "/" + prefix + ".ini";
            out.iniTargets.insert(formats::NormalizeTargetPath(target));
            text += "\t\t<MERGEINI TARGET=\"" + target + "\">[S" + std::to_string(random.Below(2)) +
                    "]\nkey" + std::to_string(random.Below(3)) + "=" + name +
                    (random.Chance(50) ? ";" : "") + "\n</MERGEINI>\n";
        }
        text += "\t</IMPLEMENTATION>\n</SOFTPKG>\n";
        if (kind < 55) visible.emplace_back(name, version);
    }
    if (shape.stacks && !visible.empty()) {
        text += "<STACK NAME=\"{" + prefix + "STACK}\" TYPE=\"GOLD\">\n\t<TITLE>Stack " + prefix +
                "</TITLE>\n";
        const auto& required = random.Pick(visible);
        text += "\t<STACKITEM TYPE=\"REQUIRED\" NAME=\"" + required.first + "\" VERSION=\"" +
                required.second + "\"/>\n";
        const auto& addon = random.Pick(visible);
        text += "\t<STACKITEM TYPE=\"ADDON\" NAME=\"" + addon.first + "\" VERSION=\"" +
                addon.second + "\"/>\n";
        text += "</STACK>\n";
        text += "<SECTION NAME=\"" + prefix + "section\" VERSION=\"1.0\" TITLE=\"Section\">\n";
        text += "\t<FEATURE NAME=\"" + required.first + "\" VERSION=\"" + required.second +
                "\" SELECT=\"YES\"/>\n";
        text += "</SECTION>\n";
    }
    return text;
}

// Generates the catalogue of the case with this seed and adds it to the process-wide one.
inline GeneratedCatalogue AddGeneratedCatalogue(std::uint64_t seed, const OutputFolder& folder,
                                                const CatalogueShape& shape = CatalogueShape()) {
    Random random(seed);
    GeneratedCatalogue generated;
    generated.prefix = "s" + std::to_string(seed) + "_";
    const std::string text = CatalogueText(random, generated.prefix, shape, generated);
    generated.text = text;
    catalogue::Catalogue& catalogue = catalogue::TheCatalogue();
    const std::size_t packagesBefore = catalogue.packages.size();
    const std::size_t stacksBefore = catalogue.stacks.size();
    const std::string path = folder.Write(generated.prefix + "catalogue.cdf", text);
    EXPECT_GT(AddPackages(path.c_str()), 0) << text;
    for (std::size_t i = packagesBefore; i < catalogue.packages.size(); ++i) {
        generated.packages.push_back(interface::ToHandle(&catalogue.packages[i]));
    }
    for (std::size_t i = stacksBefore; i < catalogue.stacks.size(); ++i) {
        generated.stacks.push_back(interface::ToHandle(&catalogue.stacks[i]));
    }
    return generated;
}

// ---- looking into a configuration -------------------------------------------------------------

inline target::Configuration& ConfigurationOf(RtConfiguration* handle) {
    return *reinterpret_cast<target::Configuration*>(handle);
}

inline std::vector<RtComponent*> Components(RtConfiguration* configuration) {
    std::vector<RtComponent*> handles(4096);
    const int32_t n =
        ListComponents(configuration, handles.data(), static_cast<int32_t>(handles.size()));
    handles.resize(static_cast<std::size_t>(std::max(n, 0)));
    return handles;
}

inline std::string NameOf(RtComponent* handle) {
    return reinterpret_cast<const model::ComponentBase*>(handle)->identity.name;
}

// The file table as (target path, owners) pairs.
inline std::set<std::pair<std::string, int32_t>> FileTable(RtConfiguration* configuration) {
    std::set<std::pair<std::string, int32_t>> files;
    for (const auto& record : ConfigurationOf(configuration).Files())
        files.emplace(record->targetPath, record->owners);
    return files;
}

// Everything a refused change must leave as it was: the components (by handle), their
// links, the file table, the queued actions and the INI documents.
inline std::string ModelState(RtConfiguration* configuration) {
    const target::Configuration& c = ConfigurationOf(configuration);
    std::string out;
    for (const auto& component : c.Installed()) {
        out += component->identity.name + " " + component->identity.version.text() + " @" +
               std::to_string(reinterpret_cast<std::uintptr_t>(component.get())) + " links";
        for (const model::DependencyLink& link : component->links) {
            out += " " + (link.satisfiedBy ? link.satisfiedBy->identity.name : std::string("-"));
        }
        out += " dependents " + std::to_string(component->dependents.size()) + "\n";
    }
    for (const auto& record : c.Files())
        out += record->targetPath + " " + std::to_string(record->owners) + "\n";
    for (const std::string& line : c.PendingActions().Lines()) out += "action " + line + "\n";
    for (const model::IniEntry& entry : c.IniFiles())
        out += "ini " + entry.name + "\n" + formats::WriteIni(entry.content);
    return out;
}

// No component is left pointing at one that is gone: every resolved link and every
// dependent is an installed component of the configuration, every resolved link is
// mirrored in the dependents of what it points at, and every file record a component holds
// is in the file table.
inline void ExpectSoundLinks(RtConfiguration* configuration) {
    const target::Configuration& c = ConfigurationOf(configuration);
    std::unordered_set<const model::Component*> installed;
    for (const auto& component : c.Installed()) installed.insert(component.get());
    std::unordered_set<const model::FileRecord*> files;
    for (const auto& record : c.Files()) files.insert(record.get());
    for (const auto& component : c.Installed()) {
        for (const model::DependencyLink& link : component->links) {
            if (link.satisfiedBy == nullptr) continue;
            EXPECT_TRUE(installed.count(link.satisfiedBy))
                << component->identity.name << " links to a removed component";
            if (!installed.count(link.satisfiedBy)) continue;
            const auto& back = link.satisfiedBy->dependents;
            EXPECT_NE(std::find(back.begin(), back.end(), component.get()), back.end())
                << component->identity.name << " is not among the dependents of "
                << link.satisfiedBy->identity.name;
        }
        for (const model::Component* dependent : component->dependents) {
            EXPECT_TRUE(installed.count(dependent))
                << component->identity.name << " keeps a removed dependent";
        }
        for (const model::FileRecord* record : component->fileRecords) {
            EXPECT_TRUE(files.count(record))
                << component->identity.name << " holds a file record that is gone";
        }
    }
}

// ---- the action script -------------------------------------------------------------------------

// One script line split at its TABs; comments are kept whole.
inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

inline std::vector<std::string> ScriptLines(const std::string& scriptPath) {
    const std::string bytes = ReadBytes(scriptPath);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a script line without CR LF";
        if (end == std::string::npos) break;
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The host path of the configuration file the script sends, or empty.
inline std::string ConfigurationSource(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = Fields(line);
        if (fields.size() == 3 && fields[0] == "send" && fields[2] == "/vtx-rt/system/config.cdf")
            return fields[1];
    }
    return std::string();
}

// The configuration file's text without its "?CDF" line.
inline std::string WithoutVersionLine(const std::string& text) {
    const std::size_t at = text.find("<?CDF ");
    if (at == std::string::npos) return text;
    const std::size_t end = text.find('\n', at);
    return text.substr(0, at) + (end == std::string::npos ? std::string() : text.substr(end + 1));
}

}  // namespace rtplan::invariants

#endif  // RTPLAN_TESTS_INVARIANTS_INVARIANT_SUPPORT_H
