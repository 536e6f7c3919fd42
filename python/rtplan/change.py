# SPDX-License-Identifier: Apache-2.0
"""A change the library carried out on a target's configuration: the action script it wrote,
the output files the script sends, and running it into a local target folder through the
rtplan tool (the one runner, with its lock and journal)."""

from __future__ import annotations

import os
from dataclasses import dataclass
from pathlib import Path
from typing import TYPE_CHECKING, Dict, List, Optional, Sequence, Tuple

from . import _tool

if TYPE_CHECKING:
    from .target import Target

__all__ = ["Change", "ScriptLine"]

# The prefixes of the files the library writes into its temporary folder.
OUTPUT_PREFIXES = ("rtcfg", "rtini", "rtftp")


@dataclass(frozen=True)
class ScriptLine:
    """One line of an action script: its kind ("send", "rename", "del", "mkdir", "rmdir",
    "ldel", "#...") and its fields."""

    kind: str
    fields: List[str]


class Change:
    """The result of install, uninstall, change, uninstall_all or apply_stack."""

    def __init__(self, script: str, target: "Target", request: Sequence[str] = (),
                 components: Sequence[Tuple[str, str]] = ()) -> None:
        self.script = script
        self.target = target
        # The request in the tool's words, and the components (name, version) the target
        # holds after the change.
        self.request = list(request)
        self.components = list(components)
        self.lines: List[ScriptLine] = []
        text = Path(script).read_text(encoding="utf-8", errors="surrogateescape") \
            if script and os.path.exists(script) else ""
        for line in text.splitlines():
            fields = line.split("\t")
            self.lines.append(ScriptLine(fields[0], fields[1:]))
        deleted = {line.fields[0] for line in self.lines if line.kind == "ldel" and line.fields}
        # Target path -> host path of every file the library wrote for this change.
        self.output_files: Dict[str, str] = {
            line.fields[1]: line.fields[0] for line in self.lines
            if line.kind == "send" and len(line.fields) > 1 and line.fields[0] in deleted}
        self.result: Optional[dict] = None

    @property
    def configuration_file(self) -> Optional[str]:
        """The host path of the new configuration file, when the change wrote one."""
        for target_path, host_path in self.output_files.items():
            if target_path.casefold().endswith("/system/config.cdf"):
                return host_path
        return None

    @property
    def sent(self) -> Dict[str, str]:
        """Target path -> host path of every file the script sends."""
        return {line.fields[1]: line.fields[0] for line in self.lines
                if line.kind == "send" and len(line.fields) > 1}

    @property
    def deleted(self) -> List[str]:
        """The target paths the script deletes."""
        return [line.fields[0] for line in self.lines if line.kind == "del" and line.fields]

    def apply(self, folder: "os.PathLike[str] | str | None" = None) -> dict:
        """Carries the change out on a local target folder (default: the folder the target
        was opened from) with the rtplan tool, the one runner with its lock and journal, and
        returns the tool's JSON report. The tool plans the same request afresh under its lock
        and runs that plan (refused when the folder no longer gives the same result: it
        changed since it was read); this change's own output files are deleted. Raises
        :class:`rtplan.ToolError` when the run fails or is refused."""
        where = folder if folder is not None else self.target.folder
        if where is None:
            raise ValueError("the target was not opened from a folder: give the folder")
        expected = sorted((name.casefold(), version) for name, version in self.components)

        def same(planned: dict) -> bool:
            return sorted((str(c.get("name", "")).casefold(), str(c.get("version", "")))
                          for c in planned.get("components", [])) == expected

        try:
            self.result = _tool.plan_and_apply(Path(where), self.target.catalogue.sources,
                                               self.request, same)
        finally:
            self.discard()
        return self.result

    def discard(self) -> None:
        """Deletes the script and the output files of a change that will not be run."""
        for path in [self.script] + list(self.output_files.values()):
            if path and Path(path).name.startswith(OUTPUT_PREFIXES):
                try:
                    os.unlink(path)
                except FileNotFoundError:
                    pass

    def __repr__(self) -> str:
        return "<Change %s, %d lines>" % (self.script, len(self.lines))
