"""Runs the rtplan command-line tool and reads its --json documents. Running a plan into a
local target folder goes through the tool alone, so there is one runner with one lock and
one journal."""

from __future__ import annotations

import functools
import json
import os
import shutil
import subprocess
from pathlib import Path
from typing import List, Optional, Sequence

from . import _library
from .errors import ToolError

__all__ = ["tool_path", "run", "apply", "has_command"]


def tool_path() -> str:
    """The tool: $RTPLAN_TOOL, then an rtplan beside the library (or in the bin/ folder next
    to its folder), then rtplan on PATH."""
    tried: List[str] = []
    from_env = os.environ.get("RTPLAN_TOOL")
    if from_env:
        if os.access(from_env, os.X_OK):
            return from_env
        tried.append("RTPLAN_TOOL=" + from_env)
    try:
        folder = Path(_library.library_path()).resolve().parent
        # The build folder holds both; an installation keeps the tool in bin/ beside lib/.
        for beside in (folder / "rtplan", folder.parent / "bin" / "rtplan"):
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
        message = completed.stderr.strip() or str(document.get("error", "")) or "failed"
        raise ToolError("rtplan %s: %s" % (" ".join(arguments[:1]), message),
                        exit_status=completed.returncode, document=document,
                        code=int(document.get("code", 0) or 0))
    return document


@functools.lru_cache(maxsize=None)
def has_command(command: str) -> bool:
    """Whether the tool knows command (its --help succeeds)."""
    completed = subprocess.run([tool_path(), command, "--help"], capture_output=True, text=True)
    return completed.returncode == 0


def apply(plan: str, folder: Path) -> dict:
    """Runs a plan (the plan folder, or the action script inside it) into a local target
    folder and returns the tool's report: `rtplan apply PLAN`, or `rtplan run-script` with a
    tool that does not have apply yet."""
    plan_path = Path(plan)
    plan_folder: Optional[Path] = plan_path if plan_path.is_dir() else None
    if plan_folder is None and (plan_path.parent / "plan.json").exists():
        plan_folder = plan_path.parent
    if plan_folder is not None and has_command("apply"):
        return run(["apply", str(plan_folder), "--target-root", str(folder)])
    return run(["run-script", str(plan_path), "--target-root", str(folder)])
