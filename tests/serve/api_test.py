# SPDX-License-Identifier: Apache-2.0
"""API tests of rtplan serve with a plain HTTP client: every endpoint, the request checks
(token, Host, body size and shape) and concurrent requests against the one library lock."""

import hashlib
import http.client
import json
import os
import re
import shutil
import subprocess
import threading
from pathlib import Path

import pytest

TOOL = os.environ["RTPLAN_TOOL"]
EXAMPLES = Path(os.environ["RTPLAN_EXAMPLES_DIR"])
WEB_DASHBOARD = "{E8D41B7F-6A29-4C03-B5F1-92A7C3E6D008}"


class Server:
    """rtplan serve on a copy of examples/target, stopped by stop()."""

    def __init__(self, folder: Path, target_options=None, catalog=EXAMPLES / "catalog", bind=None):
        """target_options: how the target is given instead of a copy of examples/target."""
        self.target = folder / "target"
        self.plans = folder / "plans"
        if target_options is None:
            shutil.copytree(EXAMPLES / "target", self.target)
            target_options = ["--target-root", str(self.target)]
        self.process = subprocess.Popen(
            [TOOL, "serve", "--catalog", str(catalog), *target_options,
             "--out", str(self.plans), *(["--bind", bind] if bind else [])],
            stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        found = re.search(r"serving http://%s:(\d+)/\?token=(\w+)" % re.escape(bind or "127.0.0.1"), line)
        assert found, line
        self.port = int(found.group(1))
        self.token = found.group(2)

    def request(self, method, path, body=None, token=True, host=None, headers=None):
        """(status, headers, parsed JSON or raw text)."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        sent = dict(headers or {})
        sent["Host"] = host if host is not None else f"127.0.0.1:{self.port}"
        if token is True:
            sent["X-Rtplan-Token"] = self.token
        elif token:
            sent["X-Rtplan-Token"] = token
        data = body if isinstance(body, (bytes, str)) or body is None else json.dumps(body)
        if method == "POST" and data is None:
            data = "{}"
        connection.request(method, path, body=data, headers=sent)
        response = connection.getresponse()
        raw = response.read().decode("utf-8")
        connection.close()
        kind = response.getheader("Content-Type", "")
        return response.status, response, json.loads(raw) if kind.startswith("application/json") else raw

    def post(self, path, body=None):
        status, _, doc = self.request("POST", path, body if body is not None else {})
        assert status == 200, doc
        return doc

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)


@pytest.fixture(scope="module")
def server(tmp_path_factory):
    running = Server(tmp_path_factory.mktemp("serve"))
    yield running
    running.stop()


@pytest.fixture
def fresh(tmp_path):
    """A server of its own, for the requests that change the target folder."""
    running = Server(tmp_path)
    yield running
    running.stop()


def folder_digest(folder: Path):
    """Every file of a target folder with its hash; the lock file of the tool is left out."""
    entries = []
    for path in sorted(folder.rglob("*")):
        if path.name == ".rtplan-lock":
            continue
        data = path.read_bytes() if path.is_file() else b""
        entries.append((str(path.relative_to(folder)), hashlib.sha256(data).hexdigest()))
    return entries


# The CDF files of the example catalogue, relative to its folder.
CATALOGUE_FILES = sorted(str(p.relative_to(EXAMPLES / "catalog")) for p in (EXAMPLES / "catalog").rglob("*.cdf"))


def titles(components):
    return sorted(f"{c['title']} {c['version']}" for c in components)


# Every read-only endpoint: body, exit status, and a check of its document.
QUERY_CASES = [
    ("/api/catalogue", {}, 0, lambda d: len(d["packages"]) == 21 and d["sections"][0]["name"] == "DataAcquisition"),
    ("/api/packages", {}, 0, lambda d: len(d["packages"]) == 12),
    ("/api/show", {"names": ["Data Logger@1.1"]}, 0, lambda d: d["package"]["title"] == "Data Logger"),
    ("/api/show", {"names": ["No Such Thing"]}, 2, lambda d: "error" in d),
    ("/api/status", {}, 0, lambda d: titles(d["components"]) == ["Core Runtime 3.1", "Diagnostics 4.0"]),
    ("/api/stacks", {"all": True}, 0,
     lambda d: {"Logging Station", "Motion Cell"} <= {s["title"] for s in d["stacks"]}),
    ("/api/stack-show", {"stack": "Logging Station"}, 0, lambda d: d["stack"]["title"] == "Logging Station"),
    ("/api/stack-verify", {"stack": "Logging Station", "addons": ["Web Dashboard"]}, 0,
     lambda d: d["verdict"] == "accepted"),
    ("/api/linked", {"names": ["Core Runtime"]}, 0, lambda d: titles(d["components"]) == ["Diagnostics 4.0"]),
    ("/api/graph", {}, 0, lambda d: d["graph"] == "target" and len(d["edges"]) == 1),
    ("/api/graph", {"packages": True}, 0, lambda d: d["dot"].startswith("digraph")),
    ("/api/check-install", {"names": ["Web Dashboard"]}, 1,
     lambda d: d["refusal"]["problems"][0]["what"]["title"] == "Data Logger"),
    ("/api/check-uninstall", {"names": ["Core Runtime"]}, 1,
     lambda d: d["refusal"]["problems"][0]["relation"] == "blocks removal of"),
    ("/api/check-change", {"remove": ["Diagnostics"], "add": ["Data Logger"]}, 0, lambda d: d["verdict"] == "accepted"),
    ("/api/plan/install", {"names": ["Data Logger"]}, 0,
     lambda d: d["preview"] and "Data Logger 1.1" in titles(d["components"]) and d["scriptLines"]),
    ("/api/plan/uninstall", {"names": ["Diagnostics"]}, 0, lambda d: d["components"] == []),
    ("/api/plan/change", {"remove": ["Diagnostics"], "add": ["Data Logger"]}, 0,
     lambda d: "Diagnostics 4.0" not in titles(d["components"])),
    ("/api/plan/uninstall-all", {}, 0, lambda d: d["components"] == []),
    ("/api/plan/stack-apply", {"stack": "Logging Station"}, 0, lambda d: "Data Logger 1.1" in titles(d["components"])),
    ("/api/plan/install", {"names": ["Motion Controller"]}, 1, lambda d: d["refusal"]["name"] == "OsUpdateRequired"),
    ("/api/why", {"names": ["Core Runtime"]}, 0,
     lambda d: [step["component"]["title"] for step in d["why"]["chains"][0]] == ["Diagnostics", "Core Runtime"]),
    ("/api/why-not", {"names": ["Web Dashboard"]}, 0,
     lambda d: not d["whyNot"]["installable"] and d["whyNot"]["fixes"]),
    ("/api/what-breaks", {"names": ["Core Runtime"]}, 0,
     lambda d: not d["whatBreaks"]["removable"] and d["whatBreaks"]["blockedBy"]),
    ("/api/what-breaks", {"names": ["Diagnostics"]}, 0, lambda d: d["whatBreaks"]["removable"]),
    ("/api/lint", {}, 0,
     lambda d: [f["file"] for f in d["files"]] == [str(EXAMPLES / "catalog" / f) for f in CATALOGUE_FILES]
     and d["findings"] == [] and d["errors"] == 0),
    ("/api/plans", {}, 0, lambda d: d["plans"] == []),
    ("/api/ini-documents", {}, 0,
     lambda d: [(x["target"], "Threads=4" in x["text"]) for x in d["documents"]] == [("/vtx-rt.ini", True)]),
]


@pytest.mark.parametrize("path,body,exit_status,check", QUERY_CASES,
                         ids=[f"{c[0]}-{i}" for i, c in enumerate(QUERY_CASES)])
def test_endpoint_answers_with_the_command_document(server, path, body, exit_status, check):
    before = folder_digest(server.target)
    doc = server.post(path, body)
    assert doc["exitStatus"] == exit_status, doc
    assert check(doc), doc
    # Questions and previews leave the target folder as it was.
    assert folder_digest(server.target) == before


def test_a_preview_gives_the_ini_files_it_writes_before_and_after(server):
    doc = server.post("/api/plan/install", {"names": ["Web Dashboard", "Data Logger"]})
    texts = {entry["target"]: entry for entry in doc["iniTexts"]}
    assert sorted(texts) == ["/vtx-rt.ini", "/vtx-rt/config/logger.ini"]
    assert texts["/vtx-rt.ini"]["before"] == (server.target / "vtx-rt.ini").read_bytes().decode()
    assert "Threads=4" in texts["/vtx-rt.ini"]["before"]
    assert "Threads=8" in texts["/vtx-rt.ini"]["after"] and "[DASHBOARD]" in texts["/vtx-rt.ini"]["after"]
    assert texts["/vtx-rt/config/logger.ini"]["before"] is None
    assert "MaxFiles=32" in texts["/vtx-rt/config/logger.ini"]["after"]
    # A removal takes its settings out again.
    removal = server.post("/api/plan/uninstall", {"names": ["Diagnostics"]})["iniTexts"]
    assert [(e["target"], "Threads" in e["after"]) for e in removal] == [("/vtx-rt.ini", False)]


def ini_keys(ini_settings):
    """{(target, section, key): (values, closed)} of a package document's iniSettings."""
    return {(f["target"], section["name"], key["name"]): (key["values"], key["closed"])
            for f in ini_settings for section in f["sections"] for key in section["keys"]}


# A package's own files and INI keys: (name, [(target, fileName, kind)], {(target, section,
# key): (values, closed)}). Web Dashboard needs Data Logger, which merges into the same
# /vtx-rt.ini; Motion Controller cannot be installed here, yet its details are known.
SHOWN_OWN_CASES = [
    ("Web Dashboard@1.2",
     [("/vtx-rt/apps/dashboard.app", "files/dashboard-1.2.app", "normal"),
      ("/vtx-rt/www/index.html", "files/dashboard-index.html", "normal")],
     {("/vtx-rt.ini", "DASHBOARD", "Port"): (["8080"], True),
      ("/vtx-rt.ini", "STARTUP", "Modules"): (["dashboard"], False)}),
    ("Data Logger@1.1",
     [("/vtx-rt/apps/datalogger.app", "files/datalogger-1.1.app", "normal"),
      ("/vtx-rt/config/channels.cfg", "files/datalogger-channels.cfg", "optional")],
     {("/vtx-rt.ini", "DATALOGGER", "Interval"): (["500"], True),
      ("/vtx-rt.ini", "DATALOGGER", "Channels"): (["8"], True),
      ("/vtx-rt.ini", "STARTUP", "Modules"): (["datalogger"], False),
      ("/vtx-rt/config/logger.ini", "STORAGE", "Path"): (["/data/logs"], True),
      ("/vtx-rt/config/logger.ini", "STORAGE", "MaxFiles"): (["32"], True)}),
    ("Motion Controller",
     [("/vtx-rt/apps/motion.app", "files/motion-2.3.app", "normal")],
     {("/vtx-rt.ini", "MOTION", "Axes"): (["4"], True),
      ("/vtx-rt.ini", "STARTUP", "Modules"): (["motion"], False)}),
]


@pytest.mark.parametrize("name,files,keys", SHOWN_OWN_CASES, ids=[c[0] for c in SHOWN_OWN_CASES])
def test_show_gives_only_the_package_s_own_files_and_ini_settings(server, name, files, keys):
    doc = server.post("/api/show", {"names": [name]})
    assert [(f["target"], f["fileName"], f["kind"]) for f in doc["files"]] == files
    assert ini_keys(doc["iniSettings"]) == keys


def test_a_trial_install_writes_what_the_dependency_merges_too_but_show_does_not_list_it(server):
    own = ini_keys(server.post("/api/show", {"names": ["Web Dashboard@1.2"]})["iniSettings"])
    trial = server.post("/api/plan/install", {"names": ["Web Dashboard", "Data Logger"]})
    after = {e["target"]: e["after"] for e in trial["iniTexts"]}
    # The install writes Data Logger's section into the file Web Dashboard merges into ...
    assert "[DATALOGGER]" in after["/vtx-rt.ini"] and "/vtx-rt/config/logger.ini" in after
    # ... but the package's own settings name neither.
    assert {(target, section) for target, section, _ in own} == {("/vtx-rt.ini", "DASHBOARD"), ("/vtx-rt.ini", "STARTUP")}


def test_session_describes_the_served_folders(server):
    status, _, doc = server.request("GET", "/api/session")
    assert status == 200
    assert doc["canApply"] is True
    assert doc["targetRoot"] == str(server.target)


# Requests refused before any command runs: (method, path, body, token, host, status).
REFUSED_CASES = [
    ("POST", "/api/status", {}, None, None, 401),
    ("POST", "/api/status", {}, "0" * 64, None, 401),
    ("GET", "/api/session", None, None, None, 401),
    ("POST", "/api/status", {}, True, "evil.test:{port}", 403),
    ("POST", "/api/status", {}, True, "127.0.0.1:1", 403),
    ("POST", "/api/status", {}, True, "", 403),
    ("GET", "/", None, None, "evil.test:{port}", 403),
    ("POST", "/api/status", "not json", True, None, 400),
    ("POST", "/api/status", "[1, 2]", True, None, 400),
    ("POST", "/api/status", {"names": ["x"]}, True, None, 400),
    ("POST", "/api/catalogue", {"names": ["x"]}, True, None, 400),
    ("POST", "/api/show", {}, True, None, 400),
    ("POST", "/api/show", {"names": ["a", "b"]}, True, None, 400),
    ("POST", "/api/show", {"names": "Data Logger"}, True, None, 400),
    ("POST", "/api/show", {"names": ["bad\u0001name"]}, True, None, 400),
    ("POST", "/api/show", {"names": ["x" * 600]}, True, None, 400),
    ("POST", "/api/stacks", {"all": "yes"}, True, None, 400),
    ("POST", "/api/check-change", {}, True, None, 400),
    ("POST", "/api/stack-verify", {"addons": []}, True, None, 400),
    # No request names a host path: the folders are the ones given at start-up.
    ("POST", "/api/write/install", {"names": ["Data Logger"], "out": "/tmp"}, True, None, 400),
    ("POST", "/api/apply/install", {"names": ["Data Logger"], "targetRoot": "/"}, True, None, 400),
    ("POST", "/api/status", {"catalog": "/etc"}, True, None, 400),
    ("POST", "/api/plan/install", {"names": ["Data Logger"], "apply": True}, True, None, 400),
    ("POST", "/api/run-script", {"path": "/etc/passwd"}, True, None, 404),
    ("POST", "/api/status", "{\"pad\": \"" + "x" * 70000 + "\"}", True, None, 413),
    ("POST", "/api/apply/plan", {"plan": "../../etc"}, True, None, 400),
    ("POST", "/api/apply/plan", {"plan": "/tmp/rtplan-plan-x"}, True, None, 400),
    ("POST", "/api/discard", {"plan": "rtplan-plan-a/../../b"}, True, None, 400),
    ("POST", "/api/discard", {}, True, None, 400),
    ("POST", "/api/apply/recover", {"path": "/"}, True, None, 400),
    ("POST", "/api/lint", {"file": "/etc/passwd"}, True, None, 400),
    ("POST", "/api/ini-documents", {"target": "/etc/passwd"}, True, None, 400),
    ("POST", "/api/why", {}, True, None, 400),
    ("POST", "/api/why-not", {"names": ["a", "b"]}, True, None, 400),
    ("POST", "/api/what-breaks", {"names": [""]}, True, None, 400),
    ("GET", "/api/status", None, True, None, 404),
    ("POST", "/api/no-such-call", {}, True, None, 404),
]


@pytest.mark.parametrize("method,path,body,token,host,status", REFUSED_CASES,
                         ids=[f"{c[1]}-{c[5]}-{i}" for i, c in enumerate(REFUSED_CASES)])
def test_refused_requests(server, method, path, body, token, host, status):
    before = folder_digest(server.target)
    got, _, doc = server.request(method, path, body, token=token,
                                 host=None if host is None else host.format(port=server.port))
    assert got == status, doc
    assert doc["ok"] is False and doc["error"]["message"]
    assert folder_digest(server.target) == before


def test_localhost_is_accepted_as_host(server):
    status, _, doc = server.request("POST", "/api/status", {}, host=f"localhost:{server.port}")
    assert status == 200 and doc["ok"]


# Listening on every address: any address literal of the machine is a Host, names are not.
WILDCARD_HOSTS = [("127.0.0.1:{port}", 200), ("10.1.2.3:{port}", 200), ("[::1]:{port}", 200),
                  ("localhost:{port}", 200), ("evil.test:{port}", 403), ("10.1.2.3:1", 403),
                  ("10.1.2:{port}", 403), ("[evil.test]:{port}", 403)]


def test_a_server_on_every_address_takes_address_literals_as_host(tmp_path):
    running = Server(tmp_path, bind="0.0.0.0")
    try:
        for host, status in WILDCARD_HOSTS:
            got, _, doc = running.request("POST", "/api/status", {}, host=host.format(port=running.port))
            assert (host, got) == (host, status), doc
    finally:
        running.stop()


def test_page_is_served_without_the_token_with_a_strict_policy(server):
    for path, kind in [("/", "text/html"), ("/app.js", "text/javascript"), ("/style.css", "text/css")]:
        status, response, body = server.request("GET", path, token=None)
        assert status == 200 and response.getheader("Content-Type").startswith(kind)
        assert "default-src 'none'" in response.getheader("Content-Security-Policy")
    # Nothing of the page is fetched from elsewhere.
    _, _, page = server.request("GET", "/", token=None)
    _, _, script = server.request("GET", "/app.js", token=None)
    assert not re.search(r"(src|href)=\"(https?:)?//", page)
    assert "https://cdn" not in script


def test_concurrent_requests_get_the_answers_of_serial_ones(server):
    requests = [("/api/status", {}), ("/api/check-install", {"names": ["Web Dashboard"]}),
                ("/api/plan/install", {"names": ["Data Logger"]}), ("/api/graph", {"packages": True}),
                ("/api/catalogue", {}), ("/api/stack-verify", {"stack": "Logging Station"})]
    expected = [server.post(path, body) for path, body in requests]
    answers = {}
    errors = []

    def worker(index):
        try:
            for round_ in range(6):
                which = (index + round_) % len(requests)
                answers[(index, round_)] = (which, server.post(*requests[which]))
        except Exception as error:  # reported below, with the thread that saw it
            errors.append(f"thread {index}: {error!r}")

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(16)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not errors
    assert len(answers) == 16 * 6
    # Previews are worked out in scratch folders of their own, under file names the
    # library chooses: their scripts are compared by their length.
    def same(doc):
        lines = doc.get("scriptLines")
        return {**doc, "scriptLines": len(lines)} if lines is not None else doc
    for which, doc in answers.values():
        assert same(doc) == same(expected[which])


def test_write_puts_the_plan_in_the_out_folder_and_leaves_the_target(fresh):
    before = folder_digest(fresh.target)
    doc = fresh.post("/api/write/install", {"names": ["Data Logger"]})
    assert doc["ok"], doc
    script = Path(doc["script"])
    assert script.parent == fresh.plans.resolve() or fresh.plans in script.parents
    assert script.read_text().splitlines() == doc["scriptLines"]
    assert folder_digest(fresh.target) == before


def test_a_written_plan_is_listed_applied_and_then_gone(fresh):
    written = fresh.post("/api/write/uninstall", {"names": ["Diagnostics"]})
    assert written["ok"], written
    name = Path(written["planFolder"]).name
    plans = fresh.post("/api/plans")["plans"]
    assert [(Path(p["plan"]).name, p["state"]) for p in plans] == [(name, "ready")]
    lines, status = progress(fresh, "/api/apply-progress/plan", {"plan": name})
    assert status == 0, lines
    assert fresh.post("/api/status")["components"] == []
    assert fresh.post("/api/plans")["plans"] == []
    # Gone, so neither runs nor discards again.
    assert fresh.post("/api/apply/plan", {"plan": name})["exitStatus"] == 2
    assert fresh.post("/api/discard", {"plan": name})["exitStatus"] == 2


def test_a_written_plan_can_be_discarded(fresh):
    written = fresh.post("/api/write/install", {"names": ["Data Logger"]})
    name = Path(written["planFolder"]).name
    assert fresh.post("/api/discard", {"plan": name})["ok"]
    assert fresh.post("/api/plans")["plans"] == []


def test_an_unfinished_change_is_reported_refuses_changes_and_is_put_back(fresh):
    system = fresh.target / "vtx-rt/system"
    shutil.copy(system / "config.cdf", system / "config.old")
    status = fresh.post("/api/status")
    assert "rtplan recover" in status["unfinishedChange"]
    lines, code = progress(fresh, "/api/apply-progress/install", {"names": ["Data Logger"]})
    assert code != 0 and any("recover" in line for line in lines), lines
    lines, code = progress(fresh, "/api/apply-progress/recover", {})
    assert code == 0, lines
    assert "unfinishedChange" not in fresh.post("/api/status")
    assert not (system / "config.old").exists()


def test_apply_runs_the_change_into_the_target(fresh):
    doc = fresh.post("/api/apply/install", {"names": ["Web Dashboard", "Data Logger"]})
    assert doc["ok"], doc
    assert doc["applied"]["ok"] and doc["applied"]["done"] > 0
    config = (fresh.target / "vtx-rt/system/config.cdf").read_text()
    assert WEB_DASHBOARD in config
    status = fresh.post("/api/status")
    assert "Web Dashboard 1.2" in titles(status["components"])


def progress(server, path, body):
    """The streamed lines of a change and its exit status."""
    connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=60)
    connection.request("POST", path, body=json.dumps(body),
                       headers={"Host": f"127.0.0.1:{server.port}", "X-Rtplan-Token": server.token})
    response = connection.getresponse()
    assert response.status == 200
    assert response.getheader("Content-Type").startswith("application/x-ndjson")
    items = [json.loads(line) for line in response.read().decode().splitlines() if line.strip()]
    connection.close()
    assert "exitStatus" in items[-1] and all("line" in item for item in items[:-1])
    return [item["line"] for item in items[:-1]], items[-1]["exitStatus"]


