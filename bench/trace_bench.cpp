// SPDX-License-Identifier: Apache-2.0
// The cost of the planner's tracing hook: the closure of a Visible package with a deep Hidden
// closure on a synthetic catalogue of 1,000 packages, with no tracer attached (the usual
// case: each hook is one branch), with a tracer whose hooks do nothing (the price of the
// calls), and with the decision trace that explanations are built from.
#include <benchmark/benchmark.h>

#include <string>

#include "catalogue/catalogue.h"
#include "model/conflict_set.h"
#include "resolve/decision_trace.h"
#include "resolve/dependency_closure.h"
#include "resolve/resolution_tracer.h"
#include "synthetic_catalogue.h"
#include "target/configuration.h"

namespace rtplan::bench {
namespace {

const model::Package* DeepTop() {
    static const SyntheticCatalogue family = AddSyntheticCatalogue("trace", 1000, 4321);
    return family.deepTops.front();
}

void BM_ResolveWithoutTracer(benchmark::State& state) {
    const model::Package* top = DeepTop();
    for (auto _ : state) benchmark::DoNotOptimize(ClosureSize(top));
    state.counters["closure"] = static_cast<double>(ClosureSize(top));
}

void BM_ResolveWithEmptyTracer(benchmark::State& state) {
    const model::Package* top = DeepTop();
    resolve::ResolutionTracer nothing;
    resolve::ScopedTracer attach(&nothing);
    for (auto _ : state) benchmark::DoNotOptimize(ClosureSize(top));
}

void BM_ResolveWithDecisionTrace(benchmark::State& state) {
    const model::Package* top = DeepTop();
    for (auto _ : state) {
        resolve::DecisionTrace trace;
        resolve::ScopedTracer attach(&trace);
        benchmark::DoNotOptimize(ClosureSize(top));
    }
}

BENCHMARK(BM_ResolveWithoutTracer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolveWithEmptyTracer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolveWithDecisionTrace)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rtplan::bench

BENCHMARK_MAIN();
