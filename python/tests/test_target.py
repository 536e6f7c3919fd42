# SPDX-License-Identifier: Apache-2.0
"""Targets: made new, loaded and opened from a folder; queries, checks, changes and their
errors; plans against the tool's JSON; lifetime of the configuration and its handles."""

from __future__ import annotations

import ctypes
import gc
import shutil
from pathlib import Path

import pytest

import rtplan
from conftest import EXAMPLES, run_python, run_tool, write_facts
from rtplan import _library

CATALOG_OPTION = ["--catalog", str(EXAMPLES / "catalog")]


def installed(target: rtplan.Target) -> list:
    return sorted((c.title, c.version) for c in target.components)


def test_open_reads_the_facts_configuration_and_ini_files(catalogue, example_target) -> None:
    with rtplan.Target.open(example_target) as target:
        assert (target.processor, target.os, target.os_version, target.device_group) == (
            "ARM7", "Nimbus", "11.4", "RACK9")
        assert installed(target) == [("Core Runtime", "3.1"), ("Diagnostics", "4.0")]
        assert list(target.ini_documents) == ["/vtx-rt.ini"]
        assert target.stack is None


def test_new_and_load(catalogue, example_target) -> None:
    with rtplan.Target.new("PPC4", "Nimbus", "11.4", device_group="RACK9") as target:
        assert target.components == [] and target.device_group == "RACK9"
    config = example_target / "vtx-rt" / "system" / "config.cdf"
    with rtplan.Target.load(config, "ARM7", "Nimbus", "11.4") as target:
        assert len(target.components) == 2
    with rtplan.Target.load(config, "ARM7", "Nimbus", "11.4", reset=True) as target:
        assert target.components == []


LOAD_FAILURES = [
    # (file name, its content, exception, the library's record: operation, path?, system
    # error, limit)
    ("missing.cdf", None, rtplan.FileIoError,
     ("open the file for reading", True, "No such file or directory", None)),
    ("big.cdf", b"x" * (1 << 20 | 1), rtplan.FileIoError,
     ("read the file", True, "", {"what": "text file size", "bytes": 1 << 20})),
    ("catalogue.cdf", (EXAMPLES / "catalog" / "apps" / "control.cdf").read_bytes(),
     rtplan.CorruptConfigurationError, ("", False, "", None)),
]


@pytest.mark.parametrize("name,content,error,record", LOAD_FAILURES,
                         ids=[f[0] for f in LOAD_FAILURES])
def test_a_configuration_that_cannot_be_loaded(catalogue, tmp_path, name, content, error,
                                               record) -> None:
    path = tmp_path / name
    if content is not None:
        path.write_bytes(content)
    with pytest.raises(error) as raised:
        rtplan.Target.load(path, "ARM7", "Nimbus", "11.4")
    assert "load " + str(path) in str(raised.value)
    failure = raised.value.failure
    assert failure is not None and failure == rtplan.last_error()
    assert (failure.function, failure.code) == ("LoadConfiguration", error.code)
    operation, names_path, system_error, limit = record
    assert (failure.operation, failure.path == str(path), failure.system_error,
            failure.limit) == (operation, names_path, system_error, limit)
    assert raised.value.detail == failure.text and failure.text.startswith("LoadConfiguration")


CHECKS = [
    # (method, arguments, code, words in the problems)
    ("check_install", (["Data Logger"],), 0, ""),
    ("check_install", (["Web Dashboard"],), -4, "Web Dashboard 1.2 needs Data Logger 1.1"),
    ("check_install", (["Motion Controller"],), -7, "Motion Controller"),
    ("check_install", (["Panel HMI"],), -4, "Panel HMI 1.0 needs Panel Display Driver 1.0"),
    ("check_uninstall", (["Core Runtime"],), -2, "Core Runtime 3.1"),
    ("check_uninstall", (["Diagnostics"],), 0, ""),
    ("check_change", (["Diagnostics"], ["Data Logger"]), 0, ""),
    ("check_change", (["Core Runtime"], ["Data Logger"]), -2, ""),
]


@pytest.mark.parametrize("method,arguments,code,words", CHECKS)
def test_checks_change_nothing(catalogue, example_target, method, arguments, code, words) -> None:
    with rtplan.Target.open(example_target) as target:
        before = installed(target)
        check = getattr(target, method)(*arguments)
        assert check.code == code and bool(check) == (code == 0)
        problems = [str(p) for p in check.pairs] + [str(b) for b in check.blockers]
        assert words in " ".join(problems)
        if code:
            with pytest.raises(rtplan.error_class(code)):
                check.raise_for_refusal()
        assert installed(target) == before


