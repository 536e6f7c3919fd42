// SPDX-License-Identifier: Apache-2.0
// Speed benchmarks through the C interface, each fast path measured in the same run as the
// floor it is held against: the catalogue scan beside scanning and reading the same files
// without parsing, and the configuration work at doubling sizes (stars of dependents, chains,
// fan-out). At the end the run prints the ratios to the floors and the growth per doubling.
// Inputs are generated from fixed seeds into a temporary folder.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_files.h"
#include "rtplan.h"

extern char** environ;

namespace {

using rtplan::bench::AllPackages;
using rtplan::bench::Components;
using rtplan::bench::Dependency;
using rtplan::bench::FindNamed;
using rtplan::bench::Folder;
using rtplan::bench::NameOf;
using rtplan::bench::RecordedFile;
using rtplan::bench::Softpkg;

// ---- files -------------------------------------------------------------------------------------

Folder& TheFolder() {
    static Folder folder;
    return folder;
}

// ---- CDF text ----------------------------------------------------------------------------------

std::string Words(std::mt19937& random, std::size_t count) {
    static const char* const kWords[] = {"control", "runtime", "driver", "panel",  "logger",
                                         "network", "serial",  "motion", "signal", "buffer"};
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        text += kWords[random() % 10];
    }
    return text;
}

// One package of the catalogue tree, about a kilobyte of text: a title, an abstract, one or
// two implementations (OS, processor, sometimes a device class, two to four files, up to three
// dependencies on packages earlier in the tree, sometimes INI data), sometimes a feature.
std::string TreePackage(std::mt19937& random, std::size_t index) {
    const std::string name = "pkg" + std::to_string(index);
    const char* types[] = {"HIDDEN", "VISIBLE", "HIDDEN", "SYSTEM"};
    std::string text = "<SOFTPKG NAME=\"" + name + "\" VERSION=\"" +
                       std::to_string(1 + random() % 3) + "." + std::to_string(random() % 10) +
                       "\" TYPE=\"" + types[random() % 4] + "\">\n";
    text += "  <TITLE>" + Words(random, 3) + "</TITLE>\n";
    text += "  <ABSTRACT>" + Words(random, 12 + random() % 12) + "</ABSTRACT>\n";
    const int implementations = random() % 4 == 0 ? 2 : 1;
    for (int i = 0; i < implementations; ++i) {
        text += "  <IMPLEMENTATION>\n    <OS VALUE=\"Nimbus\"><OSVERSION VALUE=\"12.1\"/></OS>\n";
        text += std::string("    <PROCESSOR VALUE=\"") + (i == 0 ? "PPC4" : "ARM7") + "\"/>\n";
        if (random() % 3 == 0) text += "    <DEVICECLASS VALUE=\"panel\"/>\n";
        const int files = 2 + static_cast<int>(random() % 3);
        for (int f = 0; f < files; ++f) {
            const std::string file = name + "-" + std::to_string(i) + "-" + std::to_string(f);
            text += "    <CODEBASE FILENAME=\"files/" + file + ".so\" TARGET=\"/vtx-rt/bin/" +
                    file + ".so\" VERSION=\"1.0\"/>\n";
        }
        const int needs = index == 0 ? 0 : static_cast<int>(random() % 4);
        for (int d = 0; d < needs; ++d) {
            text += "    " + Dependency("pkg" + std::to_string(random() % index)) + "\n";
        }
        if (random() % 10 == 0) {
            text += "    <MERGEINI TARGET=\"/vtx-rt.ini\">[" + name + "]\nkey=value\n</MERGEINI>\n";
        }
        if (random() % 8 == 0) {
            text += "    <FEATURE SELECT=\"YES\" NAME=\"feat" + std::to_string(index) +
                    "\" VERSION=\"1.0\" TITLE=\"A feature\"/>\n";
        }
        text += "  </IMPLEMENTATION>\n";
    }
    return text + "</SOFTPKG>\n";
}

// The catalogue tree: `packages` packages in files of ten, spread over 50 folders of two
// levels; one file in four has CR LF line ends. Returns the folder and the bytes written.
struct Tree {
    std::string folder;
    std::size_t bytes = 0;
    std::size_t files = 0;
};

