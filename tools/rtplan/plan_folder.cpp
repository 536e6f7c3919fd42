// SPDX-License-Identifier: Apache-2.0
// Making, reading and checking plan folders.
#include "plan_folder.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <set>
#include <system_error>

#include "file_io.h"
#include "sha256.h"
#include "target_folder.h"

namespace rtplan::tool {

namespace fs = std::filesystem;

namespace {

// Makes plan folders, reads and writes their JSON file, and decides whether a plan still fits the
// files it was made from. The stale check rests on optional digests: Recorded gives the stored
// one, Digest the present one, both use an empty value for a file that is not there, and any
// difference becomes one sentence through Change. Catalogue folders are scanned by the same
// function when a plan is recorded and when it is checked, so the two file lists are comparable.
// NewPlanFolder owns a folder in the making together with the TMPDIR setting, and undoes both in
// its destructor unless the folder is kept.
bool EndsWithCdf(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return tail == ".cdf";
}

void ScanCatalogueFolder(const fs::path& folder, std::vector<fs::path>& files) {
    std::error_code ec;
    // Subfolders are collected first and entered after the loop, so this folder's iterator is
    // closed before the recursion starts. Folders whose name begins with a dot are left out, while
    // files are judged by their ending alone. A folder that cannot be read adds nothing and raises
    // no error.
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (it->is_directory(ec)) {
            if (!name.empty() && name[0] != '.') folders.push_back(it->path());
        } else if (EndsWithCdf(name)) {
            files.push_back(it->path());
        }
    }
    for (const fs::path& sub : folders) ScanCatalogueFolder(sub, files);
}

std::optional<std::string> Digest(const fs::path& path) {
    std::string ignored;
    return Sha256OfFile(path, ignored);
}

std::optional<std::string> Recorded(const PlanJson& entry) {
    // A missing key and a null are treated alike. An empty result equals the empty result of
    // Digest, so a file that was absent then and is absent now counts as unchanged.
    if (!entry.contains("sha256") || entry["sha256"].is_null()) return std::nullopt;
    return entry["sha256"].get<std::string>();
}

// One sentence for a file whose digest moved from before to now.
std::string Change(const std::string& what, const std::optional<std::string>& before,
                   const std::optional<std::string>& now) {
    // Callers come here only when the two values differ, so an empty before implies that now holds
    // a digest.
    if (!before) return what + " is there now, but was not when the plan was made";
    if (!now) return what + " is gone or cannot be read";
    return what + " changed since the plan was made";
}

}  // namespace

// Plans are both created and looked up by name under this folder, so the same --out and TMPDIR
// must be in effect for a plan to be found again. A TMPDIR that is set but empty is passed over in
// favour of /tmp.
fs::path PlanBase(const std::string& out) {
    if (!out.empty()) return fs::path(out);
    const char* temporary = std::getenv("TMPDIR");
    if (temporary != nullptr && *temporary != '\0') return fs::path(temporary);
    return fs::path("/tmp");
}

