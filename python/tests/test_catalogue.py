# SPDX-License-Identifier: Apache-2.0
"""The catalogue over the example catalogue: listings, look-up, package fields, stacks and
sections."""

from __future__ import annotations

import json

import pytest

import rtplan
from conftest import CATALOG, ROOT, run_python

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


def test_ini_settings_of_a_package_and_of_its_installed_component(catalogue, example_target):
    settings = catalogue["Data Logger"].ini_settings
    assert [s.target for s in settings] == ["/vtx-rt.ini", "/vtx-rt/config/logger.ini"]
    interval = settings[0].section("datalogger").get("INTERVAL")
    assert (interval.values, interval.closed, interval.line) == (["500"], True, "Interval=500")
    modules = settings[0].section("STARTUP").get("Modules")
    assert (modules.values, modules.closed, str(modules)) == (["datalogger"], False,
                                                              "Modules=datalogger;")
    assert settings[1].text() == "[STORAGE]\nPath=/data/logs\nMaxFiles=32\n"
    with rtplan.Target.open(example_target) as target:
        installed = target.component("Core Runtime")
        package = catalogue.find("Core Runtime@3.1", target=target)
        assert installed.ini_settings == package.ini_settings
        assert installed.document["installed"] is True


# A catalogue of its own: inline MERGEINI text, two named files aimed at one target, one at
# another, one that cannot be read, and a value that is not UTF-8.
OWN_CATALOGUE = b"""<?CDF VERSION="2.0"?>
<SOFTPKG NAME="kit" VERSION="1.0"><TITLE>Kit</TITLE><IMPLEMENTATION>
<MERGEINI>
[Startup]
Modules=kit;
Level=3
Name=Caf\xe9
</MERGEINI>
<MERGEINI FILENAME="more.ini"/>
<MERGEINI FILENAME="ini\\logger.ini" TARGET="c:\\config\\Logger.ini"/>
<MERGEINI FILENAME="late.ini"/>
<MERGEINI FILENAME="missing.ini" TARGET="/gone.ini"/>
</IMPLEMENTATION></SOFTPKG>
"""


def test_ini_settings_merge_inline_text_and_named_files_as_an_install(tmp_path) -> None:
    (tmp_path / "kit.cdf").write_bytes(OWN_CATALOGUE)
    (tmp_path / "more.ini").write_text("Before=1\n[STARTUP]\nModules=more;\nLevel=5\n")
    (tmp_path / "late.ini").write_text("[STARTUP]\nModules=late;\n[NET]\nPort=80\n")
    (tmp_path / "ini").mkdir()
    (tmp_path / "ini" / "logger.ini").write_text("[OUTPUT]\nPath=/log\n")
    completed = run_python(
        "import json, sys, rtplan\n"
        "sys.path.insert(0, %r)\n"
        "import validate_documents\n"
        "kit = rtplan.Catalogue(%r)['Kit']\n"
        "schema = json.load(open(%r))\n"
        "validate_documents.validate(schema, kit.document, 'kit')\n"
        "print(json.dumps([[s.target, [[x.name, [[k.name, k.values, k.closed] for k in x.keys]]"
        " for x in s.sections]] for s in kit.ini_settings]))\n"
        "name = kit.ini_settings[0].section('STARTUP').get('name')\n"
        "print(name.values[0].encode('utf-8', 'surrogateescape').hex())\n"
        % (str(ROOT / "tests" / "explain"), str(tmp_path),
           str(ROOT / "doc" / "rtplan-ext.schema.json")))
    settings_line, value_line = completed.stdout.splitlines()
    # The files merge in order into the inline data: open keys gain values, closed ones are
    # replaced, new sections come last; keys before a file's first section are not merged.
    assert json.loads(settings_line) == [
        ["/vtx-rt.ini", [
            ["STARTUP", [["Modules", ["kit", "more", "late"], False], ["Level", ["5"], True],
                         ["Name", ["Caf\udce9"], True]]],
            ["NET", [["Port", ["80"], True]]]]],
        ["/config/Logger.ini", [["OUTPUT", [["Path", ["/log"], True]]]]],
        ["/gone.ini", []],
    ]
    # The exact bytes of a value that was not UTF-8.
    assert value_line == "436166e9"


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
