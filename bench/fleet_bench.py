#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Fleet check benchmark: plans one request for many generated target folders with the
Python package and reports targets per second for 1 and 2 worker processes, and the cost per
target next to one ValidateInstall call on an opened target.

    RTPLAN_LIBRARY=build/librtplan.so RTPLAN_TOOL=build/rtplan \
        /usr/bin/python3 bench/fleet_bench.py [--targets 1000] [--repeat 3] [--json]
"""

from __future__ import annotations

import argparse
import json
import multiprocessing
import os
import shutil
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "python"))

import rtplan  # noqa: E402
from rtplan import _calls, _library, fleet  # noqa: E402

EXAMPLES = ROOT / "examples"

# The kinds of target in the generated fleet, taken in turn: (processor, OS version, device
# group, whether it holds the example target's configuration and INI file).
KINDS = [
    ("ARM7", "11.4", "RACK9", True),
    ("PPC4", "11.4", "", False),
    ("ARM7", "11.0", "", True),
    ("PPC4", "11.0", "", False),
    ("ARM7", "12.1", "RACK9", False),
]


def generate(folder: Path, count: int) -> list:
    targets = []
    for index in range(count):
        processor, os_version, group, populated = KINDS[index % len(KINDS)]
        target = folder / ("target-%04d" % index)
        if populated:
            shutil.copytree(EXAMPLES / "target", target)
        else:
            target.mkdir(parents=True)
        (target / ".rtplan-target").write_text(
            "processor=%s\nos=Nimbus\nos-version=%s\ndevice-group=%s\n"
            % (processor, os_version, group))
        targets.append(str(target))
    return targets


def best_of(repeat: int, work) -> float:
    return best_of_each(repeat, {0: work})[0]


def best_of_each(repeat: int, works: dict) -> dict:
    """The best time of each work over repeat rounds, the works taking turns in each round
    so that a busy spell of a shared machine falls on all of them alike."""
    best = {key: float("inf") for key in works}
    for _ in range(repeat):
        for key, work in works.items():
            start = time.perf_counter()
            work()
            best[key] = min(best[key], time.perf_counter() - start)
    return best


def _spin(rounds: int) -> int:
    total = 0
    for value in range(rounds):
        total += value * value
    return total


def machine_ceiling(repeat: int) -> float:
    """The speed-up of 2 worker processes over 1 on this machine for pure Python arithmetic
    (no library, no files): what the fleet's speed-up can be held to on a shared or
    virtual machine, where two processes seldom get two whole cores."""
    context = multiprocessing.get_context(
        "fork" if "fork" in multiprocessing.get_all_start_methods() else "spawn")
    def run(workers: int) -> None:
        with context.Pool(workers) as pool:
            pool.map(_spin, [2_000_000] * 8)

    seconds = best_of_each(repeat, {1: lambda: run(1), 2: lambda: run(2)})
    return seconds[1] / seconds[2]


def validate_install_seconds(catalogue: rtplan.Catalogue, calls: int) -> float:
    """The time of one ValidateInstall of the request on the example target."""
    with rtplan.Target.open(EXAMPLES / "target") as target:
        package = target.package("Data Logger")
        array = _calls.handle_array([package.handle])
        problems = _calls.TextBuffer(4096)
        function = _library.library().ValidateInstall
        handle = target.handle

        def run() -> None:
            for _ in range(calls):
                function(handle, array, 1, problems.address, problems.size)

        return best_of(3, run) / calls


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--targets", type=int, default=1000)
    parser.add_argument("--repeat", type=int, default=3, help="runs per figure (best is kept)")
    parser.add_argument("--json", action="store_true")
    args = parser.parse_args()

    catalogue = rtplan.Catalogue(EXAMPLES / "catalog")
    request = fleet.Request(install=["Data Logger"])
    scratch = Path(tempfile.mkdtemp(prefix="rtplan-fleet-bench-"))
    try:
        targets = generate(scratch, args.targets)
        rows: dict = {}

        def run(workers: int) -> None:
            rows[workers] = fleet.check(targets, request, catalogue, workers=workers)

        best = best_of_each(args.repeat, {1: lambda: run(1), 2: lambda: run(2)})
        results = {workers: {"seconds": seconds, "targetsPerSecond": len(targets) / seconds,
                             "accepted": sum(1 for r in rows[workers] if r.ok)}
                   for workers, seconds in best.items()}
        validate = validate_install_seconds(catalogue, 2000)
        ceiling = machine_ceiling(args.repeat)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    per_target = results[1]["seconds"] / len(targets)
    report = {
        "targets": len(targets),
        "cpus": os.cpu_count(),
        "workers": {str(k): v for k, v in results.items()},
        "speedup2": results[1]["seconds"] / results[2]["seconds"],
        "machineSpeedup2": ceiling,
        "perTargetSeconds": per_target,
        "validateInstallSeconds": validate,
        "perTargetOverValidateInstall": per_target / validate,
    }
    if args.json:
        print(json.dumps(report, indent=2))
        return 0
    print("fleet check of %d generated target folders (install Data Logger; %d accept)"
          % (len(targets), results[1]["accepted"]))
    for workers, figures in results.items():
        print("  %d worker%s: %7.3f s  %8.1f targets/s" % (
            workers, "" if workers == 1 else "s", figures["seconds"],
            figures["targetsPerSecond"]))
    print("  speed-up on 2 workers: %.2fx (goal: at least 1.8x)" % report["speedup2"])
    print("  this machine's own 2-process speed-up for pure Python arithmetic: %.2fx"
          % report["machineSpeedup2"])
    print("  per target (1 worker): %8.1f us: open the folder, plan, diff" % (per_target * 1e6))
    print("  one ValidateInstall:   %8.1f us (%.0fx less)" % (
        validate * 1e6, report["perTargetOverValidateInstall"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
