// SPDX-License-Identifier: Apache-2.0
// Shared pieces of the fuzz targets: the private temporary folder, the fixed catalogue and
// the checks of action scripts.
#include "fuzz_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#ifndef RTPLAN_FUZZ_CATALOGUE_FILE
#error "RTPLAN_FUZZ_CATALOGUE_FILE must name the fixed catalogue file"
#endif

namespace rtplan::fuzz {

namespace {

// All three paths stay empty until SetUpProcess fills them, and a non-empty g_root doubles as the
// mark that set-up has run. WorkFolder and CatalogueFolder hand out references to these strings,
// so a caller that comes too early sees an empty path.
std::string g_root;
std::string g_work;
std::string g_catalogue;

bool WriteFile(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may only reach the disk, and fail, at this point.
    return std::fclose(file) == 0 && ok;
}

void EmptyFolder(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    // Names are collected first and unlinked after closedir, so the folder does not change while
    // readdir walks it.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) ::unlink((folder + "/" + name).c_str());
}

// rmdir only removes empty folders, hence the order: files, then the two subfolders, then the root
// that holds them.
void RemoveEverything() {
    EmptyFolder(g_work);
    EmptyFolder(g_catalogue);
    ::rmdir(g_work.c_str());
    ::rmdir(g_catalogue.c_str());
    ::rmdir(g_root.c_str());
}

// The fields are views into the caller's text and must not outlive it. Empty fields are kept:
// "a\t\tb" gives "a", "" and "b", and an empty line gives one empty field, so fields[0] always
// exists.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace

const TargetKind kTargets[] = {
    {"PPC", "RTOS", "3.0"}, {"ARM", "RTOS", "5.1"},  {"", "", ""},
    {"ppc", "rtos", "2"},   {"X86", "LINUX", "2.0"},
};
// Counted here because the header declares the array without a size, so other sources cannot use
// sizeof on it.
const std::size_t kTargetCount = sizeof(kTargets) / sizeof(kTargets[0]);

void SetUpProcess() {
    if (!g_root.empty()) return;
    // Every input writes and reads several small files: a memory-backed folder, where there
    // is one, keeps the file system out of the loop.
    char shared[] = "/dev/shm/rtplan-fuzz-XXXXXX";
    // mkdtemp replaces the X characters in place, so both templates are writable arrays. The
    // result points into one of them and is copied into g_root before they go out of scope.
    char temporary[] = "/tmp/rtplan-fuzz-XXXXXX";
    const char* made = ::mkdtemp(shared);
    if (made == nullptr) made = ::mkdtemp(temporary);
    if (made == nullptr) Fail("cannot make the private temporary folder");
    g_root = made;
    g_work = g_root + "/work";
    g_catalogue = g_root + "/catalogue";
    if (::mkdir(g_work.c_str(), 0700) != 0 || ::mkdir(g_catalogue.c_str(), 0700) != 0) {
        Fail("cannot make the work folders");
    }
    ::setenv("TMPDIR", g_work.c_str(), 1);
    ::unsetenv("RTPLAN_IMAGE_FOLDER");
    std::atexit(RemoveEverything);
}

const std::string& WorkFolder() { return g_work; }
const std::string& CatalogueFolder() { return g_catalogue; }

// SetUpProcess must have run, since the path is built from g_work. A file already there under the
// same name is replaced.
std::string WriteWorkFile(std::string_view name, std::string_view bytes) {
    std::string path = g_work + "/" + std::string(name);
    if (!WriteFile(path, bytes)) Fail("cannot write a work file", path);
    return path;
}

void EmptyWorkFolder() { EmptyFolder(g_work); }

// An existing but empty file gives an empty string, which is different from nullopt.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Fail(std::string_view what, std::string_view detail) {
    // A string_view need not end in NUL, so its length is passed as the precision.
    std::fprintf(stderr, "\n==== invariant broken: %.*s\n", static_cast<int>(what.size()),
                 what.data());
    if (!detail.empty()) {
        std::fprintf(stderr, "---- detail ----\n%.*s\n----------------\n",
                     static_cast<int>(detail.size()), detail.data());
    }
    // abort skips the atexit handlers, so the private folder and the files of the failing input
    // remain on disk.
    std::abort();
}

// Takes one line at a time off the front of the text and returns at the first problem, with its
// line number counted from 1 where a complete line was found.
std::string ScriptProblem(std::string_view text) {
    struct Word {
        std::string_view word;
        std::size_t fields;
    };
    // The counts include the action word itself: "del\tpath" has 2 fields.
    static const Word kWords[] = {{"send", 3}, {"rename", 3}, {"del", 2},
                                  {"ldel", 2}, {"mkdir", 2},  {"rmdir", 2}};
    if (text.empty()) return "the script is empty";
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find("\r\n");
        if (end == std::string_view::npos) return "a line without CR LF at its end";
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 2);
        std::ostringstream where;
        where << "line " << number << ": ";
        // The search above stops only at a CR LF pair, so a lone CR or LF can still sit inside the
        // line. Testing this before the "#" case holds comments to the same rule.
        if (line.find_first_of("\r\n") != std::string_view::npos)
            return where.str() + "a bare line break";
        if (line.empty()) return where.str() + "an empty line";
        if (line[0] == '#') continue;
        const std::vector<std::string_view> fields = SplitTabs(line);
        const Word* kind = nullptr;
        for (const Word& word : kWords) {
            if (fields[0] == word.word) kind = &word;
        }
        if (kind == nullptr) return where.str() + "an unknown action \"" + std::string(line) + "\"";
        if (fields.size() != kind->fields) {
            return where.str() + "wrong number of fields in \"" + std::string(line) + "\"";
        }
        // fields[1] exists because the count was checked just above. The added slash keeps a
        // sibling such as "work2" from matching the prefix.
        if (kind->word == "ldel" && !StartsWith(fields[1], g_work + "/")) {
            return where.str() + "a host delete outside the temporary folder: " + std::string(line);
        }
    }
    return std::string();
}

