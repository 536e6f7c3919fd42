// SPDX-License-Identifier: Apache-2.0
// Stress benchmarks through the C interface: a catalogue of 20,000 packages in 2,000 files,
// a configuration of 2,000 components, an INI document of 10,000 keys, 1 MiB lines, a
// dependency chain 10,000 long (and the plan of one 5,000 long) and a fan-out of 5,000. Each case
// runs once per process at a size given as its argument (bench/run_stress.sh runs every case and
// size in a process of its own, with a small stack) and reports its result codes, the process's
// peak resident memory and how much resident memory the case added.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_files.h"
#include "rtplan.h"
#include "rtplan_ext.h"

namespace {

using rtplan::bench::AllPackages;
using rtplan::bench::Components;
using rtplan::bench::Dependency;
using rtplan::bench::FindNamed;
using rtplan::bench::Folder;
using rtplan::bench::RecordedFile;
using rtplan::bench::Softpkg;

// ---- memory ----------------------------------------------------------------------------------

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// ---- CDF text --------------------------------------------------------------------------------

std::string Codebase(const std::string& file, const std::string& target) {
    return "<CODEBASE FILENAME=\"" + file + "\" TARGET=\"" + target + "\" VERSION=\"1.0\"/>";
}

void Report(benchmark::State& state, double residentBefore) {
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
    state.counters["added_rss_MiB"] = ResidentMiB() - residentBefore;
}

std::vector<char> g_script(4097);
std::vector<char> g_problems(1 << 20);

char* Script() {
    std::fill(g_script.begin(), g_script.end(), '\0');
    return g_script.data();
}

// ---- the cases -------------------------------------------------------------------------------

// FindPackages over N packages in N / 10 files (each package needs the one before it), then
// the listing, a package description, the catalogue dependents of the first package and a
// validation of the last.
void BM_CatalogueScan(benchmark::State& state) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    Folder folder;
    for (std::size_t file = 0; file < count / 10; ++file) {
        std::string text = "<?CDF VERSION=\"2.0\"?>\n";
        for (std::size_t i = file * 10; i < file * 10 + 10; ++i) {
            const std::string name = "scan" + std::to_string(i);
            text += Softpkg(
                name, i % 4 == 0 ? "VISIBLE" : "HIDDEN",
                Codebase(name + ".bin", "/scan/" + std::to_string(i % 100) + "/" + name + ".bin") +
                    (i == 0 ? std::string() : Dependency("scan" + std::to_string(i - 1))),
                "Package " + name);
        }
        folder.Write("d" + std::to_string(file % 50) + "/f" + std::to_string(file) + ".cdf", text);
    }
    const double before = ResidentMiB();
    for (auto _ : state) {
        state.counters["found"] = FindPackages(folder.path().c_str());
        const std::vector<RtComponent*> packages = AllPackages(count);
        state.counters["listed"] = static_cast<double>(packages.size());
        std::vector<RtComponent*> linked(count + 1);
        state.counters["linked"] = GetLinkedComponents(packages.front(), 1, nullptr, linked.data(),
                                                       static_cast<int32_t>(linked.size()));
        RtConfiguration* configuration = NewConfiguration("", "", "");
        RtComponent* last[1] = {packages.back()};
        state.counters["validate_last"] =
            ValidateInstall(configuration, last, 1, g_problems.data(), 4096);
        DestroyConfiguration(configuration);
    }
    Report(state, before);
}

// A configuration file of N components (each owning two files and needing the component
// at half its position) loaded, listed, checked for removal, changed by an install (the whole
// file written and read back) and emptied.
void BM_LargeConfiguration(benchmark::State& state) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    Folder folder;
    std::string text = "<?CDF VERSION=\"1.4\"?>\n<INSTALLATION>\n";
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = "big" + std::to_string(i);
        text += Softpkg(name, "VISIBLE",
                        RecordedFile("/t/" + name + ".a") +
                            RecordedFile("/t/shared" + std::to_string(i % 50)) +
                            (i == 0 ? std::string() : Dependency("big" + std::to_string(i / 2))));
    }
    text += "</INSTALLATION>\n";
    const std::string path = folder.Write("config.cdf", text);
    const std::string catalogue =
        folder.Write("extra.cdf", Softpkg("big-extra", "VISIBLE", Dependency("big0")));
    AddPackages(catalogue.c_str());
    RtComponent* extra[1] = {FindNamed(AllPackages(1), "big-extra")};
    const double before = ResidentMiB();
    for (auto _ : state) {
        RtConfiguration* configuration = nullptr;
        state.counters["load"] = LoadConfiguration(path.c_str(), "", "", "", 0, &configuration);
        const std::vector<RtComponent*> components = Components(configuration);
        state.counters["components"] = static_cast<double>(components.size());
        std::vector<RtComponent*> blockers(count);
        RtComponent* root[1] = {components.front()};
        state.counters["validate_root"] = ValidateUnInstall(configuration, root, 1, blockers.data(),
                                                            static_cast<int32_t>(blockers.size()));
        state.counters["install"] = Install(configuration, extra, 1, Script(), 4096, nullptr, 0);
        RtStack* current = nullptr;
        RtStack* stacks[16];
        state.counters["stacks"] = ListSoftwareStacks(configuration, &current, stacks, 16, 1);
        state.counters["uninstall_all"] = UninstallAll(configuration, Script(), 4096);
        DestroyConfiguration(configuration);
    }
    Report(state, before);
}

