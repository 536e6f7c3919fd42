# SPDX-License-Identifier: Apache-2.0
"""The fleet check: one request planned for many targets (local target folders or
configuration files) in parallel processes, one row per target.

Each worker process loads the catalogue once (:func:`load_catalogue`) and then plans target
after target (:func:`plan_target`); both are plain module-level functions, so any executor
or distributed engine that runs Python functions can run them (see doc/fleet.md)."""

from __future__ import annotations

import csv
import io
import json
import multiprocessing
import os
import shutil
import tempfile
from contextlib import contextmanager
from dataclasses import asdict, dataclass, field
from pathlib import Path
from typing import Any, Dict, Iterable, Iterator, List, Optional, Sequence, Union

from .catalogue import Catalogue, restore_sources
from .errors import Error
from .target import SETTINGS_FILE_NAME, Target, output_folder

__all__ = ["Request", "Row", "check", "plan_target", "load_catalogue", "expand_targets",
           "trial_folder", "format_table", "format_csv", "format_json"]


@dataclass(frozen=True)
class Request:
    """What to plan: packages to install, components to remove, or a stack with add-ons
    (names as the tool takes them: GUID or title, optionally NAME@VERSION)."""

    install: Sequence[str] = ()
    remove: Sequence[str] = ()
    stack: Optional[str] = None
    addons: Sequence[str] = ()

    def describe(self) -> str:
        parts = []
        if self.stack:
            parts.append("stack " + self.stack + "".join(" +" + a for a in self.addons))
        if self.remove:
            parts.append("remove " + ", ".join(self.remove))
        if self.install:
            parts.append("install " + ", ".join(self.install))
        return "; ".join(parts) or "nothing"


@dataclass
class Row:
    """The plan of the request for one target. ``verdict`` is "accepted", "refused", or
    "failed" when the target could not be read; ``summary`` counts the diff entries."""

    target: str
    verdict: str
    code: int
    name: str
    summary: str = ""
    diff: List[str] = field(default_factory=list)
    reasons: List[str] = field(default_factory=list)
    fixes: List[str] = field(default_factory=list)

    @property
    def ok(self) -> bool:
        return self.verdict == "accepted"


# The description given to targets that are configuration files (which do not hold it).
_description: Dict[str, str] = {}

# Where the library writes the trial output of a plan (and removes it at once): a folder in
# memory makes a plan several times cheaper than one on a disk's file system, whose creation
# and removal of files is most of a plan's cost there.
MEMORY_FOLDER = "/dev/shm"


@contextmanager
def trial_folder(parent: Optional[str] = None) -> Iterator[str]:
    """A new folder for the trial output of plans, removed afterwards: below parent, by
    default below /dev/shm when the system has it (in memory), else the temporary folder."""
    if parent is None and os.path.isdir(MEMORY_FOLDER) and os.access(MEMORY_FOLDER,
                                                                       os.W_OK | os.X_OK):
        parent = MEMORY_FOLDER
    folder = tempfile.mkdtemp(prefix="rtplan-fleet-", dir=parent)
    try:
        yield folder
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def load_catalogue(sources: Sequence[tuple], description: Optional[Dict[str, str]] = None,
                   trial_output: Optional[str] = None) -> None:
    """Reads the catalogue sources (Catalogue.sources) into this process; the worker's start.
    description (processor, os, os_version, device_group) is used for configuration files.
    trial_output, when given, is the folder that this process's plans write their trial
    output into (TMPDIR of the process; see :func:`trial_folder`)."""
    known = set(Catalogue().sources)
    restore_sources([source for source in sources if tuple(source) not in known])
    _description.clear()
    _description.update(description or {})
    if trial_output is not None:
        os.environ["TMPDIR"] = trial_output


def _open(target: str) -> Target:
    if os.path.isdir(target):
        return Target.open(target)
    return Target.load(target, processor=_description.get("processor", ""),
                       os=_description.get("os", ""),
                       os_version=_description.get("os_version", ""),
                       device_group=_description.get("device_group") or None)


def plan_target(target: str, request: Request) -> Row:
    """Plans request for one target folder or configuration file in this process (whose
    catalogue is loaded) and returns its row."""
    try:
        with _open(target) as opened:
            if opened.unfinished_change:
                return Row(target, "failed", 0, "UnfinishedChange", reasons=[
                    "an earlier change did not finish here: run rtplan recover " + target])
            plan = opened.plan(install=list(request.install), remove=list(request.remove),
                               stack=request.stack, addons=list(request.addons))
    except (Error, LookupError, OSError) as error:
        code = getattr(error, "code", 0) or 0
        return Row(target, "failed", int(code), type(error).__name__, reasons=[str(error)])
    return Row(target, plan.verdict, plan.code, plan.code_name, plan.summary(),
               [str(entry) for entry in plan.diff], plan.reasons(),
               [fix.text for fix in plan.fixes])


