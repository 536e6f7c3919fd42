# SPDX-License-Identifier: Apache-2.0
"""Shared fixtures of the Python package's tests: the freshly built library and tool (from
RTPLAN_LIBRARY and RTPLAN_TOOL, default the build/ folder of the tree), the example
catalogue in this process, and target folders made in a temporary folder."""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
from pathlib import Path
from typing import Callable, Dict, Optional

import pytest

ROOT = Path(__file__).resolve().parents[2]
PACKAGE_FOLDER = ROOT / "python"
EXAMPLES = ROOT / "examples"
CATALOG = EXAMPLES / "catalog"

os.environ.setdefault("RTPLAN_LIBRARY", str(ROOT / "build" / "librtplan.so"))
os.environ.setdefault("RTPLAN_TOOL", str(ROOT / "build" / "rtplan"))
sys.path.insert(0, str(PACKAGE_FOLDER))

import rtplan  # noqa: E402


def pytest_report_header(config: object) -> str:
    return "rtplan library: %s, tool: %s" % (os.environ["RTPLAN_LIBRARY"],
                                            os.environ["RTPLAN_TOOL"])


@pytest.fixture(scope="session")
def catalogue() -> rtplan.Catalogue:
    """The process's catalogue holding the example catalogue (and nothing else: tests that
    need other packages run in a process of their own)."""
    found = rtplan.Catalogue()
    if not found.sources:
        assert found.scan(CATALOG) == 21
    return found


def write_facts(folder: Path, processor: str, os_version: str, device_group: str = "") -> None:
    """Makes folder a target folder (the facts file the tool's init-target writes)."""
    folder.mkdir(parents=True, exist_ok=True)
    lines = ["processor=" + processor, "os=Nimbus", "os-version=" + os_version,
             "device-group=" + device_group]
    (folder / ".rtplan-target").write_text("\n".join(lines) + "\n")


@pytest.fixture
def example_target(tmp_path: Path) -> Path:
    """A copy of examples/target (ARM7, Nimbus 11.4, RACK9; Diagnostics 4.0 and Core Runtime
    3.1 installed) that tests may change."""
    copy = tmp_path / "target"
    shutil.copytree(EXAMPLES / "target", copy)
    return copy


def run_tool(*arguments: str) -> Dict:
    """The tool's --json document for arguments (exit status 0 or 1)."""
    import json

    completed = subprocess.run([os.environ["RTPLAN_TOOL"], *arguments, "--json"],
                               capture_output=True, text=True)
    assert completed.returncode in (0, 1), completed.stderr
    return json.loads(completed.stdout)


def run_python(code: str, env: Optional[Dict[str, str]] = None,
               check: bool = True) -> subprocess.CompletedProcess:
    """Runs code in a fresh interpreter that imports the package from the tree."""
    environment = dict(os.environ, PYTHONPATH=str(PACKAGE_FOLDER))
    environment.update(env or {})
    completed = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                               env=environment, cwd=str(ROOT))
    if check:
        assert completed.returncode == 0, completed.stderr
    return completed


Runner = Callable[..., subprocess.CompletedProcess]