// An INI document of N keys given to LoadINIData, then an install that merges package data
// into it and writes it for the target.
void BM_IniKeys(benchmark::State& state) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    Folder folder;
    std::string ini;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 1000 == 0) ini += "[SECTION" + std::to_string(i / 1000) + "]\n";
        ini += "key" + std::to_string(i) + "=value" + std::to_string(i) + ";more;\n";
    }
    std::string merge = "[SECTION0]\n";
    for (std::size_t i = 0; i < count; i += 2) merge += "key" + std::to_string(i) + "=merged;\n";
    const std::string catalogue = folder.Write(
        "ini.cdf", Softpkg("ini-merge", "VISIBLE",
                           "<MERGEINI TARGET=\"/vtx-rt.ini\">" + merge + "</MERGEINI>"));
    AddPackages(catalogue.c_str());
    RtComponent* package[1] = {FindNamed(AllPackages(1), "ini-merge")};
    const double before = ResidentMiB();
    for (auto _ : state) {
        RtConfiguration* configuration = NewConfiguration("", "", "");
        state.counters["load_ini"] = LoadINIData(configuration, "/vtx-rt.ini", ini.c_str());
        state.counters["install"] = Install(configuration, package, 1, Script(), 4096, nullptr, 0);
        RtComponent* removal[1] = {Components(configuration).front()};
        RtComponent* blockers[4];
        state.counters["uninstall"] =
            Uninstall(configuration, removal, 1, Script(), 4096, blockers, 4);
        DestroyConfiguration(configuration);
    }
    Report(state, before);
}

// Lines of 1 MiB: a package whose title is one line of almost 1 MiB, a file of 1 MiB of
// unterminated nested start tags, one of 1 MiB of "<", an INI line of 1 MiB, and a
// configuration file of one line.
void BM_MegabyteLines(benchmark::State& state) {
    Folder folder;
    const std::size_t size = 1 << 20;
    const std::string head = "<SOFTPKG NAME=\"wide\" VERSION=\"1.0\"><TITLE>";
    const std::string tail = "</TITLE><IMPLEMENTATION/></SOFTPKG>";
    const std::string title(size - head.size() - tail.size(), 't');
    const std::string wide = folder.Write("wide.cdf", head + title + tail);
    std::string nested;
    while (nested.size() + 3 <= size - 80) nested += "<A>";
    const std::string deep = folder.Write(
        "deep.cdf", nested + "<SOFTPKG NAME=\"deep\" VERSION=\"1\"><IMPLEMENTATION/></SOFTPKG>");
    const std::string lessThan = folder.Write("lt.cdf", std::string(size, '<'));
    const std::string config = folder.Write("config.cdf", head + title + tail);
    const std::string iniLine = "[S]\nkey=" + std::string(size - 10, 'v') + "\n";
    const double before = ResidentMiB();
    for (auto _ : state) {
        state.counters["wide"] = AddPackages(wide.c_str());
        state.counters["deep"] = AddPackages(deep.c_str());
        state.counters["less_than"] = AddPackages(lessThan.c_str());
        RtComponent* package[1] = {FindNamed(AllPackages(1), "wide")};
        std::vector<char> info(size + 16);
        state.counters["info"] =
            GetComponentInfo(package[0], info.data(), static_cast<int32_t>(info.size() - 1));
        RtConfiguration* configuration = nullptr;
        state.counters["load"] = LoadConfiguration(config.c_str(), "", "", "", 0, &configuration);
        state.counters["load_ini"] = LoadINIData(configuration, "/vtx-rt.ini", iniLine.c_str());
        // The configuration file would hold the 1 MiB title and more: too large to send.
        state.counters["install"] = Install(configuration, package, 1, Script(), 4096, nullptr, 0);
        DestroyConfiguration(configuration);
    }
    Report(state, before);
}