def test_refused_changes_raise_with_their_pairs_and_blockers(catalogue, example_target) -> None:
    with rtplan.Target.open(example_target) as target:
        with pytest.raises(rtplan.MissingRequiredError) as missing:
            target.install("Web Dashboard")
        assert [str(p) for p in missing.value.pairs] == ["Web Dashboard 1.2 needs Data Logger 1.1"]
        with pytest.raises(rtplan.HasDependentsError) as blocked:
            target.uninstall("Core Runtime")
        assert [b.title for b in blocked.value.blockers] == ["Diagnostics"]
        with pytest.raises(rtplan.InvalidArgumentsError):
            target.load_ini("/bad\tname.ini", "[a]\n")
        assert installed(target) == [("Core Runtime", "3.1"), ("Diagnostics", "4.0")]


def test_a_change_is_run_into_the_folder_by_the_tool(catalogue, example_target, tmp_path) -> None:
    with rtplan.Target.open(example_target) as target:
        change = target.install("Data Logger", out=str(tmp_path / "out"))
        assert Path(change.script).parent == tmp_path / "out"
        assert set(change.output_files) == {"/vtx-rt/system/config.cdf", "/vtx-rt.ini",
                                            "/vtx-rt/config/logger.ini"}
        assert change.sent["/vtx-rt/apps/datalogger.app"].endswith("datalogger-1.1.app")
        report = change.apply()
        assert report["ok"] is True
    with rtplan.Target.open(example_target) as target:
        assert ("Data Logger", "1.1") in installed(target)
        change = target.uninstall_all(out=str(tmp_path / "out"))
        assert target.components == []
        assert "/vtx-rt/apps/datalogger.app" in change.deleted
        change.discard()
        assert not Path(change.script).exists()


def test_change_stack_and_add_ons(catalogue, example_target, tmp_path) -> None:
    with rtplan.Target.open(example_target) as target:
        assert {s.title for s in target.stacks(all=True)} >= {"Logging Station", "Motion Cell"}
        addons = target.addons("Logging Station")
        assert [p.title for p in addons.valid] == ["Web Dashboard"]
        check, removed, required = target.verify_stack("Logging Station", ["Web Dashboard"])
        assert check.ok and [c.title for c in removed] == ["Diagnostics"]
        assert "Data Logger" in {p.title for p in required}
        target.apply_stack("Logging Station", ["Web Dashboard"], out=str(tmp_path)).discard()
        assert target.stack is not None and target.stack.title == "Logging Station"
        target.change(remove=["Web Dashboard"], install=["Diagnostics"], out=str(tmp_path))
        assert ("Diagnostics", "4.0") in installed(target)
        assert {c.title for c in target.linked("Core Runtime")} >= {"Data Logger", "Diagnostics"}


def test_a_handle_used_after_its_configuration_is_gone_raises(catalogue, example_target,
                                                              tmp_path) -> None:
    with rtplan.Target.open(example_target) as target:
        diagnostics = target.component("Diagnostics")
        core = target.component("Core Runtime")
        target.install("Data Logger", out=str(tmp_path)).discard()
        # Core Runtime 3.1 was replaced by 3.2: the old component is gone, Diagnostics stays.
        assert diagnostics.features == [] and diagnostics.linked(requirements=True)
        with pytest.raises(rtplan.ClosedError):
            core.features
        target.apply_stack("Logging Station", out=str(tmp_path)).discard()
        stack = target.stack
        assert stack is not None
    for use in (lambda: target.components, lambda: diagnostics.features,
                lambda: target.plan(install=["Data Logger"]), lambda: stack.handle,
                lambda: target.install("Data Logger")):
        with pytest.raises(rtplan.ClosedError):
            use()
    target.close()  # closing twice is harmless


def test_a_collected_target_releases_its_configuration(catalogue) -> None:
    target = rtplan.Target.new("ARM7", "Nimbus", "11.4")
    handle = target.handle
    del target
    gc.collect()
    assert _library.call("DestroyConfiguration", ctypes.c_void_p(handle)) == -1


SAME_REQUESTS = [
    # (plan() arguments, the tool's words for the same request)
    ({"install": ["Data Logger"]}, ["check", "install", "Data Logger"]),
    ({"remove": ["Diagnostics"]}, ["check", "uninstall", "Diagnostics"]),
    ({"remove": ["Core Runtime"]}, ["check", "uninstall", "Core Runtime"]),
    ({"remove": ["Diagnostics"], "install": ["Data Logger"]},
     ["check", "change", "--remove", "Diagnostics", "--add", "Data Logger"]),
    ({"install": ["Web Dashboard"]}, ["check", "install", "Web Dashboard"]),
    ({"stack": "Logging Station", "addons": ["Web Dashboard"]},
     ["stack", "verify", "Logging Station", "--addon", "Web Dashboard"]),
]