const Tree& CatalogueTree(std::size_t packages) {
    static std::map<std::size_t, Tree> trees;
    auto found = trees.find(packages);
    if (found != trees.end()) return found->second;
    std::mt19937 random(17 + static_cast<unsigned>(packages));
    Tree tree;
    tree.folder = TheFolder().path() + "/tree" + std::to_string(packages);
    for (std::size_t file = 0; file * 10 < packages; ++file) {
        std::string text = "<?CDF VERSION=\"2.0\"?>\n";
        for (std::size_t i = file * 10; i < packages && i < file * 10 + 10; ++i) {
            text += TreePackage(random, i);
        }
        if (file % 4 == 3) {
            std::string crlf;
            for (char c : text) {
                if (c == '\n') crlf += '\r';
                crlf += c;
            }
            text.swap(crlf);
        }
        const std::string name = "tree" + std::to_string(packages) + "/g" +
                                 std::to_string(file % 5) + "/d" + std::to_string(file % 50) +
                                 "/f" + std::to_string(file) + ".cdf";
        TheFolder().Write(name, text);
        tree.bytes += text.size();
        ++tree.files;
    }
    return trees.emplace(packages, tree).first->second;
}

// ---- handles -----------------------------------------------------------------------------------

std::vector<char> g_script(4097);
std::vector<char> g_problems(1 << 16);

char* Script() {
    std::fill(g_script.begin(), g_script.end(), '\0');
    return g_script.data();
}

// ---- the catalogue scan and its floor ------------------------------------------------------

// Reads every file below folder (entries not starting with "."), one buffer reused; the
// bytes read.
std::size_t ScanAndRead(const std::string& folder, std::vector<char>& buffer) {
    std::size_t total = 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    std::vector<std::string> subfolders;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            subfolders.push_back(path);
            continue;
        }
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) continue;
        if (buffer.size() < static_cast<std::size_t>(info.st_size) + 1) {
            buffer.resize(static_cast<std::size_t>(info.st_size) + 1);
        }
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        close(fd);
        if (n > 0) total += static_cast<std::size_t>(n);
    }
    closedir(dir);
    for (const std::string& subfolder : subfolders) total += ScanAndRead(subfolder, buffer);
    return total;
}

void BM_ScanReadFloor(benchmark::State& state) {
    const Tree& tree = CatalogueTree(static_cast<std::size_t>(state.range(0)));
    std::vector<char> buffer;
    std::size_t bytes = 0;
    for (auto _ : state) bytes = ScanAndRead(tree.folder, buffer);
    state.counters["files"] = static_cast<double>(tree.files);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// FindPackages of the whole tree; every iteration adds the tree once more to the catalogue
// (it only grows), which costs the same each time.
void BM_FindPackages(benchmark::State& state) {
    const Tree& tree = CatalogueTree(static_cast<std::size_t>(state.range(0)));
    std::vector<char> buffer;
    ScanAndRead(tree.folder, buffer);  // the same warm file cache as the floor
    int32_t found = 0;
    for (auto _ : state) found = FindPackages(tree.folder.c_str());
    state.counters["packages"] = found;
}

// ---- peak memory of the catalogue, in fresh processes ------------------------------------

constexpr const char* kMemoryChild = "--memory-child";
constexpr const char* kStackChild = "--stack-child";

// The peak resident memory of this process in KiB (the high-water mark of its own memory
// map, which a fresh process does not inherit from the one that started it).
long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Runs this program afresh with the given arguments and returns what it wrote on its
// standard output; empty when it could not run or did not exit with 0.
std::string RunChild(std::vector<std::string> arguments) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv{self.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char chunk[256];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof(chunk))) > 0;) output.append(chunk, n);
    close(pipeEnds[0]);
    if (spawned != 0) return std::string();
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::string();
    }
    return output;
}

// The peak resident memory in KiB of a fresh process of this program that loads the tree
// (or, with load false, does everything else the same way and stops short of loading).
long ChildPeakKiB(const std::string& folder, bool load) {
    const std::string output = RunChild({kMemoryChild, load ? "load" : "none", folder});
    return output.empty() ? -1 : std::stol(output);
}

