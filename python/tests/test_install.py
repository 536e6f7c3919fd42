# SPDX-License-Identifier: Apache-2.0
"""Installing the package as the README says: into a fresh virtual environment with pip and
the system's setuptools, then the README's lines that plan an install on the examples, run
by the environment's interpreter from the top folder."""

from __future__ import annotations

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from conftest import PACKAGE_FOLDER, ROOT


def readme_python_lines() -> str:
    """The indented lines of the README's Python section that import rtplan."""
    section = (ROOT / "README.md").read_text().split("\n## Python\n", 1)[1].split("\n## ", 1)[0]
    for block in re.findall(r"(?:^    .*\n)+", section, flags=re.MULTILINE):
        if "import rtplan" in block:
            return "".join(line[4:] + "\n" for line in block.splitlines())
    raise AssertionError("the README's Python section has no lines that import rtplan")


def test_pip_install_into_a_fresh_environment_and_the_readme_lines(tmp_path: Path) -> None:
    # A copy of python/, so that the build leaves nothing in the tree.
    source = tmp_path / "python"
    shutil.copytree(PACKAGE_FOLDER, source, ignore=shutil.ignore_patterns(
        "build", "*.egg-info", "__pycache__", "_location.py"))
    environment = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(environment)],
                   check=True)
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["PIP_DISABLE_PIP_VERSION_CHECK"] = "1"
    installed = subprocess.run(
        [str(environment / "bin" / "pip"), "install", "--no-build-isolation", "--no-index",
         str(source)], capture_output=True, text=True, env=env)
    assert installed.returncode == 0, installed.stdout + installed.stderr

    lines = readme_python_lines()
    code = lines + "print(rtplan.__file__)\nprint(rtplan.library_path())\n"
    completed = subprocess.run([str(environment / "bin" / "python3"), "-c", code],
                               capture_output=True, text=True, env=env, cwd=str(ROOT))
    assert completed.returncode == 0, completed.stderr
    summary, module, library = completed.stdout.splitlines()
    assert summary == "1 upgrade, 3 install"
    assert Path(module).is_relative_to(environment)
    assert Path(module).with_name("py.typed").exists()
    assert library == os.environ["RTPLAN_LIBRARY"]


def test_cmake_install_puts_the_package_beside_the_library(tmp_path: Path) -> None:
    # The package's install component, next to the library and the tool of the same build:
    # the package finds both from where they were installed, with no RTPLAN_* setting.
    build = os.environ.get("RTPLAN_BUILD_DIR", str(ROOT / "build"))
    cmake = os.environ.get("RTPLAN_CMAKE") or shutil.which("cmake") or "cmake"
    prefix = tmp_path / "prefix"
    for component in ([], ["--component", "python"]):
        installed = subprocess.run([cmake, "--install", build, "--prefix", str(prefix),
                                    *component], capture_output=True, text=True)
        assert installed.returncode == 0, installed.stdout + installed.stderr
    (site,) = {path.parent.parent for path in prefix.rglob("rtplan/__init__.py")}
    env = {k: v for k, v in os.environ.items() if not k.startswith(("RTPLAN_", "PYTHONPATH"))}
    env["PYTHONPATH"] = str(site)
    code = ("import rtplan, rtplan._tool\n" + readme_python_lines() +
            "print(rtplan.library_path())\nprint(rtplan._tool.tool_path())\n")
    completed = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                               env=env, cwd=str(ROOT))
    assert completed.returncode == 0, completed.stderr
    summary, library, tool = completed.stdout.splitlines()
    assert summary == "1 upgrade, 3 install"
    assert Path(library).is_relative_to(prefix) and Path(tool) == prefix / "bin" / "rtplan"
