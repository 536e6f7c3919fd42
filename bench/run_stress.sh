#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs every stress case of stress_bench at every size in a process of its own, with a main
# thread stack of 1 MiB (a walk that recursed once per level would overflow it), and prints
# the time, the result codes, the peak resident memory and the memory each case added.
# Usage: bench/run_stress.sh BUILD_FOLDER   (a build made with -DRTPLAN_BUILD_BENCH=ON)
set -uo pipefail

binary="${1:?build folder}/bench/stress_bench"
status=0
cases=$("$binary" --benchmark_list_tests=true)
for case in $cases; do
    # One case per process: the catalogue only grows, and the peak memory is per process.
    if ! (ulimit -s 1024 && "$binary" --benchmark_filter="^${case}\$" --benchmark_counters_tabular=true \
              2>&1 | grep -E '^(BM_|Benchmark|-)' | grep -v '^-'); then
        echo "$case: FAILED"
        status=1
    fi
done
exit "$status"