int MemoryChild(const char* mode, const char* folder) {
    // Everything the loading process does besides the catalogue: the library is touched once.
    RtConfiguration* configuration = NewConfiguration("", "", "");
    DestroyConfiguration(configuration);
    if (std::strcmp(mode, "load") == 0 && FindPackages(folder) <= 0) return 1;
    std::printf("%ld\n", PeakResidentKiB());
    return 0;
}

void BM_CatalogueMemory(benchmark::State& state) {
    const Tree& tree = CatalogueTree(static_cast<std::size_t>(state.range(0)));
    long with = 0;
    long without = 0;
    for (auto _ : state) {
        with = ChildPeakKiB(tree.folder, true);
        without = ChildPeakKiB(tree.folder, false);
    }
    state.counters["peak_MiB"] = static_cast<double>(with) / 1024.0;
    state.counters["base_MiB"] = static_cast<double>(without) / 1024.0;
    state.counters["files_MiB"] = static_cast<double>(tree.bytes) / (1024.0 * 1024.0);
    state.counters["ratio"] =
        static_cast<double>(with - without) * 1024.0 / static_cast<double>(tree.bytes);
}

// ---- configurations ------------------------------------------------------------------------

// A star of n components: "s<n>_0" and n - 1 components that each need it, every one
// owning two files (one shared by fifty). In the catalogue: the same packages, one more that
// needs the centre ("s<n>_extra"); beside them a file of a stack whose required items are the
// n packages.
struct Star {
    std::string prefix;
    std::string configuration;  // the configuration file's path
    std::string stackFile;      // the stack's CDF file, not added to the catalogue
    RtComponent* extra = nullptr;
};

std::string StarName(const std::string& prefix, std::size_t i) {
    return prefix + std::to_string(i);
}

const Star& TheStar(std::size_t n) {
    static std::map<std::size_t, Star> stars;
    auto found = stars.find(n);
    if (found != stars.end()) return found->second;
    Star star;
    star.prefix = "s" + std::to_string(n) + "_";
    std::string configuration = "<?CDF VERSION=\"1.4\"?>\n<INSTALLATION>\n";
    std::string catalogue = "<?CDF VERSION=\"2.0\"?>\n";
    std::string stack = "<STACK NAME=\"{" + std::to_string(n) + "}\" TYPE=\"PREDEFINED\">" +
                        "<TITLE>Star " + std::to_string(n) + "</TITLE>";
    for (std::size_t i = 0; i < n; ++i) {
        const std::string name = StarName(star.prefix, i);
        const std::string need = i == 0 ? std::string() : Dependency(StarName(star.prefix, 0));
        configuration += Softpkg(name, "VISIBLE",
                                 RecordedFile("/t/" + name + ".a") +
                                     RecordedFile("/t/shared" + std::to_string(i % 50)) + need);
        catalogue += Softpkg(name, "VISIBLE",
                             "<CODEBASE FILENAME=\"" + name + "\" TARGET=\"/t/" + name +
                                 ".a\" VERSION=\"1.0\"/>" + need);
        stack += "<STACKITEM NAME=\"" + name + "\" VERSION=\"1.0\"></STACKITEM>";
    }
    configuration += "</INSTALLATION>\n";
    catalogue += Softpkg(star.prefix + "extra", "VISIBLE", Dependency(StarName(star.prefix, 0)));
    star.stackFile = TheFolder().Write(star.prefix + "stack.cdf", stack + "</STACK>\n");
    star.configuration = TheFolder().Write(star.prefix + "config.cdf", configuration);
    AddPackages(TheFolder().Write(star.prefix + "catalogue.cdf", catalogue).c_str());
    star.extra = FindNamed(AllPackages(), star.prefix + "extra");
    return stars.emplace(n, star).first->second;
}

RtConfiguration* Load(const std::string& path) {
    RtConfiguration* configuration = nullptr;
    LoadConfiguration(path.c_str(), "", "", "", 0, &configuration);
    return configuration;
}