def _plan_one(arguments: tuple) -> Row:
    return plan_target(*arguments)


def expand_targets(paths: Iterable[Union[str, "os.PathLike[str]"]]) -> List[str]:
    """Target folders, configuration files, and folders holding target folders (each
    subfolder with a .rtplan-target), in name order."""
    found: List[str] = []
    for entry in paths:
        path = Path(entry)
        if path.is_dir() and not (path / SETTINGS_FILE_NAME).exists():
            found += sorted(str(sub) for sub in path.iterdir()
                            if (sub / SETTINGS_FILE_NAME).exists())
        else:
            found.append(str(path))
    return found


def check(targets: Iterable[Union[str, "os.PathLike[str]"]], request: Union[Request, Dict[str, Any]],
          catalogue: Union[Catalogue, Sequence[tuple], str, "os.PathLike[str]"],
          workers: int = 1, description: Optional[Dict[str, str]] = None,
          start_method: Optional[str] = None, scratch: Optional[str] = None) -> List[Row]:
    """Plans request for every target and returns the rows in the order of targets.

    targets are target folders or configuration files (for the latter, description gives
    processor, os, os_version and device_group). catalogue is a Catalogue, its sources, or a
    catalogue folder. workers > 1 plans in that many processes, each loading the catalogue
    once; 1 plans in this process. start_method is multiprocessing's: "fork" by default where
    the system has it (a forked worker starts with the catalogue this process has read and
    adds only what is missing), "spawn" elsewhere. scratch is the folder below which the
    plans' trial output goes (default: in memory where the system has /dev/shm)."""
    if isinstance(request, dict):
        request = Request(**request)
    if isinstance(catalogue, Catalogue):
        sources = catalogue.sources
    elif isinstance(catalogue, (str, os.PathLike)):
        sources = [("folder", os.path.abspath(os.fspath(catalogue)))]
    else:
        sources = list(catalogue)
    paths = [os.path.abspath(os.fspath(t)) for t in targets]
    workers = min(workers, len(paths))  # no process without a target to plan
    with trial_folder(scratch) as trial:
        if workers <= 1:
            load_catalogue(sources, description)
            # The library reads TMPDIR for every output: this process's own setting is
            # changed only for these plans, under the library's lock.
            with output_folder(trial):
                return [plan_target(path, request) for path in paths]
        if start_method is None:
            start_method = "fork" if "fork" in multiprocessing.get_all_start_methods() else "spawn"
        context = multiprocessing.get_context(start_method)
        # Small chunks keep the workers busy to the end; each costs one message.
        chunk = max(1, min(32, len(paths) // (workers * 64)))
        with context.Pool(workers, initializer=load_catalogue,
                          initargs=(sources, description, trial)) as pool:
            return list(pool.imap(_plan_one, [(path, request) for path in paths],
                                  chunksize=chunk))


def format_table(rows: Sequence[Row]) -> str:
    """The rows as an aligned text table, each row's checked fixes on lines below it."""
    table = [("TARGET", "VERDICT", "CODE", "CHANGE", "REASONS")]
    for row in rows:
        table.append((row.target, row.verdict, row.name, row.summary, "; ".join(row.reasons)))
    widths = [max(len(line[i]) for line in table) for i in range(4)]
    lines = []
    for index, line in enumerate(table):
        lines.append("  ".join(cell.ljust(widths[i]) if i < 4 else cell
                               for i, cell in enumerate(line)).rstrip())
        if index > 0:
            lines += ["    fix: " + fix for fix in rows[index - 1].fixes]
    accepted = sum(1 for row in rows if row.ok)
    lines.append("%d of %d targets accept the request" % (accepted, len(rows)))
    return "\n".join(lines) + "\n"


def format_csv(rows: Sequence[Row]) -> str:
    out = io.StringIO()
    writer = csv.writer(out)
    writer.writerow(["target", "verdict", "code", "name", "summary", "diff", "reasons", "fixes"])
    for row in rows:
        writer.writerow([row.target, row.verdict, row.code, row.name, row.summary,
                         " | ".join(row.diff), " | ".join(row.reasons), " | ".join(row.fixes)])
    return out.getvalue()


def format_json(rows: Sequence[Row], request: Request) -> str:
    return json.dumps({"command": "fleet check", "request": asdict(request),
                       "ok": all(row.ok for row in rows),
                       "targets": [asdict(row) for row in rows]}, indent=2) + "\n"
