// SPDX-License-Identifier: Apache-2.0
// The settings file of a target folder and the lookup of target files in the folder.
#include "target_folder.h"

#include <cerrno>
#include <sstream>
#include <system_error>
#include <vector>

#include "file_io.h"

namespace rtplan::tool {

namespace fs = std::filesystem;

namespace {

// Folds only the bytes a to z, so the result does not depend on the locale: "Config.cdf" equals
// "CONFIG.CDF", while non-ASCII letters must match byte for byte.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 'a' + 'A') : b[i];
        if (x != y) return false;
    }
    return true;
}

// Carriage return counts as blank, so a settings file with CRLF line ends reads the same; a text
// of blanks alone gives an empty string.
std::string Trim(std::string_view text) {
    std::size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return std::string();
    std::size_t end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

struct SettingsKey {
    const char* key;
    std::string TargetSettings::*field;
};

// Reading and writing both go through this table, so a row added here is handled in both
// directions; the row order is the order of lines in the written file.
const SettingsKey kKeys[] = {
    {"processor", &TargetSettings::processor},
    {"os", &TargetSettings::os},
    {"os-version", &TargetSettings::osVersion},
    {"device-group", &TargetSettings::deviceGroup},
    {"pending-script", &TargetSettings::pendingScript},
    {"pending-os-version", &TargetSettings::pendingOsVersion},
};

}  // namespace

bool ReadWholeFile(const fs::path& path, std::string& text) {
    std::string ignored;
    return ReadFileText(path, text, ignored);
}

// Clears settings first, so values from an earlier read cannot survive when the file is missing or
// lacks a key.
bool ReadTargetSettings(const fs::path& folder, TargetSettings& settings, std::string& problem) {
    settings = TargetSettings();
    fs::path file = folder / kSettingsFileName;
    std::error_code ec;
    if (!fs::exists(file, ec)) return true;
    std::string text;
    if (!ReadFileText(file, text, problem)) return false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string trimmed = Trim(line);
        // "#" starts a comment only as the first non-blank character; later in a line it belongs
        // to the value.
        if (trimmed.empty() || trimmed[0] == '#') continue;
        // The first "=" divides the line, so "os=a=b" gives the key "os" and the value "a=b".
        std::size_t equals = trimmed.find('=');
        if (equals == std::string::npos) continue;
        std::string key = Trim(std::string_view(trimmed).substr(0, equals));
        std::string value = Trim(std::string_view(trimmed).substr(equals + 1));
        for (const SettingsKey& entry : kKeys) {
            // When a key is repeated, its last line wins, even with an empty value.
            if (key == entry.key) settings.*entry.field = value;
        }
    }
    return true;
}

// Rebuilds the file from settings alone, so comments and unknown keys of the old file are not
// carried over; fill settings with ReadTargetSettings before changing a single field.
bool WriteTargetSettings(const fs::path& folder, const TargetSettings& settings,
                         std::string& problem) {
    std::ostringstream out;
    out << "# The target this folder stands for; read by every rtplan command given\n"
           "# --target-root for this folder (options on the command line win).\n";
    for (const SettingsKey& entry : kKeys) {
        const std::string& value = settings.*entry.field;
        // The pending entries are written only while a change waits to be run.
        if (value.empty() && std::string_view(entry.key).substr(0, 8) == "pending-") continue;
        // The other keys are written even when empty ("os="), which reads back as an empty string.
        out << entry.key << '=' << value << '\n';
    }
    return WriteFileReplacing(folder / kSettingsFileName, out.str(), problem);
}

// Finds the on-disk spelling one component at a time, then lets TargetRoot::Map check the spelled
// path. A nullopt that leaves unusable untouched means nothing is there, so a caller that tells
// the cases apart must pass in an empty string.
std::optional<FoundTargetFile> FindTargetFile(const TargetRoot& root, std::string_view targetPath,
                                              std::string* unusable) {
    std::vector<std::string> components;
    std::string problem;
    if (!SplitTargetPath(targetPath, components, problem) || components.empty())
        return std::nullopt;

    std::string spelled;
    fs::path folder = root.Folder();
    for (const std::string& component : components) {
        std::error_code ec;
        std::string found;
        // Looks at the entry itself without following a link, so a dangling link still counts as
        // found and Map can give the reason for refusing it.
        if (fs::exists(fs::symlink_status(folder / component, ec))) {
            found = component;
        } else {
            // Directory order is unspecified: if two names differ from component only in case,
            // whichever comes first is taken. A folder that cannot be listed sets ec and ends as
            // not found.
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                std::string name = it->path().filename().string();
                if (EqualIgnoringCase(name, component)) {
                    found = name;
                    break;
                }
            }
        }
        if (found.empty()) return std::nullopt;
        // Collects the names as stored: "/vtx-rt.ini" becomes "/VTX-RT.INI" in a folder that holds
        // it so.
        spelled += "/" + found;
        folder /= found;
    }
    // The mapping refuses links that lead out of the folder.
    MappedPath mapped = root.Map(spelled);
    std::error_code ec;
    std::string why;
    if (!mapped.ok) {
        why = mapped.problem;
    } else if (fs::is_directory(mapped.hostPath, ec)) {
        why = IoFailure("read", mapped.hostPath, EISDIR);
    } else if (!fs::is_regular_file(mapped.hostPath, ec)) {
        why = mapped.hostPath.string() + " is not a regular file";
    }
    if (why.empty()) return FoundTargetFile{spelled, mapped.hostPath};
    if (unusable != nullptr) *unusable = spelled + ": " + why;
    return std::nullopt;
}

}  // namespace rtplan::tool