// The CDF files of a chain of count packages named prefix0, prefix1, ..., each needing the
// next, Visible at the top and Hidden below, in files of 2,500 packages each (a single file
// would be larger than the reader loads).
std::vector<std::string> WriteChain(const Folder& folder, const std::string& prefix,
                                    std::size_t count) {
    std::vector<std::string> paths;
    for (std::size_t start = 0; start < count; start += 2500) {
        std::string text = "<?CDF VERSION=\"2.0\"?>\n";
        for (std::size_t i = start; i < count && i < start + 2500; ++i) {
            text +=
                Softpkg(prefix + std::to_string(i), i == 0 ? "VISIBLE" : "HIDDEN",
                        i + 1 < count ? Dependency(prefix + std::to_string(i + 1)) : std::string());
        }
        paths.push_back(folder.Write(prefix + std::to_string(start) + ".cdf", text));
    }
    return paths;
}

// A chain of N packages, each needing the next (Hidden below the top): validated, installed,
// checked for removal from the bottom, linked, and removed again. Somewhere between 2,500 and
// 5,000 links the chain's configuration file grows larger than the reader loads, so from
// there the install's output is refused (FileIoError; the plan is carried out in memory).
void BM_DeepChain(benchmark::State& state) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    Folder folder;
    const std::string prefix = "chain" + std::to_string(count) + "_";
    const std::vector<std::string> paths = WriteChain(folder, prefix, count);
    const double before = ResidentMiB();
    for (auto _ : state) {
        int32_t added = 0;
        for (const std::string& path : paths) added += AddPackages(path.c_str());
        state.counters["added"] = added;
        const std::vector<RtComponent*> packages = AllPackages(count);
        RtComponent* top[1] = {FindNamed(packages, prefix + "0")};
        RtConfiguration* configuration = NewConfiguration("", "", "");
        state.counters["validate"] =
            ValidateInstall(configuration, top, 1, g_problems.data(), 4096);
        state.counters["install"] = Install(configuration, top, 1, Script(), 4096, nullptr, 0);
        const std::vector<RtComponent*> components = Components(configuration);
        state.counters["components"] = static_cast<double>(components.size());
        if (!components.empty()) {
            std::vector<RtComponent*> results(count + 1);
            RtComponent* bottom[1] = {components.front()};
            state.counters["validate_bottom"] = ValidateUnInstall(
                configuration, bottom, 1, results.data(), static_cast<int32_t>(results.size()));
            state.counters["linked_down"] = GetLinkedComponents(
                top[0], 0, nullptr, results.data(), static_cast<int32_t>(results.size()));
            std::vector<RtComponent*> found(count + 1);
            std::vector<RtComponent*> foundComponents(count + 1);
            found[0] = top[0];
            state.counters["find_linked"] =
                FindLinkedComponents(components.back(), configuration, 7, found.data(),
                                     static_cast<int32_t>(found.size()), foundComponents.data(),
                                     static_cast<int32_t>(foundComponents.size()));
            state.counters["uninstall_all"] = UninstallAll(configuration, Script(), 4096);
        }
        DestroyConfiguration(configuration);
    }
    Report(state, before);
}

// The plan (rtplan_plan_change, what a check prints) of the top of a chain of N packages.
// Each entry of an accepted plan's diff carries its chain back to the request, so the
// document grows with the square of the depth; from somewhere between 2,500 and 5,000 links
// the configuration file passes its limit and the plan is refused (FileIoError) with an
// empty diff, which costs about as much as the resolution.
void BM_DeepChainPlan(benchmark::State& state) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    Folder folder;
    const std::string prefix = "plan" + std::to_string(count) + "_";
    for (const std::string& path : WriteChain(folder, prefix, count)) AddPackages(path.c_str());
    RtComponent* top[1] = {FindNamed(AllPackages(count), prefix + "0")};
    RtConfiguration* configuration = NewConfiguration("", "", "");
    const double before = ResidentMiB();
    for (auto _ : state) {
        state.counters["length"] =
            rtplan_plan_change(configuration, nullptr, 0, top, 1, nullptr, nullptr, 0, nullptr, 0);
    }
    std::string document(static_cast<std::size_t>(state.counters["length"]) + 1, '\0');
    rtplan_plan_change(configuration, nullptr, 0, top, 1, nullptr, nullptr, 0, document.data(),
                       static_cast<int32_t>(document.size()));
    state.counters["refused"] = document.find("\"verdict\":\"refused\"") != std::string::npos;
    DestroyConfiguration(configuration);
    Report(state, before);
}