@pytest.mark.parametrize("request_,words", SAME_REQUESTS, ids=[" ".join(w[1:3]) for _, w in SAME_REQUESTS])
def test_a_plan_changes_nothing_and_is_the_tools_plan(catalogue, example_target, request_,
                                                      words) -> None:
    with rtplan.Target.open(example_target) as target:
        plan = target.plan(**request_)
        assert installed(target) == [("Core Runtime", "3.1"), ("Diagnostics", "4.0")]
    document = run_tool(*CATALOG_OPTION, "--target-root", str(example_target), *words)
    expected = document["plan"]
    assert (plan.verdict, plan.code) == (expected["verdict"], expected["code"])
    assert [(e.action, e.identity.name, e.identity.title, e.version_from, e.version_to,
             e.reason.kind, e.reason.text, [link.component.name for link in e.reason.chain])
            for e in plan.diff] == [
        (e["action"], e["name"], e["title"], e["from"] or "", e["to"] or "", e["reason"]["kind"],
         e["reason"]["text"], [link["component"]["name"] for link in e["reason"]["chain"]])
        for e in expected["diff"]]
    assert plan.stack.action == expected["stack"]["action"]
    assert sorted(plan.files.ini.items()) == sorted(
        (i["target"], i["action"]) for i in expected["files"]["ini"])
    assert [f.kind for f in plan.fixes] == [f["kind"] for f in expected["fixes"]]
    if plan.ok:
        assert plan.explanation is None and not plan.pairs
    else:
        assert plan.code_name == expected["codeName"]
        assert plan.explanation is not None and plan.explanation.summary == \
            expected["explanation"]["summary"]
        # The validation's account of the same refusal, as the tool prints it.
        problems = document["refusal"].get("problems", [])
        assert [p.holder.name for p in plan.pairs] + [b.name for b in plan.blockers] == [
            p["who"]["name"] for p in problems if "who" in p]
    assert not list(example_target.rglob("rt*-*")), "a plan leaves no output behind"


def test_a_refused_plan_says_why(catalogue, example_target) -> None:
    with rtplan.Target.open(example_target) as target:
        plan = target.plan(install=["Web Dashboard"])
        assert (plan.verdict, plan.code_name) == ("refused", "MissingRequired")
        assert any("Data Logger" in reason for reason in plan.reasons())
        with pytest.raises(rtplan.MissingRequiredError):
            plan.raise_for_refusal()
        with pytest.raises(rtplan.InvalidArgumentsError):
            target.plan(install=["Data Logger"], stack="Logging Station")


def chain_names(chain) -> list:
    return [(link.component.name, link.dependency.kind if link.dependency else None)
            for link in chain]


def document_chain_names(chain) -> list:
    return [(link["component"]["name"], (link["dependency"] or {}).get("kind"))
            for link in chain]


EXPLANATIONS = [
    # (the tool's question, the package's, the document member, what both must say alike)
    (["why", "Core Runtime"], lambda t: t.why("Core Runtime"), "why",
     lambda d: (d.installed, d.requested, d.text, [chain_names(c) for c in d.chains]),
     lambda j: (j["installed"], j["requested"], j["text"],
                [document_chain_names(c) for c in j["chains"]])),
    (["why", "Diagnostics"], lambda t: t.why("Diagnostics"), "why",
     lambda d: (d.installed, d.requested, d.visibility, len(d.chains)),
     lambda j: (j["installed"], j["requested"], j["visibility"], len(j["chains"]))),
    (["why-not", "Web Dashboard"], lambda t: t.why_not("Web Dashboard"), "whyNot",
     lambda d: (d.installable, d.code, d.message, d.explanation.summary,
                [(f.kind, f.text, f.verdict, [e.identity.name for e in f.diff]) for f in d.fixes]),
     lambda j: (j["installable"], j["code"], j["message"], j["explanation"]["summary"],
                [(f["kind"], f["text"], f["plan"]["verdict"], [e["name"] for e in f["plan"]["diff"]])
                 for f in j["fixes"]])),
    (["why-not", "Motion Controller"], lambda t: t.why_not("Motion Controller"), "whyNot",
     lambda d: (d.code, d.explanation.os, [(f.kind, f.steps) for f in d.fixes]),
     lambda j: (j["code"], j["explanation"]["os"], [(f["kind"], f["steps"]) for f in j["fixes"]])),
    (["what-breaks", "Core Runtime"], lambda t: t.what_breaks("Core Runtime"), "whatBreaks",
     lambda d: (d.removable, d.code, [(b.component.name, chain_names(b.chain), b.text)
                                      for b in d.blocked_by], [f.kind for f in d.fixes]),
     lambda j: (j["removable"], j["code"], [(b["component"]["name"],
                                             document_chain_names(b["chain"]), b["text"])
                                            for b in j["blockedBy"]], [f["kind"] for f in j["fixes"]])),
    (["what-breaks", "Diagnostics"], lambda t: t.what_breaks("Diagnostics"), "whatBreaks",
     lambda d: (d.removable, [(e.action, e.identity.name, e.reason.kind) for e in d.takes_along]),
     lambda j: (j["removable"], [(e["action"], e["name"], e["reason"]["kind"])
                                 for e in j["takesAlong"]])),
]