NewPlanFolder::~NewPlanFolder() {
    // The environment is put back whether or not the folder is kept. A variable that was unset is
    // removed again and not set to an empty string, which is why hadTemporary_ is stored apart
    // from the old value.
    if (pointed_) {
        if (hadTemporary_) {
            ::setenv("TMPDIR", previousTemporary_.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    if (!kept_ && !path_.empty()) {
        std::error_code ec;
        fs::remove_all(path_, ec);
        // The base goes only if Create made it and nothing else is left in it, so a folder that
        // existed before, or that holds another plan, stays.
        if (!madeBase_.empty() && fs::is_empty(madeBase_, ec)) fs::remove(madeBase_, ec);
    }
}

bool NewPlanFolder::Create(const fs::path& base, std::string& problem) {
    std::error_code ec;
    fs::path absolute = fs::absolute(base, ec);
    if (!fs::exists(absolute, ec)) {
        fs::create_directories(absolute, ec);
        if (ec) {
            problem = IoFailure("make folder", base, ec.value());
            return false;
        }
        // Remembered just when the folder was made here, because the destructor may remove what
        // this names.
        madeBase_ = absolute;
    }
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    // The format yields 8 digits, a hyphen, 6 digits and a hyphen: 16 characters, or 17 with the
    // terminator, which fits. The time is UTC, so names sort by creation time down to the second.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S-", &parts);
    std::string pattern = (absolute / (std::string(kPlanFolderPrefix) + stamp + "XXXXXX")).string();
    // mkdtemp creates the folder and replaces the six X characters in place, so pattern holds the
    // real name afterwards and two plans made in the same second get different folders. On failure
    // path_ stays empty and the destructor has no folder to remove.
    if (::mkdtemp(pattern.data()) == nullptr) {
        problem = IoFailure("make plan folder", pattern, errno);
        return false;
    }
    path_ = pattern;
    return true;
}

// Changes the environment of the whole process until the destructor runs. A second call does
// nothing; otherwise the plan folder itself would be saved as the previous value.
void NewPlanFolder::PointTemporaryFolder() {
    if (pointed_ || path_.empty()) return;
    const char* old = std::getenv("TMPDIR");
    hadTemporary_ = old != nullptr;
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    if (old != nullptr) previousTemporary_ = old;
    ::setenv("TMPDIR", path_.c_str(), 1);
    pointed_ = true;
}

bool WriteJsonDocument(const fs::path& path, const PlanJson& doc, std::string& problem) {
    // The replace handler matters for strings that are not valid UTF-8, such as some file names:
    // dump would throw on them by default, and here writes a replacement character instead.
    return WriteFileReplacing(
        path, doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", problem);
}

bool ReadJsonDocument(const fs::path& path, PlanJson& doc, std::string& problem) {
    std::string text;
    if (!ReadFileText(path, text, problem)) return false;
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
    // catches together with valid JSON that is not an object.
    doc = PlanJson::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        problem = path.string() + " is not a JSON document this tool writes";
        return false;
    }
    return true;
}

bool ReadPlan(const fs::path& folder, PlanJson& plan, std::string& problem) {
    fs::path file = folder / kPlanFileName;
    if (!ReadJsonDocument(file, plan, problem)) return false;
    // The number must match exactly, so a plan with a higher format is refused just like one with
    // a lower format.
    if (plan.value("format", 0) != kPlanFormat) {
        problem = file.string() + " is not a plan file this tool writes";
        return false;
    }
    return true;
}

bool WritePlan(const fs::path& folder, const PlanJson& plan, std::string& problem) {
    return WriteJsonDocument(folder / kPlanFileName, plan, problem);
}

bool IsPlanFolder(const fs::path& folder) {
    std::error_code ec;
    // Looks only for the presence of the file; whether its content is a usable plan is for
    // ReadPlan to decide.
    return fs::is_regular_file(folder / kPlanFileName, ec);
}

std::vector<fs::path> CatalogueFolderFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    ScanCatalogueFolder(folder, files);
    return files;
}

PlanJson FileDigest(const fs::path& path) {
    std::optional<std::string> digest = Digest(path);
    return PlanJson{{"path", path.string()},
                    {"sha256", digest ? PlanJson(*digest) : PlanJson(nullptr)}};
}

std::vector<std::string> StaleReasons(const PlanJson& plan, const fs::path& planFolder,
                                      const TargetRoot& root) {
    // Gathers all differences instead of stopping at the first, and an empty list means the plan
    // still fits. The order of the checks matters to PlansCommand, which shows the first reason.
    std::vector<std::string> reasons;
    auto targetDigest = [&root](const std::string& targetPath) -> std::optional<std::string> {
        std::optional<FoundTargetFile> found = FindTargetFile(root, targetPath);
        if (!found) return std::nullopt;
        return Digest(found->hostPath);
    };

    const PlanJson& configuration = plan.value("configuration", PlanJson::object());
    std::string configurationPath = configuration.value("targetPath", kConfigurationTargetPath);
    std::optional<std::string> before = Recorded(configuration);
    std::optional<std::string> now = targetDigest(configurationPath);
    // Comparing the optionals covers four cases: both empty or equal digests pass, one empty means
    // the file appeared or vanished, and two different digests mean it was edited.
    if (before != now) {
        reasons.push_back(Change("the target's configuration " + configurationPath, before, now));
    }

    for (const PlanJson& ini : plan.value("iniFiles", PlanJson::array())) {
        std::string targetPath = ini.value("targetPath", "");
        std::optional<std::string> then = Recorded(ini);
        std::optional<std::string> current;
        // A file given by option lies on the host and is digested at its recorded path; the others
        // are searched for on the target again, so one that now resolves to different content is
        // noticed.
        if (ini.value("origin", "target") == "option") {
            current = Digest(ini.value("source", ""));
            if (then != current)
                reasons.push_back(
                    Change("INI file " + ini.value("source", "") + " (" + targetPath + ")", then,
                           current));
        } else {
            current = targetDigest(targetPath);
            if (then != current)
                reasons.push_back(Change("the target's INI file " + targetPath, then, current));
        }
    }

    const PlanJson& catalogue = plan.value("catalogue", PlanJson::object());
    std::set<std::string> known;
    for (const PlanJson& file : catalogue.value("files", PlanJson::array())) {
        std::string path = file.value("path", "");
        // Known paths are kept even for files that have since vanished; the second loop needs them
        // just to tell additions apart.
        known.insert(path);
        std::optional<std::string> then = Recorded(file);
        std::optional<std::string> current = Digest(path);
        if (then != current) reasons.push_back(Change("catalogue file " + path, then, current));
    }
    for (const PlanJson& folder : catalogue.value("folders", PlanJson::array())) {
        // If the plan recorded a.cdf and b.cdf and the folder now also holds c.cdf, the loop above
        // finds no difference and this one reports c.cdf. The paths are compared as text.
        for (const fs::path& file : CatalogueFolderFiles(folder.get<std::string>())) {
            if (known.count(file.string()) == 0)
                reasons.push_back("catalogue file " + file.string() +
                                  " is there now, but was not when the plan was made");
        }
    }

    for (const PlanJson& send : plan.value("sends", PlanJson::array())) {
        std::string path = send.value("path", "");
        std::optional<std::string> current = Digest(path);
        if (Recorded(send) != current)
            reasons.push_back(Change("package file " + path, Recorded(send), current));
    }

    PlanJson own = plan.value("outputs", PlanJson::array());
    // The script entry has the same "file" and "sha256" keys as an output, so it can join the
    // list, and editing the script by hand makes the plan stale.
    if (plan.contains("script")) own.push_back(plan["script"]);
    for (const PlanJson& file : own) {
        std::string name = file.value("file", "");
        std::optional<std::string> current = Digest(planFolder / name);
        if (Recorded(file) != current)
            reasons.push_back(Change("the plan's own file " + name, Recorded(file), current));
    }
    return reasons;
}

std::vector<fs::path> FindPlanFolders(const fs::path& base) {
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // The name prefix is tested first, so unrelated entries are passed over without touching
        // the file system for a plan file. A base that cannot be read gives an empty list.
        if (name.rfind(kPlanFolderPrefix, 0) == 0 && it->is_directory(ec) &&
            IsPlanFolder(it->path()))
            folders.push_back(it->path());
    }
    // Oldest plan first: by the time plan.json was written, then by name.
    auto written = [](const fs::path& folder) {
        std::error_code ignored;
        // If the time cannot be read, the call returns the smallest possible time, so such a
        // folder sorts to the front and no exception leaves the comparison.
        return fs::last_write_time(folder / kPlanFileName, ignored);
    };
    std::sort(folders.begin(), folders.end(), [&written](const fs::path& a, const fs::path& b) {
        auto ta = written(a);
        auto tb = written(b);
        // Equal times fall back to the path, which gives a fixed order for plans written within
        // one tick of the file system's clock.
        return ta != tb ? ta < tb : a < b;
    });
    return folders;
}

}  // namespace rtplan::tool