void BM_LoadConfiguration(benchmark::State& state) {
    const Star& star = TheStar(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        RtConfiguration* configuration = Load(star.configuration);
        state.PauseTiming();
        DestroyConfiguration(configuration);
        state.ResumeTiming();
    }
}

// The centre of the star, with its n - 1 dependents listed as blockers.
void BM_ValidateUnInstall(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const Star& star = TheStar(n);
    RtConfiguration* configuration = Load(star.configuration);
    RtComponent* centre[1] = {Components(configuration).front()};
    std::vector<RtComponent*> blockers(n);
    int32_t result = 0;
    for (auto _ : state) {
        result = ValidateUnInstall(configuration, centre, 1, blockers.data(),
                                   static_cast<int32_t>(blockers.size()));
    }
    state.counters["result"] = result;
    DestroyConfiguration(configuration);
}

// Removing one dependent of the star (the output holds the other n - 1 components).
void BM_Uninstall(benchmark::State& state) {
    const Star& star = TheStar(static_cast<std::size_t>(state.range(0)));
    int32_t result = 0;
    RtComponent* blockers[4];
    for (auto _ : state) {
        state.PauseTiming();
        RtConfiguration* configuration = Load(star.configuration);
        RtComponent* leaf[1] = {Components(configuration).back()};
        state.ResumeTiming();
        result = Uninstall(configuration, leaf, 1, Script(), 4096, blockers, 4);
        state.PauseTiming();
        DestroyConfiguration(configuration);
        state.ResumeTiming();
    }
    state.counters["result"] = result;
}

// Installing one more package that needs the centre (the output holds n + 1 components).
void BM_Install(benchmark::State& state) {
    const Star& star = TheStar(static_cast<std::size_t>(state.range(0)));
    RtComponent* extra[1] = {star.extra};
    int32_t result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RtConfiguration* configuration = Load(star.configuration);
        state.ResumeTiming();
        result = Install(configuration, extra, 1, Script(), 4096, nullptr, 0);
        state.PauseTiming();
        DestroyConfiguration(configuration);
        state.ResumeTiming();
    }
    state.counters["result"] = result;
}

// Listing the stacks for the star's configuration, with the star's stack of n required items
// in the catalogue. The listing evaluates every catalogue stack, so each size runs in a fresh
// process of its own that holds only its own stack; the child reports the median of its runs.
void BM_ListSoftwareStacks(benchmark::State& state) {
    const std::string size = std::to_string(state.range(0));
    for (auto _ : state) {
        const std::string output = RunChild({kStackChild, size});
        if (output.empty()) {
            state.SkipWithError("the stack listing process failed");
            return;
        }
        state.SetIterationTime(std::stod(output) / 1000.0);
    }
}

