// SPDX-License-Identifier: Apache-2.0
// Benchmarks of validation and install: a Visible package with a deep Hidden
// closure on synthetic catalogues of 1,000 and 10,000 packages, and the
// removal check on a configuration of about 500 installed components.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "interface/operations.h"
#include "model/conflict_set.h"
#include "resolve/dependency_closure.h"
#include "resolve/install_planning.h"
#include "synthetic_catalogue.h"
#include "target/configuration.h"

namespace rtplan::bench {
namespace {

// One family per size, generated on first use. The catalogue only grows, so
// the benchmarks are registered smaller size first: the 1,000 runs see a
// catalogue of 1,000 packages, the 10,000 runs one of 11,000.
const SyntheticCatalogue& Family(std::size_t size) {
    static std::map<std::size_t, SyntheticCatalogue> families;
    auto found = families.find(size);
    if (found != families.end()) return found->second;
    return families
        .emplace(size, AddSyntheticCatalogue("s" + std::to_string(size), size,
                                             static_cast<unsigned>(1234 + size)))
        .first->second;
}

void Describe(benchmark::State& state, const model::Package* top) {
    state.counters["catalogue"] = static_cast<double>(catalogue::TheCatalogue().packages.size());
    state.counters["closure"] = static_cast<double>(ClosureSize(top));
}

void BM_ValidateInstall(benchmark::State& state) {
    const SyntheticCatalogue& family = Family(static_cast<std::size_t>(state.range(0)));
    const model::Package* top = family.deepTops.front();
    target::Configuration configuration("", "", "");
    model::PackageList request{top};
    std::vector<char> problems(4097, '\0');
    for (auto _ : state) {
        int32_t result =
            interface::ValidateInstallExport(&configuration, request, problems.data(), 4096);
        benchmark::DoNotOptimize(result);
    }
    Describe(state, top);
}

// A temporary folder for the target output, emptied after every install.
class OutputFolder {
public:
    OutputFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/rtbenchXXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        setenv("TMPDIR", path_.c_str(), 1);
    }
    ~OutputFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    void Empty() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
            std::filesystem::remove(entry.path(), ignored);
        }
    }

private:
    std::string path_;
};

void BM_Install(benchmark::State& state) {
    const SyntheticCatalogue& family = Family(static_cast<std::size_t>(state.range(0)));
    const model::Package* top = family.deepTops.front();
    OutputFolder output;
    model::PackageList request{top};
    std::vector<char> script(4096, '\0');
    std::vector<char> problems(4097, '\0');
    for (auto _ : state) {
        target::Configuration configuration("", "", "");
        int32_t result = interface::InstallExport(&configuration, request, script.data(), 4096,
                                                  problems.data(), 4096);
        if (result != 0) state.SkipWithError("install failed");
        state.PauseTiming();
        output.Empty();
        state.ResumeTiming();
    }
    Describe(state, top);
}

// About 500 installed components: Visible packages of every level installed
// one after the other until the configuration holds 500 components.
std::unique_ptr<target::Configuration> FiveHundredInstalled() {
    const SyntheticCatalogue& family = Family(10000);
    auto configuration = std::make_unique<target::Configuration>("", "", "");
    for (const model::Package* package : family.visible) {
        if (configuration->Installed().size() >= 500) break;
        model::ConflictSet conflicts;
        resolve::InstallPackages(catalogue::TheCatalogue(), *configuration, {package}, conflicts);
    }
    configuration->ClearPendingActions();
    return configuration;
}

// Removing every Hidden leaf (level 0): each is blocked through chains of
// Hidden components up to the Visible ones, so the walk reads most of the
// dependents graph.
void BM_ValidateUnInstallLeaves(benchmark::State& state) {
    auto configuration = FiveHundredInstalled();
    model::ComponentList request;
    for (const auto& component : configuration->Installed()) {
        if (component->identity.name.find(".h0.") != std::string::npos) {
            request.push_back(component.get());
        }
    }
    std::vector<RtComponent*> blockers(1024, nullptr);
    for (auto _ : state) {
        int32_t result =
            interface::ValidateUnInstallExport(configuration.get(), request, blockers.data(), 1024);
        benchmark::DoNotOptimize(result);
    }
    state.counters["installed"] = static_cast<double>(configuration->Installed().size());
    state.counters["requested"] = static_cast<double>(request.size());
}

// Removing every Visible component: nothing blocks.
void BM_ValidateUnInstallVisible(benchmark::State& state) {
    auto configuration = FiveHundredInstalled();
    model::ComponentList request;
    for (const auto& component : configuration->Installed()) {
        if (component->visibility == model::Visibility::Visible) request.push_back(component.get());
    }
    std::vector<RtComponent*> blockers(1024, nullptr);
    for (auto _ : state) {
        int32_t result =
            interface::ValidateUnInstallExport(configuration.get(), request, blockers.data(), 1024);
        benchmark::DoNotOptimize(result);
    }
    state.counters["installed"] = static_cast<double>(configuration->Installed().size());
    state.counters["requested"] = static_cast<double>(request.size());
}

BENCHMARK(BM_ValidateInstall)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Install)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValidateInstall)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Install)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValidateUnInstallLeaves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValidateUnInstallVisible)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rtplan::bench

BENCHMARK_MAIN();
