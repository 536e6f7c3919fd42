# SPDX-License-Identifier: Apache-2.0
"""The fleet check over a small generated fleet of accepting and refusing targets, in this
process and in worker processes, through the function and the command line; and the
example script."""

from __future__ import annotations

import csv
import io
import json
import subprocess
import sys
from pathlib import Path

import pytest

import rtplan
from conftest import CATALOG, EXAMPLES, PACKAGE_FOLDER, ROOT, write_facts
from rtplan import fleet

# (folder name, processor, OS version, device group, verdict of installing Data Logger)
FLEET = [
    ("arm7-11.4", "ARM7", "11.4", "RACK9", "accepted"),
    ("ppc4-11.4", "PPC4", "11.4", "", "accepted"),
    ("ppc4-11.0", "PPC4", "11.0", "", "refused"),
    ("arm7-11.0", "ARM7", "11.0", "", "refused"),
    ("arm7-12.1", "ARM7", "12.1", "", "accepted"),
]


@pytest.fixture
def fleet_folder(tmp_path: Path) -> Path:
    for name, processor, os_version, group, _ in FLEET:
        write_facts(tmp_path / "fleet" / name, processor, os_version, group)
    return tmp_path / "fleet"


def expected_verdicts() -> list:
    return sorted((name, verdict) for name, _, _, _, verdict in FLEET)


@pytest.mark.parametrize("workers,start_method", [(1, None), (2, None), (2, "spawn")])
def test_rows_per_target_in_this_process_and_in_workers(catalogue, fleet_folder, workers: int,
                                                        start_method) -> None:
    # A spawned worker starts empty and reads the catalogue from its sources.
    targets = fleet.expand_targets([fleet_folder])
    scratch = fleet_folder.parent / "scratch"
    scratch.mkdir()
    rows = fleet.check(targets, {"install": ["Data Logger"]}, catalogue, workers=workers,
                       scratch=str(scratch), start_method=start_method)
    assert list(scratch.iterdir()) == [], "the trial output folder is removed"
    assert sorted((Path(r.target).name, r.verdict) for r in rows) == expected_verdicts()
    by_name = {Path(r.target).name: r for r in rows}
    assert by_name["arm7-11.4"].summary == "4 install"
    refused = by_name["ppc4-11.0"]
    assert refused.code == -4 and refused.name == "MissingRequired"
    assert "needs Nimbus 11.2 or later" in refused.reasons[0]
    assert not any(a in b for a in refused.reasons for b in refused.reasons if a is not b)
    assert refused.fixes == ["install Nimbus RTOS 12.1 first"] and not refused.diff
    assert by_name["arm7-12.1"].diff[0].startswith("install ")


REQUESTS = [
    # (request, verdicts of arm7-11.4, ppc4-11.4, ppc4-11.0, arm7-11.0, arm7-12.1)
    (fleet.Request(stack="Logging Station"),
     ["accepted", "accepted", "refused", "refused", "accepted"]),
    (fleet.Request(install=["Motion Controller"]),
     ["refused", "refused", "refused", "refused", "accepted"]),
    (fleet.Request(remove=["Diagnostics"]),
     ["failed", "failed", "failed", "failed", "failed"]),
]


@pytest.mark.parametrize("request_,verdicts", REQUESTS, ids=[r.describe() for r, _ in REQUESTS])
def test_other_requests_over_the_fleet(catalogue, fleet_folder, request_, verdicts) -> None:
    rows = fleet.check([fleet_folder / name for name, *_ in FLEET], request_, catalogue,
                       workers=2)
    assert [row.verdict for row in rows] == verdicts
    for row in rows:
        if row.verdict == "failed":
            # Nothing is installed on these targets: the name is not found.
            assert row.name == "NameLookupError" and "Diagnostics" in row.reasons[0]
        elif row.verdict == "refused":
            assert row.reasons and row.fixes == ["install Nimbus RTOS 12.1 first"]