int StackChild(const char* size) {
    const Star& star = TheStar(static_cast<std::size_t>(std::stol(size)));
    if (AddPackages(star.stackFile.c_str()) != 0) return 1;
    RtStack* current = nullptr;
    RtStack* stacks[8];
    std::vector<double> times;
    // A configuration lists its stacks once and keeps the listing: a fresh one for each run.
    for (int run = 0; run < 5; ++run) {
        RtConfiguration* configuration = Load(star.configuration);
        const auto start = std::chrono::steady_clock::now();
        const int32_t listed = ListSoftwareStacks(configuration, &current, stacks, 8, 1);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        DestroyConfiguration(configuration);
        if (listed != 2) return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("%f\n", times[times.size() / 2]);
    return 0;
}

// ---- chains and fan-out ----------------------------------------------------------------------

// A chain of n catalogue packages "c<n>_0" -> "c<n>_1" -> ... (Hidden below the top), in
// files of 2,500 packages.
RtComponent* TheChainTop(std::size_t n) {
    static std::map<std::size_t, RtComponent*> tops;
    auto found = tops.find(n);
    if (found != tops.end()) return found->second;
    const std::string prefix = "c" + std::to_string(n) + "_";
    for (std::size_t start = 0; start < n; start += 2500) {
        std::string text = "<?CDF VERSION=\"2.0\"?>\n";
        for (std::size_t i = start; i < n && i < start + 2500; ++i) {
            text += Softpkg(prefix + std::to_string(i), i == 0 ? "VISIBLE" : "HIDDEN",
                            i + 1 < n ? Dependency(prefix + std::to_string(i + 1)) : std::string());
        }
        AddPackages(TheFolder().Write(prefix + std::to_string(start) + ".cdf", text).c_str());
    }
    RtComponent* top = FindNamed(AllPackages(), prefix + "0");
    tops.emplace(n, top);
    return top;
}

RtConfiguration* Installed(RtComponent* package) {
    RtConfiguration* configuration = NewConfiguration("", "", "");
    RtComponent* request[1] = {package};
    Install(configuration, request, 1, Script(), 4096, nullptr, 0);
    return configuration;
}

// Installing the top of the chain into an empty configuration (n components planned). From
// a few thousand links on the configuration file is larger than the reader loads, and the
// output is refused (the plan is carried out all the same).
void BM_ChainInstall(benchmark::State& state) {
    RtComponent* top[1] = {TheChainTop(static_cast<std::size_t>(state.range(0)))};
    int32_t result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RtConfiguration* configuration = NewConfiguration("", "", "");
        state.ResumeTiming();
        result = Install(configuration, top, 1, Script(), 4096, nullptr, 0);
        state.PauseTiming();
        DestroyConfiguration(configuration);
        state.ResumeTiming();
    }
    state.counters["result"] = result;
}

// The bottom of an installed chain: every other link depends on it.
void BM_ChainValidateUnInstall(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    RtConfiguration* configuration = Installed(TheChainTop(n));
    const std::vector<RtComponent*> components = Components(configuration);
    RtComponent* bottom[1] = {
        FindNamed(components, "c" + std::to_string(n) + "_" + std::to_string(n - 1))};
    std::vector<RtComponent*> blockers(n);
    int32_t result = 0;
    for (auto _ : state) {
        result = ValidateUnInstall(configuration, bottom, 1, blockers.data(),
                                   static_cast<int32_t>(blockers.size()));
    }
    state.counters["result"] = result;
    DestroyConfiguration(configuration);
}

// Removing the top of an installed chain (its Hidden closure goes with it).
void BM_ChainUninstall(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    RtComponent* top = TheChainTop(n);
    RtComponent* blockers[4];
    int32_t result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RtConfiguration* configuration = Installed(top);
        RtComponent* installedTop[1] = {
            FindNamed(Components(configuration), "c" + std::to_string(n) + "_0")};
        state.ResumeTiming();
        result = Uninstall(configuration, installedTop, 1, Script(), 4096, blockers, 4);
        state.PauseTiming();
        DestroyConfiguration(configuration);
        state.ResumeTiming();
    }
    state.counters["result"] = result;
}

// The packages and components that hang together with the last installed link.
void BM_ChainFindLinked(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    RtComponent* top = TheChainTop(n);
    RtConfiguration* configuration = Installed(top);
    const std::vector<RtComponent*> components = Components(configuration);
    std::vector<RtComponent*> found(n + 1);
    std::vector<RtComponent*> foundComponents(n + 1);
    int32_t result = 0;
    for (auto _ : state) {
        std::fill(found.begin(), found.end(), nullptr);
        std::fill(foundComponents.begin(), foundComponents.end(), nullptr);
        found[0] = top;
        result = FindLinkedComponents(components.back(), configuration, 7, found.data(),
                                      static_cast<int32_t>(found.size()), foundComponents.data(),
                                      static_cast<int32_t>(foundComponents.size()));
    }
    state.counters["result"] = result;
    DestroyConfiguration(configuration);
}

// Fan-out: a hub needing n Hidden leaves, and n Visible users needing one Hidden base.
struct Fan {
    RtComponent* hub = nullptr;
    std::vector<RtComponent*> users;
    std::string prefix;
};

