#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs every fuzz target for a bounded time in a build folder made with RTPLAN_BUILD_FUZZERS=ON.
# Usage: fuzz/run_fuzzers.sh BUILD_FOLDER [SECONDS_EACH] [JOBS_EACH]
# New corpus entries and findings go below BUILD_FOLDER/fuzz-run/<target>/; the seed corpus in
# fuzz/corpus/<target>/ is read, never written. Exits non-zero when any target finds a crash,
# a leak, a timeout, a memory blow-up or a broken invariant.
set -uo pipefail

build="$(cd "${1:?build folder}" && pwd)"
seconds="${2:-60}"
jobs="${3:-1}"
here="$(cd "$(dirname "$0")" && pwd)"
status=0

for target in cdf_reader ini configuration exports; do
    binary="$build/fuzz/${target}_fuzzer"
    run="$build/fuzz-run/$target"
    mkdir -p "$run/corpus" "$run/artifacts"
    dict=()
    case "$target" in
        cdf_reader | configuration) dict=(-dict="$here/cdf.dict") ;;
        ini) dict=(-dict="$here/ini.dict") ;;
    esac
    echo "== fuzzing $target for ${seconds}s (${jobs} job(s))"
    options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=2048
             -print_final_stats=1 -artifact_prefix="$run/artifacts/" "${dict[@]}")
    if ((jobs > 1)); then
        options+=(-fork="$jobs" -ignore_crashes=0)
    fi
    if ! (cd "$run" && "$binary" "${options[@]}" "$run/corpus" "$here/corpus/$target" > "$run/log.txt" 2>&1); then
        echo "== $target: FINDING (see $run/log.txt and $run/artifacts/)"
        tail -n 40 "$run/log.txt"
        status=1
    else
        grep -E 'stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb' "$run/log.txt" |
            sed "s/^/   $target /"
    fi
done
exit "$status"
