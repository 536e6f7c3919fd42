# SPDX-License-Identifier: Apache-2.0
"""The catalogue over the example catalogue: listings, look-up, package fields, stacks and
sections."""

from __future__ import annotations

import pytest

import rtplan
from conftest import CATALOG, run_python

DATA_LOGGER = "{3C5A8E02-91F7-4B6D-A4E8-0D27B6C1F907}"

LISTINGS = [
    # (os, processor, group, titles that must be there, titles that must not)
    (None, None, None, {"Panel HMI", "Remote Console", "Nimbus RTOS 12.1"}, set()),
    ("Nimbus", "PPC4", None, {"Remote Console", "Serial Driver"}, {"Panel HMI"}),
    ("Nimbus", "ARM7", "RACK9", {"Data Logger", "Diagnostics"}, {"Remote Console", "Panel HMI"}),
    ("Nimbus", None, "PANEL2", {"Panel HMI", "Panel Display Driver"}, set()),
]


@pytest.mark.parametrize("os_name,processor,group,present,absent", LISTINGS)
def test_packages_for_a_target_description(catalogue: rtplan.Catalogue, os_name, processor,
                                           group, present, absent) -> None:
    titles = {p.title for p in catalogue.packages(os=os_name, processor=processor, group=group)}
    assert present <= titles and not (absent & titles)


LOOKUPS = [
    ("Data Logger", "1.1"),
    ("data logger", "1.1"),
    ("Data Logger@1.0", "1.0"),
    (DATA_LOGGER.lower(), "1.1"),
    (DATA_LOGGER + "@1.0", "1.0"),
]


@pytest.mark.parametrize("name,version", LOOKUPS)
def test_look_up_by_guid_or_title_ignoring_case(catalogue: rtplan.Catalogue, name: str,
                                                version: str) -> None:
    found = catalogue[name]
    assert (found.name, found.version) == (DATA_LOGGER, version)
    assert name in catalogue


FAILED_LOOKUPS = [
    ("Data Loger", "unknown package", []),
    ("Logger", "unknown package", ["Data Logger 1.0", "Data Logger 1.1"]),
    ("Core Runtime", "names more than one package", ["Core Runtime 3.2 (", "Core Runtime 3.2 ("]),
]


@pytest.mark.parametrize("name,message,candidates", FAILED_LOOKUPS)
def test_a_failed_look_up_lists_the_candidates(catalogue: rtplan.Catalogue, name: str,
                                               message: str, candidates: list) -> None:
    with pytest.raises(rtplan.NameLookupError) as raised:
        catalogue.find(name)
    assert message in str(raised.value)
    assert len(raised.value.candidates) == len(candidates)
    for text, candidate in zip(candidates, sorted(raised.value.candidates)):
        assert candidate.startswith(text)


def test_look_up_for_a_target_prefers_what_fits_it(catalogue: rtplan.Catalogue) -> None:
    with rtplan.Target.new("PPC4", "Nimbus", "11.4") as target:
        assert catalogue.find("Core Runtime", target=target).processors == ["PPC4"]


def test_a_package_with_its_fields(catalogue: rtplan.Catalogue) -> None:
    logger = catalogue["Data Logger"]
    assert (logger.title, logger.version, logger.visibility) == ("Data Logger", "1.1", "visible")
    assert logger.processors == ["PPC4", "ARM7"]
    assert logger.os == [rtplan.OsEntry("Nimbus", "11.2")]
    assert logger.abstract.startswith("Records measurement channels")
    assert [(d.title, d.version) for d in logger.dependencies] == [
        ("Network Stack", "2.0"), ("Core Runtime", "3.2"), ("Math Library", "4.5")]
    assert [(f.version, f.select) for f in logger.features] == [("1.2", "NO")]
    assert logger.ini_files == ["/vtx-rt.ini", "/vtx-rt/config/logger.ini"]
    with rtplan.Target.new("ARM7", "Nimbus", "11.4") as arm7:
        assert catalogue.find("Math Library", arm7).oldest_compatible_version == "4.0"


def test_dependency_kinds_and_bounds_from_the_planner(catalogue: rtplan.Catalogue) -> None:
    kinds = {d.title: (d.kind, d.bound) for d in catalogue["Data Logger"].dependencies}
    assert kinds["Core Runtime"] == ("loose", ">= 3.2")
    assert kinds["Network Stack"] == ("strict", "2.0 or compatible with 2.0")


def test_packages_that_depend_on_a_package(catalogue: rtplan.Catalogue) -> None:
    assert [p.title for p in catalogue["Data Logger"].linked()] == ["Web Dashboard"]


def test_stacks_and_sections(catalogue: rtplan.Catalogue) -> None:
    stacks = {s.title: s for s in catalogue.stacks()}
    assert {"Logging Station", "Motion Cell"} <= set(stacks)
    kinds = {item.identity.title: item.kind for item in stacks["Logging Station"].items}
    assert kinds["Data Logger"] == "REQUIRED" and kinds["Web Dashboard"] == "ADDON"
    assert catalogue.stack("logging station") == stacks["Logging Station"]
    sections = {s.identity.name: s for s in catalogue.sections()}
    assert set(sections) == {"DataAcquisition", "MotionControl"}
    assert [f.select for f in sections["MotionControl"].features] == ["YES", "TARGET", "YESDEPS"]


def test_adding_files_and_folders_in_a_process_of_its_own(tmp_path) -> None:
    # The catalogue only grows and is shared by the process: a fresh interpreter.
    completed = run_python(
        "import rtplan\n"
        "c = rtplan.Catalogue()\n"
        "print(c.add(%r), c.add(%r), c.scan(%r), len(c), [k for k, _ in c.sources])\n"
        % (str(CATALOG / "apps" / "logging.cdf"), str(tmp_path / "missing.cdf"),
           str(CATALOG / "runtime")))
    gained_file, gained_missing, gained_folder, total, kinds = completed.stdout.split(" ", 4)
    assert int(gained_file) > 0 and gained_missing == "0" and int(gained_folder) > 0
    assert int(total) == int(gained_file) + int(gained_folder)
    assert kinds.strip() == "['file', 'file', 'folder']"