PROGRESS_CASES = [
    ({"names": ["Data Logger"]}, 0, r"^Script done: \d+ actions carried out", True),
    ({"names": ["Web Dashboard"]}, 1, r"needs", False),
    ({"names": ["No Such Package"]}, 2, r"unknown package", False),
]


@pytest.mark.parametrize("body,exit_status,last_line,changes", PROGRESS_CASES)
def test_apply_progress_streams_the_run_line_by_line(fresh, body, exit_status, last_line, changes):
    before = folder_digest(fresh.target)
    lines, status = progress(fresh, "/api/apply-progress/install", body)
    assert status == exit_status, lines
    assert any(re.search(last_line, line) for line in lines), lines
    assert (folder_digest(fresh.target) != before) == changes
    if changes:
        sends = [line for line in lines if line.strip().startswith("send ")]
        assert "  send /vtx-rt/apps/datalogger.app" in sends


def test_apply_of_a_refused_change_changes_nothing(fresh):
    before = folder_digest(fresh.target)
    doc = fresh.post("/api/apply/uninstall", {"names": ["Core Runtime"]})
    assert doc["exitStatus"] == 1 and "applied" not in doc
    assert folder_digest(fresh.target) == before


def test_without_a_target_folder_changes_are_planned_but_never_written(tmp_path):
    running = Server(tmp_path, ["--processor", "ARM7", "--os", "Nimbus", "--os-version", "11.4"])
    try:
        _, _, session = running.request("GET", "/api/session")
        assert session["canApply"] is False
        preview = running.post("/api/plan/install", {"names": ["Data Logger"]})
        assert "Data Logger 1.1" in titles(preview["components"])
        for path in ["/api/write/install", "/api/apply/install"]:
            doc = running.post(path, {"names": ["Data Logger"]})
            assert doc["exitStatus"] == 2 and "--target-root" in doc["error"]["message"]
        assert not running.plans.exists() or not any(running.plans.iterdir())
    finally:
        running.stop()


