// SPDX-License-Identifier: Apache-2.0
// The process-wide catalogue: loading CDF files into it, scanning folder trees
// for them, and the package listing by OS and hardware.
#include "catalogue/catalogue.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "formats/cdf_reader.h"
#include "model/compare_no_case.h"
#include "model/constants.h"
#include "model/result_code.h"
#include "platform/host_paths.h"
#include "platform/host_services.h"
#include "platform/line_ends.h"

namespace rtplan::catalogue {

namespace {

constexpr std::string_view kCdfPattern = "*.cdf";

// True when the name ends in "cdf" in any letter case: the last "cdf" of its
// lower-cased copy starts three characters before its end.
bool EndsInCdf(std::string_view name) {
    std::string lower = model::ToLowerAscii(name);
    std::string::size_type last = lower.rfind("cdf");
    return last != std::string::npos && last + 3 == lower.size();
}

// The fixed order of the entries of one folder: CompareNoCase, ties by bytes.
bool EntryBefore(const platform::FolderEntry& a, const platform::FolderEntry& b) {
    int byCase = model::CompareNoCase(a.name, b.name);
    if (byCase != 0) return byCase < 0;
    return a.name < b.name;
}

// The folder part of a path: up to its last separator, or "." when it has none.
std::string FolderPartOf(const std::string& path) {
    std::string::size_type slash = path.find_last_of(platform::kPathSeparators);
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

Catalogue::Catalogue() { stacks.emplace_back(model::EmptyStackGuid); }

std::size_t Catalogue::AddPackages(const std::string& path) {
    const std::size_t before = PackageCount();
    LoadFile(path);
    return PackageCount() - before;
}

std::size_t Catalogue::FindPackages(const std::string& folder) {
    const std::size_t before = PackageCount();
    std::vector<std::string> names;
    ScanFolder(folder, kCdfPattern, names);
    // The files of one folder come one after the other: its absolute path is resolved once.
    std::string lastPart;
    std::optional<std::string> lastResolved;
    for (const std::string& name : names) {
        if (!EndsInCdf(name)) continue;
        const std::string part = FolderPartOf(name);
        if (!lastResolved || part != lastPart) {
            lastPart = part;
            lastResolved = platform::Host().RealPath(part);
        }
        // A bad file does not stop the scan; its result is of no interest here.
        LoadFileFrom(name, lastResolved ? *lastResolved : name);
    }
    return PackageCount() - before;
}

model::ResultCode Catalogue::LoadFile(const std::string& path) {
    return LoadFileFrom(path, FolderOf(path));
}

model::ResultCode Catalogue::LoadFileFrom(const std::string& path, const std::string& folder) {
    // The folder goes into every package and from there into the send lines of
    // action scripts, so a folder that would break those lines is refused before
    // the file is even read.
    if (platform::HoldsLineBreakOrTab(folder)) return model::ResultCode::FileIoError;

    formats::CdfContent read;
    const model::ResultCode result = formats::ReadCdfFile(path, read);
    if (result != model::ResultCode::Success) return result;
    if (read.missingStackImage) {
        // A description converted from a stack image that is gone is removed.
        platform::Host().RemoveFile(path);
    }
    if (read.NothingToTake()) return result;
    auto& readPackages = read.packages;
    auto& readStacks = read.stacks;
    auto& readSections = read.sections;
    // A file is taken entirely or not at all, even when memory runs out halfway. Its
    // objects are moved in unregistered and then registered as handles in one go.
    const std::size_t packageCount = packages.size();
    const std::size_t stackCount = stacks.size();
    const std::size_t sectionCount = sections.size();
    try {
        std::vector<model::HandleTag*> tags;
        tags.reserve(readPackages.size() + readStacks.size() + readSections.size());
        {
            model::UnregisteredHandles unregistered;
            for (model::Package& package : readPackages) {
                package.folder = folder;
                packages.push_back(std::move(package));
                tags.push_back(&packages.back().handleTag);
            }
            for (model::SoftwareStack& stack : readStacks) {
                stacks.push_back(std::move(stack));
                tags.push_back(&stacks.back().handleTag);
            }
            for (model::Section& section : readSections) {
                sections.push_back(std::move(section));
                tags.push_back(&sections.back().handleTag);
            }
        }
        model::RegisterHandles(tags.data(), tags.size(), nullptr);
    } catch (...) {
        while (packages.size() > packageCount) packages.pop_back();
        while (stacks.size() > stackCount) stacks.pop_back();
        while (sections.size() > sectionCount) sections.pop_back();
        throw;
    }
    return result;
}

std::vector<const model::Package*> Catalogue::MatchingPackages(std::string_view processor,
                                                               std::string_view deviceClass,
                                                               std::string_view os) const {
    std::vector<const model::Package*> matches;
    for (const model::Package& package : packages) {
        if (package.MatchesOsName(os) && package.MatchesHardware(processor, deviceClass)) {
            matches.push_back(&package);
        }
    }
    return matches;
}

Catalogue& TheCatalogue() {
    static Catalogue* const instance = new Catalogue();
    return *instance;
}

std::string FolderOf(const std::string& path) {
    std::optional<std::string> resolved = platform::Host().RealPath(FolderPartOf(path));
    return resolved ? *resolved : path;
}

void ScanFolder(const std::string& folder, std::string_view pattern,
                std::vector<std::string>& list) {
    if (pattern.empty() || folder.empty()) return;
    platform::HostServices& host = platform::Host();

    // Depth first with an explicit stack of folders still to enter; the back is
    // entered next, so subfolders are pushed in reverse order.
    std::vector<std::string> pending{folder};
    std::set<std::pair<std::uint64_t, std::uint64_t>> entered;
    while (!pending.empty()) {
        std::string current = std::move(pending.back());
        pending.pop_back();

        if (std::optional<platform::PathInfo> info = host.Examine(current)) {
            if (!entered.insert({info->device, info->inode}).second) continue;
        }
        std::optional<std::vector<platform::FolderEntry>> entries = host.ListFolder(current);
        if (!entries) continue;
        std::sort(entries->begin(), entries->end(), EntryBefore);

        std::string dir = current;
        if (!platform::IsPathSeparator(dir.back())) dir += platform::kPathSeparator;
        std::vector<std::string> subfolders;
        for (const platform::FolderEntry& entry : *entries) {
            if (!entry.isDirectory) {
                if (MatchesWildcard(entry.name, pattern)) list.push_back(dir + entry.name);
            } else if (!entry.name.empty() && entry.name[0] != '.') {
                subfolders.push_back(dir + entry.name);
            }
        }
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            pending.push_back(std::move(*it));
    }
}

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
    // Greedy match that backtracks only to the last "*" seen: linear memory, no
    // recursion.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starPattern = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || model::ToUpperAscii(pattern[p]) ==
                                                                   model::ToUpperAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace rtplan::catalogue