const Fan& TheFan(std::size_t n) {
    static std::map<std::size_t, Fan> fans;
    auto found = fans.find(n);
    if (found != fans.end()) return found->second;
    Fan fan;
    fan.prefix = "f" + std::to_string(n) + "_";
    // Files of 1,000 leaves and users each: a single file would be larger than the reader loads.
    std::string text = "<?CDF VERSION=\"2.0\"?>\n" +
                       Softpkg(fan.prefix + "base", "HIDDEN",
                               "<CODEBASE FILENAME=\"b\" TARGET=\"/fan/base\" VERSION=\"1.0\"/>");
    std::string hub;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string leaf = fan.prefix + "leaf" + std::to_string(i);
        text += Softpkg(leaf, "HIDDEN",
                        "<CODEBASE FILENAME=\"l\" TARGET=\"/fan/" + leaf + "\" VERSION=\"1.0\"/>");
        text += Softpkg(fan.prefix + "user" + std::to_string(i), "VISIBLE",
                        Dependency(fan.prefix + "base"));
        hub += Dependency(leaf);
        if (i % 1000 == 999 || i + 1 == n) {
            AddPackages(TheFolder().Write(fan.prefix + std::to_string(i) + ".cdf", text).c_str());
            text = "<?CDF VERSION=\"2.0\"?>\n";
        }
    }
    AddPackages(TheFolder()
                    .Write(fan.prefix + "hub.cdf", Softpkg(fan.prefix + "hub", "VISIBLE", hub))
                    .c_str());
    for (RtComponent* package : AllPackages()) {
        const std::string name = NameOf(package);
        if (name.rfind(fan.prefix + "user", 0) == 0) fan.users.push_back(package);
        if (name == fan.prefix + "hub") fan.hub = package;
    }
    return fans.emplace(n, fan).first->second;
}

// Installing the hub: n leaves planned with it.
void BM_FanInstall(benchmark::State& state) {
    RtComponent* hub[1] = {TheFan(static_cast<std::size_t>(state.range(0))).hub};
    int32_t result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RtConfiguration* configuration = NewConfiguration("", "", "");
        state.ResumeTiming();
        result = Install(configuration, hub, 1, Script(), 4096, nullptr, 0);
        state.PauseTiming();
        DestroyConfiguration(configuration);
        state.ResumeTiming();
    }
    state.counters["result"] = result;
}

// Removing the installed hub (its n leaves go with it).
void BM_FanUninstall(benchmark::State& state) {
    const Fan& fan = TheFan(static_cast<std::size_t>(state.range(0)));
    RtComponent* blockers[4];
    int32_t result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RtConfiguration* configuration = Installed(fan.hub);
        RtComponent* hub[1] = {FindNamed(Components(configuration), fan.prefix + "hub")};
        state.ResumeTiming();
        result = Uninstall(configuration, hub, 1, Script(), 4096, blockers, 4);
        state.PauseTiming();
        DestroyConfiguration(configuration);
        state.ResumeTiming();
    }
    state.counters["result"] = result;
}

// The base under all n installed users: n blockers listed.
void BM_FanValidateUnInstall(benchmark::State& state) {
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    const Fan& fan = TheFan(n);
    RtConfiguration* configuration = NewConfiguration("", "", "");
    std::vector<RtComponent*> users = fan.users;
    Install(configuration, users.data(), static_cast<int32_t>(users.size()), Script(), 4096,
            nullptr, 0);
    RtComponent* base[1] = {FindNamed(Components(configuration), fan.prefix + "base")};
    std::vector<RtComponent*> blockers(n + 1);
    int32_t result = 0;
    for (auto _ : state) {
        result = ValidateUnInstall(configuration, base, 1, blockers.data(),
                                   static_cast<int32_t>(blockers.size()));
    }
    state.counters["result"] = result;
    DestroyConfiguration(configuration);
}

// ---- registration and the summary ----------------------------------------------------------

// Each size as its own run; the configuration work is repeated five times and its median
// taken, since a few iterations of a costly setup say little on their own.
void Sizes(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> sizes, int iterations,
           int repetitions = 5) {
    for (int64_t size : sizes) b->Arg(size);
    b->Unit(benchmark::kMillisecond);
    if (iterations > 0) b->Iterations(iterations);
    if (repetitions > 1) b->Repetitions(repetitions)->ReportAggregatesOnly(true);
}