// Finds the first line ending in the fixed target path and returns the field before it. For
// "send\t/tmp/a.cdf\t/vtx-rt/system/config.cdf\r\n", at is 15 and start is 4, so 10 characters
// from position 5 are taken: "/tmp/a.cdf". The action word is not looked at.
std::string ConfigurationSource(std::string_view script) {
    constexpr std::string_view kSuffix = "\t/vtx-rt/system/config.cdf\r\n";
    const std::size_t at = script.find(kSuffix);
    if (at == std::string_view::npos) return std::string();
    const std::size_t start = script.rfind('\t', at - 1);
    if (start == std::string_view::npos) return std::string();
    return std::string(script.substr(start + 1, at - start - 1));
}

// Cuts from the first marker through the next newline, so "A\n<?CDF VERSION=\"2\"?>\nB\n" becomes
// "A\nB\n". Without a newline after the marker, everything from it onwards is dropped; without a
// marker, the text comes back unchanged.
std::string WithoutVersionLine(std::string_view cdfText) {
    const std::size_t at = cdfText.find("<?CDF VERSION=\"");
    if (at == std::string_view::npos) return std::string(cdfText);
    const std::size_t end = cdfText.find('\n', at);
    std::string result(cdfText.substr(0, at));
    if (end != std::string_view::npos) result.append(cdfText.substr(end + 1));
    return result;
}

const std::vector<RtComponent*>& FixedCataloguePackages() {
    // The static's initialiser runs on the first call only, so the catalogue is added once and
    // later calls return the same vector.
    static const std::vector<RtComponent*> packages = [] {
        SetUpProcess();
        const std::optional<std::string> text = ReadWholeFile(RTPLAN_FUZZ_CATALOGUE_FILE);
        if (!text) Fail("cannot read the fixed catalogue", RTPLAN_FUZZ_CATALOGUE_FILE);
        // These files sit outside the work folder, so EmptyWorkFolder leaves them alone between
        // inputs.
        const std::string path = g_catalogue + "/fixed.cdf";
        if (!WriteFile(path, *text) || !WriteFile(g_catalogue + "/net.ini", "[NET]\nport=8080\n")) {
            Fail("cannot write the fixed catalogue");
        }
        const int32_t added = AddPackages(path.c_str());
        Check(added > 0, "the fixed catalogue adds packages");
        // Every package of the catalogue, so that packages added by other inputs count too.
        std::vector<RtComponent*> handles(4096);
        const int32_t listed =
            ListPackages("", "", handles.data(), static_cast<int32_t>(handles.size()));
        Check(listed > 0, "the fixed catalogue lists its packages");
        // Cuts the 4096 prepared slots down to the number listed, so that no unused null handles
        // are left at the end.
        handles.resize(static_cast<std::size_t>(listed));
        return handles;
    }();
    return packages;
}

// Never returns null: a missing package ends the run through Fail.
RtComponent* FixedPackage(std::string_view name, std::string_view version) {
    for (RtComponent* package : FixedCataloguePackages()) {
        char info[1024];
        if (GetComponentInfo(package, info, sizeof(info) - 1) != RTPLAN_OK) continue;
        // The description's first line is the name, its third the version text.
        const std::string_view text(info);
        // For "net\nNet\n2.1\n" the newlines are at 3, 7 and 11, so the version is the 3
        // characters from position 8. If no newline follows the version, substr limits the length
        // to the rest of the text.
        const std::size_t first = text.find('\n');
        const std::size_t second = text.find('\n', first + 1);
        const std::size_t third = text.find('\n', second + 1);
        if (text.substr(0, first) == name &&
            text.substr(second + 1, third - second - 1) == version) {
            return package;
        }
    }
    Fail("the fixed catalogue lacks a package", std::string(name) + " " + std::string(version));
}

}  // namespace rtplan::fuzz
