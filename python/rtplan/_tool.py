# SPDX-License-Identifier: Apache-2.0
"""Runs the rtplan command-line tool and reads its --json documents. Running a plan into a
local target folder goes through the tool alone, so there is one runner with one lock and
one journal."""

from __future__ import annotations

import json
import os
import shutil
import subprocess
from pathlib import Path
from typing import Callable, List, Optional, Sequence

from . import _library
from .errors import ToolError

__all__ = ["tool_path", "run", "apply"]


def tool_path() -> str:
    """The tool: $RTPLAN_TOOL, then an rtplan beside the library (or in the bin/ folder of
    the installation that holds it), then rtplan on PATH."""
    tried: List[str] = []
    from_env = os.environ.get("RTPLAN_TOOL")
    if from_env:
        if os.access(from_env, os.X_OK):
            return from_env
        tried.append("RTPLAN_TOOL=" + from_env)
    try:
        folder = Path(_library.library_path()).resolve().parent
        # The build folder holds both; an installation keeps the tool in bin/ beside lib/
        # (or beside lib/x86_64-linux-gnu/).
        for beside in [folder / "rtplan"] + [up / "bin" / "rtplan" for up in list(folder.parents)[:2]]:
            if os.access(beside, os.X_OK) and beside.is_file():
                return str(beside)
            tried.append(str(beside))
    except OSError:
        pass
    on_path = shutil.which("rtplan")
    if on_path:
        return on_path
    tried.append("rtplan on PATH")
    raise ToolError("the rtplan tool was not found; tried: " + "; ".join(tried), exit_status=2)


def _error_text(error: object) -> str:
    # The tool's "error" member: a message with the lines it names, or a plain text.
    if isinstance(error, dict):
        return "\n  ".join([str(error.get("message", ""))] +
                            [str(line) for line in error.get("candidates", []) or []]).strip()
    return str(error or "")


def run(arguments: Sequence[str], check: bool = True) -> dict:
    """Runs the tool with --json and returns its document; raises ToolError when it exits
    non-zero (check) or prints no document."""
    command = [tool_path()] + list(arguments) + ["--json"]
    completed = subprocess.run(command, capture_output=True, text=True)
    try:
        document = json.loads(completed.stdout) if completed.stdout.strip() else {}
    except ValueError:
        document = {}
    if check and (completed.returncode != 0 or not document):
        message = _error_text(document.get("error")) or completed.stderr.strip() or "failed"
        command_name = str(document.get("command") or " ".join(arguments))
        raise ToolError("rtplan %s: %s" % (command_name, message),
                        exit_status=completed.returncode, document=document,
                        code=int(document.get("code", 0) or 0))
    return document


def apply(plan: "os.PathLike[str] | str", folder: Optional[Path] = None) -> dict:
    """Runs a plan folder (or the action script inside one) into its local target folder with
    `rtplan apply PLAN --json`, which refuses a stale plan (the target, its INI files or the
    catalogue changed since it was made), and returns the tool's report. folder names the
    target folder when it is not the one the plan was made for."""
    plan_path = Path(plan)
    plan_folder = plan_path if plan_path.is_dir() else plan_path.parent
    if not (plan_folder / "plan.json").exists():
        raise ToolError("%s is not a plan folder (no plan.json): plan the change with the "
                        "tool, Plan.apply or Change.apply" % plan_folder, exit_status=2)
    return run(["apply", str(plan_folder)] + (["--target-root", str(folder)] if folder else []))


def catalogue_arguments(sources: Sequence[tuple]) -> List[str]:
    """--catalog and --cdf options for the catalogue sources (Catalogue.sources)."""
    arguments: List[str] = []
    for kind, path in sources:
        arguments += ["--catalog" if kind == "folder" else "--cdf", str(path)]
    return arguments


def plan_and_apply(folder: Path, sources: Sequence[tuple], request: Sequence[str],
                   same: Callable[[dict], bool]) -> dict:
    """Carries out a request the package planned on a target folder: the tool plans request
    afresh (under its lock, from the folder as it is now) into a plan folder and runs that
    plan once same(the tool's report of it) says it is what the package planned; otherwise
    the plan folder is discarded and ToolError raised (the folder changed since it was
    read)."""
    planned = run(catalogue_arguments(sources) + ["--target-root", str(folder)] + list(request))
    if not same(planned):
        if planned.get("planFolder"):
            run(["discard", str(planned["planFolder"])], check=False)
        raise ToolError("the target folder %s changed since it was read: the request now "
                        "plans another change there; open it again" % folder, exit_status=1,
                        document=planned)
    return apply(str(planned["planFolder"]), folder)