@pytest.mark.parametrize("words,ask,member,ours,theirs", EXPLANATIONS,
                         ids=[" ".join(e[0]) for e in EXPLANATIONS])
def test_explanations_are_the_tools(catalogue, example_target, words, ask, member, ours,
                                    theirs) -> None:
    with rtplan.Target.open(example_target) as target:
        answer = ask(target)
    expected = run_tool(*CATALOG_OPTION, "--target-root", str(example_target), *words)[member]
    assert answer.document == expected
    assert ours(answer) == theirs(expected)


def test_a_missing_extension_export_is_named(catalogue, example_target, monkeypatch) -> None:
    monkeypatch.setattr(_library, "has_export", lambda name: name != "rtplan_why_not")
    with rtplan.Target.open(example_target) as target:
        with pytest.raises(rtplan.MissingExportError) as missing:
            target.why_not("Web Dashboard")
        assert missing.value.export == "rtplan_why_not"
        assert target.why("Core Runtime").installed


def test_a_folder_without_facts_is_a_new_target(catalogue, tmp_path) -> None:
    write_facts(tmp_path / "t", "PPC4", "11.0")
    with rtplan.Target.open(tmp_path / "t") as target:
        assert target.components == [] and target.processor == "PPC4"
    with pytest.raises(FileNotFoundError):
        rtplan.Target.open(tmp_path / "missing")


def test_tool_and_look_up_failures(catalogue, tmp_path) -> None:
    from rtplan import _tool

    with pytest.raises(rtplan.ToolError) as failed:
        _tool.run(["no-such-command"])
    assert failed.value.exit_status == 2
    with rtplan.Target.new("ARM7", "Nimbus", "11.4") as target:
        with pytest.raises(rtplan.NameLookupError):
            target.component("Diagnostics")
        change = target.install("Diagnostics", out=str(tmp_path))
        with pytest.raises(ValueError):
            change.apply()  # a target made new has no folder to run into
        change.discard()
        assert list(tmp_path.iterdir()) == []


TARGET_FILES = [
    # (target path, what the folder holds there, found as)
    ("/VTX-RT.INI", "file", "vtx-rt.ini"),
    ("/vtx-rt.ini", "file", "vtx-rt.ini"),
    ("/../outside.ini", "file", None),
    ("/link.ini", "link out", None),
    ("/vtx-rt", "folder", None),
]


@pytest.mark.parametrize("path,kind,expected", TARGET_FILES)
def test_target_files_are_found_inside_the_folder_only(tmp_path, path, kind, expected) -> None:
    from rtplan.target import find_target_file

    folder = tmp_path / "t"
    (folder / "vtx-rt").mkdir(parents=True)
    (folder / "vtx-rt.ini").write_text("[a]\n")
    (tmp_path / "outside.ini").write_text("[b]\n")
    (folder / "link.ini").symlink_to(tmp_path / "outside.ini")
    found = find_target_file(folder, path)
    assert (found.name if found else None) == expected, kind


def tool_plan(target: Path, out: Path, *request: str) -> Path:
    """A plan folder the tool made for request on target."""
    return Path(run_tool(*CATALOG_OPTION, "--target-root", str(target), "--out", str(out),
                         *request)["planFolder"])