# Every change command: its preview, then the same change written and applied.
CHANGE_CASES = [
    ("install", {"names": ["Data Logger"]}),
    ("uninstall", {"names": ["Diagnostics"]}),
    ("change", {"remove": ["Diagnostics"], "add": ["Data Logger"]}),
    ("uninstall-all", {}),
    ("stack-apply", {"stack": "Logging Station", "addons": ["Web Dashboard"]}),
]


@pytest.mark.parametrize("word,body", CHANGE_CASES, ids=[c[0] for c in CHANGE_CASES])
def test_a_change_written_and_applied_gives_what_its_preview_showed(fresh, word, body):
    before = folder_digest(fresh.target)
    preview = fresh.post(f"/api/plan/{word}", body)
    assert preview["ok"] and preview["preview"], preview
    written = fresh.post(f"/api/write/{word}", body)
    assert written["ok"] and Path(written["script"]).read_text().splitlines() == written["scriptLines"]
    assert folder_digest(fresh.target) == before
    applied = fresh.post(f"/api/apply/{word}", body)
    assert applied["ok"] and applied["applied"]["ok"], applied
    assert titles(fresh.post("/api/status")["components"]) == titles(preview["components"])
    assert folder_digest(fresh.target) != before


def test_lint_reports_what_the_reader_passes_over_in_a_catalogue_file(tmp_path):
    catalog = tmp_path / "catalog"
    shutil.copytree(EXAMPLES / "catalog", catalog)
    broken = catalog / "apps" / "broken.cdf"
    broken.write_text("<Package>\n<Bogus/>\n")
    running = Server(tmp_path, catalog=catalog)
    try:
        doc = running.post("/api/lint")
        assert doc["exitStatus"] == 1 and doc["errors"] >= 1
        assert str(broken) in [f["file"] for f in doc["files"]]
        kinds = {(f["severity"], f["kind"]) for f in doc["findings"] if f["file"] == str(broken)}
        assert ("error", "unterminatedElement") in kinds
        assert all(f["file"] == str(broken) for f in doc["findings"] if f["file"])
        # The rest of the catalogue is read as before.
        assert len(running.post("/api/catalogue")["packages"]) == 21
    finally:
        running.stop()