def test_configuration_files_and_targets_that_cannot_be_planned(catalogue, tmp_path) -> None:
    write_facts(tmp_path / "unfinished", "ARM7", "11.4")
    (tmp_path / "unfinished" / ".rtplan-undo").mkdir()
    config = EXAMPLES / "target" / "vtx-rt" / "system" / "config.cdf"
    rows = fleet.check([config, tmp_path / "nothing.cdf", tmp_path / "unfinished"],
                       fleet.Request(install=["Data Logger"]), catalogue,
                       description={"processor": "ARM7", "os": "Nimbus", "os_version": "11.4"})
    assert [(r.verdict, r.name) for r in rows] == [
        ("accepted", "Success"), ("failed", "FileIoError"), ("failed", "UnfinishedChange")]
    assert "upgrade" in rows[0].summary and "rtplan recover" in rows[2].reasons[0]


def run_cli(*arguments: str) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, "-m", "rtplan", *arguments], capture_output=True,
                          text=True, cwd=str(ROOT), env=dict(__import__("os").environ,
                                                             PYTHONPATH=str(PACKAGE_FOLDER)))


def test_the_command_line_prints_the_table_json_and_csv(fleet_folder) -> None:
    base = ["fleet", "check", "--catalog", str(CATALOG), "--targets", str(fleet_folder),
            "install", "Data Logger", "--workers", "2"]
    table = run_cli(*base)
    assert table.returncode == 1, table.stderr
    assert "3 of 5 targets accept the request" in table.stdout
    lines = table.stdout.splitlines()
    refused = next(i for i, line in enumerate(lines) if line.split()[0].endswith("ppc4-11.0"))
    assert lines[refused + 1] == "    fix: install Nimbus RTOS 12.1 first"
    document = json.loads(run_cli(*base, "--json").stdout)
    assert document["ok"] is False
    assert sorted((Path(t["target"]).name, t["verdict"]) for t in document["targets"]) == \
        expected_verdicts()
    rows = list(csv.DictReader(io.StringIO(run_cli(*base, "--csv").stdout)))
    assert len(rows) == 5 and {r["verdict"] for r in rows} == {"accepted", "refused"}
    accepted = run_cli("fleet", "check", "--catalog", str(CATALOG), "--targets",
                       str(fleet_folder / "arm7-11.4"), "install", "Diagnostics")
    assert accepted.returncode == 0, accepted.stderr
    usage = run_cli("fleet", "check", "--catalog", str(CATALOG), "--targets", str(fleet_folder),
                    "install")
    assert usage.returncode == 2


EXAMPLE_RUNS = [
    (["Data Logger"], 0, ["accepted", "upgrade Core Runtime 3.1 -> 3.2"]),
    (["Web Dashboard"], 1, ["refused (MissingRequired)", "why:"]),
]


@pytest.mark.parametrize("packages,status,words", EXAMPLE_RUNS)
def test_the_example_script(packages: list, status: int, words: list) -> None:
    completed = subprocess.run(
        [sys.executable, str(PACKAGE_FOLDER / "examples" / "plan_install.py"), *packages],
        capture_output=True, text=True,
        env=dict(__import__("os").environ, PYTHONPATH=str(PACKAGE_FOLDER)))
    assert completed.returncode == status, completed.stderr
    for word in words:
        assert word in completed.stdout
    assert rtplan  # the package the script uses is the tree's


def test_the_worker_functions_run_on_another_executor(catalogue, fleet_folder) -> None:
    # As doc/fleet.md shows for engines other than fleet.check: the standard library's
    # process pool, each worker loading the catalogue once.
    from concurrent.futures import ProcessPoolExecutor
    from functools import partial

    targets = fleet.expand_targets([fleet_folder])
    request = fleet.Request(install=["Data Logger"])
    with fleet.trial_folder() as trial, ProcessPoolExecutor(
            max_workers=2, initializer=fleet.load_catalogue,
            initargs=(catalogue.sources, None, trial)) as pool:
        rows = list(pool.map(partial(fleet.plan_target, request=request), targets, chunksize=2))
    assert rows == fleet.check(targets, request, catalogue)