// Keeps every run's time per iteration (milliseconds) by its name, the median of repeated
// runs, and prints the reports as the console reporter does.
class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((single || median) && !run.error_occurred) {
                times[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void PrintSummary(const std::map<std::string, double>& times) {
    std::printf("\nRatios to the floors\n");
    for (const auto& [name, time] : times) {
        const std::size_t slash = name.find('/');
        if (name.compare(0, slash, "BM_FindPackages") != 0) continue;
        auto floor = times.find("BM_ScanReadFloor" + name.substr(slash));
        if (floor != times.end() && floor->second > 0) {
            std::printf("  %-40s %8.2f ms / floor %8.2f ms = %6.2fx\n", name.c_str(), time,
                        floor->second, time / floor->second);
        }
    }
    std::printf("\nGrowth per doubling (time at 2n / time at n)\n");
    std::map<std::string, std::map<long, double>> series;
    for (const auto& [name, time] : times) {
        const std::size_t slash = name.find('/');
        if (slash == std::string::npos) continue;
        const std::string rest = name.substr(slash + 1);
        series[name.substr(0, slash)][std::stol(rest)] = time;
    }
    for (const auto& [family, points] : series) {
        std::string line;
        for (const auto& [size, time] : points) {
            auto doubled = points.find(size * 2);
            if (doubled == points.end() || time <= 0) continue;
            char step[64];
            std::snprintf(step, sizeof(step), " %ld->%ld: %.2fx", size, size * 2,
                          doubled->second / time);
            line += step;
        }
        if (!line.empty()) std::printf("  %-28s%s\n", family.c_str(), line.c_str());
    }
}

}  // namespace

// The catalogue only grows, so its runs are not repeated.
BENCHMARK(BM_ScanReadFloor)->Apply([](auto* b) { Sizes(b, {20000}, 10, 1); });
BENCHMARK(BM_FindPackages)->Apply([](auto* b) { Sizes(b, {20000}, 5, 1); });
BENCHMARK(BM_CatalogueMemory)->Apply([](auto* b) { Sizes(b, {20000}, 1, 1); });
BENCHMARK(BM_LoadConfiguration)->Apply([](auto* b) { Sizes(b, {250, 500, 1000, 2000}, 0); });
BENCHMARK(BM_ValidateUnInstall)->Apply([](auto* b) { Sizes(b, {250, 500, 1000, 2000}, 0); });
BENCHMARK(BM_Uninstall)->Apply([](auto* b) { Sizes(b, {250, 500, 1000, 2000}, 5); });
BENCHMARK(BM_Install)->Apply([](auto* b) { Sizes(b, {250, 500, 1000, 2000}, 5); });
BENCHMARK(BM_ListSoftwareStacks)->Apply([](auto* b) {
    Sizes(b, {250, 500, 1000, 2000}, 1);
    b->UseManualTime();
});
BENCHMARK(BM_ChainInstall)->Apply([](auto* b) { Sizes(b, {1250, 2500, 5000, 10000}, 2); });
BENCHMARK(BM_ChainValidateUnInstall)->Apply([](auto* b) {
    Sizes(b, {1250, 2500, 5000, 10000}, 2);
});
BENCHMARK(BM_ChainUninstall)->Apply([](auto* b) { Sizes(b, {1250, 2500, 5000, 10000}, 2); });
BENCHMARK(BM_ChainFindLinked)->Apply([](auto* b) { Sizes(b, {1250, 2500, 5000, 10000}, 1); });
BENCHMARK(BM_FanInstall)->Apply([](auto* b) { Sizes(b, {625, 1250, 2500, 5000}, 2); });
BENCHMARK(BM_FanUninstall)->Apply([](auto* b) { Sizes(b, {625, 1250, 2500, 5000}, 2); });
BENCHMARK(BM_FanValidateUnInstall)->Apply([](auto* b) { Sizes(b, {625, 1250, 2500, 5000}, 2); });

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kMemoryChild) == 0) return MemoryChild(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], kStackChild) == 0) return StackChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    PrintSummary(recorder.times);
    benchmark::Shutdown();
    return 0;
}