// A hub needing N Hidden leaves, and N Visible packages needing one Hidden base, each
// installed on a configuration of its own, checked for removal (N blockers), linked, and
// removed. Somewhere between 2,500 and 5,000 leaves the configuration file grows larger than
// the reader loads, so from there the install's output is refused (FileIoError; the plan is
// carried out in memory all the same).
void BM_FanOut(benchmark::State& state) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    Folder folder;
    const std::string prefix = "fan" + std::to_string(count) + "_";
    std::string leaves = "<?CDF VERSION=\"2.0\"?>\n";
    std::string users = "<?CDF VERSION=\"2.0\"?>\n" +
                        Softpkg(prefix + "base", "HIDDEN", Codebase("base", "/fan/base"));
    std::string hub;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string leaf = prefix + "leaf" + std::to_string(i);
        leaves += Softpkg(leaf, "HIDDEN", Codebase(leaf, "/fan/leaves/" + leaf));
        users +=
            Softpkg(prefix + "user" + std::to_string(i), "VISIBLE", Dependency(prefix + "base"));
        hub += Dependency(leaf);
    }
    const std::string paths[] = {folder.Write("leaves.cdf", leaves),
                                 folder.Write("users.cdf", users),
                                 folder.Write("hub.cdf", Softpkg(prefix + "hub", "VISIBLE", hub))};
    const double before = ResidentMiB();
    for (auto _ : state) {
        int32_t added = 0;
        for (const std::string& path : paths) added += AddPackages(path.c_str());
        state.counters["added"] = added;
        std::vector<RtComponent*> userPackages;
        RtComponent* hubPackage[1] = {nullptr};
        for (RtComponent* package : AllPackages(2 * count + 2)) {
            char info[256];
            GetComponentInfo(package, info, sizeof(info) - 1);
            const std::string name(info, std::string(info).find('\n'));
            if (name.rfind(prefix + "user", 0) == 0) userPackages.push_back(package);
            if (name == prefix + "hub") hubPackage[0] = package;
        }
        std::vector<RtComponent*> results(2 * count + 2);
        RtComponent* blockers[4];

        RtConfiguration* wide = NewConfiguration("", "", "");
        state.counters["install_hub"] = Install(wide, hubPackage, 1, Script(), 4096, nullptr, 0);
        std::vector<RtComponent*> components = Components(wide);
        state.counters["hub_components"] = static_cast<double>(components.size());
        RtComponent* hub[1] = {FindNamed(components, prefix + "hub")};
        state.counters["linked_down"] = GetLinkedComponents(hub[0], 0, nullptr, results.data(),
                                                            static_cast<int32_t>(results.size()));
        state.counters["uninstall_hub"] = Uninstall(wide, hub, 1, Script(), 4096, blockers, 4);
        DestroyConfiguration(wide);

        RtConfiguration* shared = NewConfiguration("", "", "");
        state.counters["install_users"] =
            Install(shared, userPackages.data(), static_cast<int32_t>(userPackages.size()),
                    Script(), 4096, nullptr, 0);
        components = Components(shared);
        state.counters["user_components"] = static_cast<double>(components.size());
        RtComponent* base[1] = {FindNamed(components, prefix + "base")};
        state.counters["validate_base"] = ValidateUnInstall(shared, base, 1, results.data(),
                                                            static_cast<int32_t>(results.size()));
        state.counters["linked_up"] = GetLinkedComponents(base[0], 1, nullptr, results.data(),
                                                          static_cast<int32_t>(results.size()));
        state.counters["uninstall_all"] = UninstallAll(shared, Script(), 4096);
        DestroyConfiguration(shared);
    }
    Report(state, before);
}

// Each case runs once; the sizes show how time and memory grow (run one per process to read
// the peak memory of each).
BENCHMARK(BM_CatalogueScan)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeConfiguration)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniKeys)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MegabyteLines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepChain)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepChainPlan)
    ->Arg(250)
    ->Arg(500)
    ->Arg(5000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FanOut)->Arg(1250)->Arg(2500)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
