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
from typing import List, Optional, Sequence, Tuple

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
def commands() -> frozenset:
    """The commands the tool lists under "Subcommands:" in its --help."""
    completed = subprocess.run([tool_path(), "--help"], capture_output=True, text=True)
    found, listing = set(), False
    for line in completed.stdout.splitlines():
        if line.strip().endswith("ubcommands:"):
            listing = True
        elif listing and line.startswith("  ") and line.strip():
            found.add(line.split()[0])
        elif listing and line.strip():
            listing = False
    return frozenset(found)


def has_command(command: str) -> bool:
    """Whether the tool has command."""
    return command in commands()


def apply(plan: "os.PathLike[str] | str", folder: Optional[Path] = None) -> dict:
    """Runs a plan into a local target folder and returns the tool's report: a plan folder
    (or the action script inside one) with `rtplan apply PLAN`, which refuses a stale plan;
    with a tool that has no apply yet, the script with `rtplan run-script`."""
    plan_path = Path(plan)
    plan_folder: Optional[Path] = plan_path if plan_path.is_dir() else None
    if plan_folder is None and (plan_path.parent / "plan.json").exists():
        plan_folder = plan_path.parent
    if plan_folder is not None and has_command("apply"):
        arguments = ["apply", str(plan_folder)]
        return run(arguments + (["--target-root", str(folder)] if folder else []))
    if folder is None:
        raise ToolError("running a script needs the target folder", exit_status=2)
    return run(["run-script", str(plan_path), "--target-root", str(folder)])


def catalogue_arguments(sources: Sequence[tuple]) -> List[str]:
    """--catalog and --cdf options for the catalogue sources (Catalogue.sources)."""
    arguments: List[str] = []
    for kind, path in sources:
        arguments += ["--catalog" if kind == "folder" else "--cdf", str(path)]
    return arguments


def apply_change(script: str, folder: Path, sources: Sequence[tuple], request: Sequence[str],
                 components: Sequence[Tuple[str, str]]) -> dict:
    """Carries out a change the package planned on a target folder. A tool with plan folders
    plans request afresh (under its lock, from the folder as it is now) and runs that plan,
    once its result is the components the package's change gave; an older tool runs the
    package's own script."""
    if not has_command("apply") or not request:
        return apply(script, folder)
    planned = run(catalogue_arguments(sources) + ["--target-root", str(folder)] + list(request))
    expected = sorted((name.casefold(), version) for name, version in components)
    found = sorted((str(c.get("name", "")).casefold(), str(c.get("version", "")))
                   for c in planned.get("components", []))
    if found != expected:
        if planned.get("planFolder"):
            run(["discard", str(planned["planFolder"])], check=False)
        raise ToolError("the target folder %s changed since it was read: its plan now gives "
                        "other components; open it again" % folder, exit_status=1,
                        document=planned)
    return apply(str(planned["planFolder"]), folder)