def test_a_plan_folder_is_run_by_the_tool_unless_stale(catalogue, example_target,
                                                       tmp_path) -> None:
    fresh = tool_plan(example_target, tmp_path / "plans", "install", "Diagnostics@4.0",
                      "Data Logger")
    stale = tool_plan(example_target, tmp_path / "plans", "uninstall", "Diagnostics")
    report = rtplan.apply(fresh / "plan.json")  # the plan folder, or a file inside it
    assert report["ok"] is True and not fresh.exists()
    before = {p: p.read_bytes() for p in example_target.rglob("*") if p.is_file()}
    with pytest.raises(rtplan.ToolError) as refused:
        rtplan.apply(stale)
    assert refused.value.exit_status == 1 and "stale" in str(refused.value)
    assert "changed since the plan was made" in str(refused.value)
    assert {p: p.read_bytes() for p in example_target.rglob("*") if p.is_file()} == before
    with pytest.raises(rtplan.ToolError) as not_a_plan:
        rtplan.apply(tmp_path)
    assert not_a_plan.value.exit_status == 2 and "no plan.json" in str(not_a_plan.value)


def test_a_change_of_a_folder_that_changed_since_is_not_run(catalogue, example_target,
                                                            tmp_path) -> None:
    with rtplan.Target.open(example_target) as target:
        change = target.install("Data Logger", out=str(tmp_path / "out"))
        # Meanwhile someone else removes Diagnostics from the folder.
        rtplan.apply(tool_plan(example_target, tmp_path / "plans", "uninstall", "Diagnostics"))
        with pytest.raises(rtplan.ToolError) as refused:
            change.apply()
        assert "changed since it was read" in str(refused.value)
    assert list((tmp_path / "out").iterdir()) == [], "the change's own files are removed"
    assert list((tmp_path / "plans").iterdir()) == []
    with rtplan.Target.open(example_target) as target:
        assert installed(target) == []


APPLIED = [
    {"install": ["Data Logger"]},
    {"remove": ["Diagnostics"]},
    {"remove": ["Diagnostics"], "install": ["Data Logger"]},
    {"stack": "Logging Station", "addons": ["Web Dashboard"]},
]


@pytest.mark.parametrize("request_", APPLIED, ids=[" ".join(r) for r in APPLIED])
def test_a_plan_is_carried_out_by_the_tool(catalogue, example_target, request_) -> None:
    with rtplan.Target.open(example_target) as target:
        plan = target.plan(**request_)
        expected = {c.name: c.version for c in target.components}
    for entry in plan.diff:
        if entry.version_to:
            expected[entry.identity.name] = entry.version_to
        else:
            expected.pop(entry.identity.name)
    report = plan.apply()
    assert report["ok"] is True
    with rtplan.Target.open(example_target) as target:
        assert {c.name: c.version for c in target.components} == expected
        assert (target.stack is not None) == ("stack" in request_)


def test_a_plan_of_a_folder_that_changed_since_or_a_refused_one_is_not_run(
        catalogue, example_target, tmp_path) -> None:
    with rtplan.Target.open(example_target) as target:
        plan = target.plan(install=["Data Logger"])
        refused = target.plan(install=["Web Dashboard"])
    rtplan.apply(tool_plan(example_target, tmp_path / "plans", "uninstall", "Diagnostics"))
    before = {p: p.read_bytes() for p in example_target.rglob("*") if p.is_file()}
    with pytest.raises(rtplan.ToolError) as changed:
        plan.apply()
    assert "changed since it was read" in str(changed.value)
    with pytest.raises(rtplan.MissingRequiredError):
        refused.apply()
    assert {p: p.read_bytes() for p in example_target.rglob("*") if p.is_file()} == before
    with rtplan.Target.new("ARM7", "Nimbus", "11.4") as target:
        with pytest.raises(ValueError):
            target.plan(install=["Diagnostics"]).apply()


def test_an_output_that_cannot_be_written_is_a_file_io_error_with_its_detail(tmp_path) -> None:
    # A file size limit makes every output file the library writes fail (in a process of
    # its own: the limit cannot be lifted again).
    completed = run_python(
        "import os, resource, signal, rtplan\n"
        "rtplan.Catalogue(%r)\n"
        "target = rtplan.Target.open(%r)\n"
        "diagnostics = target.component('Diagnostics')\n"
        "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n"
        "resource.setrlimit(resource.RLIMIT_FSIZE, (200, 200))\n"
        "try:\n"
        "    target.install('Data Logger', out=%r)\n"
        "except rtplan.FileIoError as error:\n"
        "    print(error.code, error.detail, error.failure.system_error, sep='\\n')\n"
        "print(os.listdir(%r), diagnostics.features, diagnostics.linked(requirements=True))\n"
        % (str(EXAMPLES / "catalog"), str(EXAMPLES / "target"), str(tmp_path), str(tmp_path)))
    code, detail, system_error, leftovers = completed.stdout.splitlines()
    assert code == "-8" and system_error == "File too large"
    assert detail.startswith("Install: cannot write the file " + str(tmp_path) + "/rtcfg")
    assert leftovers.startswith("[] [] [<Component Core Runtime")
