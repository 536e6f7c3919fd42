# SPDX-License-Identifier: Apache-2.0
"""The plan of a request: verdict, result code, the change as a diff with reasons, and for a
refusal the explanation and the fixes the planner checked, read from the plan document of
the library's extension interface."""

from __future__ import annotations

import os
from dataclasses import dataclass, field
from pathlib import Path
from typing import TYPE_CHECKING, Any, Dict, List, Optional, Sequence

from . import _calls, _library, _tool
from .documents import (DiffEntry, Explanation, Files, Fix, StackChange, WhatBreaks,
                        Why, WhyNot, text_of)
from .errors import Identity, Pair, code_name, error_for

if TYPE_CHECKING:
    from .catalogue import Component, Package, Stack
    from .target import Target

__all__ = ["Plan", "MissingExportError", "has_extension", "explanation_call", "trial_plan",
           "Why", "WhyNot", "WhatBreaks"]


class MissingExportError(NotImplementedError):
    """The loaded library does not export a function of the extension interface."""

    def __init__(self, export: str) -> None:
        self.export = export
        super().__init__("the loaded librtplan does not export %s (a library built without "
                         "the extension interface)" % export)


def has_extension(export: str = "rtplan_plan_change") -> bool:
    """Whether the loaded library exports the extension function export."""
    return _library.has_export(export)


@dataclass
class Plan:
    """The plan of one request on one target: ``verdict`` ("accepted" or "refused") and
    result ``code``; ``diff`` the change entry by entry with its reason; for a refusal the
    ``explanation``, the ``fixes`` the planner checked (``no_fix`` says why there is none),
    the installed components that block a removal (``blockers``) and the problem ``pairs``
    that the request's validation gives (the C interface's account of the refusal).
    ``document`` is the library's plan document."""

    verdict: str
    code: int
    diff: List[DiffEntry] = field(default_factory=list)
    explanation: Optional[Explanation] = None
    fixes: List[Fix] = field(default_factory=list)
    no_fix: str = ""
    detail: str = ""
    stack: StackChange = field(default_factory=lambda: StackChange("none", None, None))
    files: Optional[Files] = None
    pairs: List[Pair] = field(default_factory=list)
    blockers: List[Identity] = field(default_factory=list)
    document: Dict[str, Any] = field(default_factory=dict)
    # The target it was made for and the request in the tool's words (set by Target.plan).
    target: Optional["Target"] = field(default=None, repr=False, compare=False)
    request: List[str] = field(default_factory=list)

    @property
    def ok(self) -> bool:
        return self.code == 0

    @property
    def code_name(self) -> str:
        return code_name(self.code)

    @property
    def message(self) -> str:
        return _calls.message(self.code) if self.code < 0 else ""

    def summary(self) -> str:
        """"2 install, 1 upgrade" and so on; "no change" for an accepted empty diff, "" for a
        refusal."""
        if not self.ok:
            return ""
        counts: Dict[str, int] = {}
        for entry in self.diff:
            counts[entry.action] = counts.get(entry.action, 0) + 1
        return ", ".join("%d %s" % (n, action) for action, n in counts.items()) or "no change"

    def reasons(self) -> List[str]:
        """Why the request was refused, in words: the explanation's summary, problems and
        unmet needs, or the problem pairs and blockers of the validation."""
        if self.explanation is not None:
            found: List[str] = []
            # The summary usually ends with the words of the first problem or unmet need:
            # a text already said within another is not repeated.
            for text in [self.explanation.summary] + [
                    p.text for p in self.explanation.problems] + self.explanation.unmet():
                if text and not any(text in kept for kept in found):
                    found.append(text)
            return found
        return [str(pair) for pair in self.pairs] + [
            "blocked by " + blocker.display for blocker in self.blockers]

    def raise_for_refusal(self) -> None:
        """Raises the refusal's exception; does nothing when accepted."""
        if self.code < 0:
            raise error_for(self.code, self.message, pairs=self.pairs, blockers=self.blockers,
                            detail=self.detail, operation="plan")

    def apply(self, folder: "os.PathLike[str] | str | None" = None) -> Dict[str, Any]:
        """Carries the plan out on a local target folder (default: the folder its target was
        opened from) with the rtplan tool, the one runner, and returns the tool's JSON
        report. The tool plans the same request afresh under its lock into a plan folder
        and runs it with `rtplan apply PLAN --json` when it gives this plan's diff;
        otherwise (the folder changed since it was read) nothing is run and
        :class:`rtplan.ToolError` is raised, as it is when the run fails. A refused plan
        raises its refusal's exception."""
        self.raise_for_refusal()
        where = folder if folder is not None else (self.target.folder if self.target else None)
        if where is None or self.target is None:
            raise ValueError("the plan's target was not opened from a folder: give the folder")
        expected = [_diff_key(e.action, e.identity.name, e.version_from, e.version_to)
                    for e in self.diff]

        def same(planned: Dict[str, Any]) -> bool:
            diff = (planned.get("plan") or {}).get("diff") or []
            return [_diff_key(str(e.get("action")), str(e.get("name")), e.get("from") or "",
                              e.get("to") or "") for e in diff] == expected

        return _tool.plan_and_apply(Path(where), self.target.catalogue.sources, self.request,
                                    same)

    @classmethod
    def read(cls, document: Dict[str, Any]) -> "Plan":
        """A plan from the library's plan document."""
        code = int(document.get("code", 0))
        explanation = Explanation.read(document.get("explanation"))
        blockers = [p.subject for p in (explanation.problems if explanation else [])
                    if p.kind == "blockedRemoval" and p.subject is not None]
        return cls(verdict=str(document.get("verdict", "accepted" if code == 0 else "refused")),
                   code=code,
                   diff=[DiffEntry.read(entry) for entry in document.get("diff", []) or []],
                   explanation=explanation,
                   fixes=[Fix.read(f) for f in document.get("fixes", []) or []],
                   no_fix=text_of(document, "noFix"), detail=text_of(document, "detail"),
                   stack=StackChange.read(document.get("stack")),
                   files=Files.read(document.get("files")), blockers=blockers,
                   document=document)


def _diff_key(action: str, name: str, version_from: str, version_to: str) -> tuple:
    return (action, name.casefold(), version_from, version_to)


def explanation_call(export: str, configuration: int, item: int) -> Dict[str, Any]:
    """The document of rtplan_why, rtplan_why_not or rtplan_what_breaks."""
    if not _library.has_export(export):
        raise MissingExportError(export)
    return _calls.json_call(lambda address, size: _library.call(
        export, configuration, item, address, size))


def trial_plan(target: "Target", install: Sequence["Package"], remove: Sequence["Component"],
               stack: Optional["Stack"], addons: Sequence["Package"]) -> Plan:
    """The plan of a request on target, changing nothing (rtplan_plan_change)."""
    if not _library.has_export("rtplan_plan_change"):
        raise MissingExportError("rtplan_plan_change")
    handles = _calls.handle_array
    document = _calls.json_call(lambda address, size: _library.call(
        "rtplan_plan_change", target.handle, handles([c.handle for c in remove]), len(remove),
        handles([p.handle for p in install]), len(install),
        stack.handle if stack is not None else None, handles([p.handle for p in addons]),
        len(addons), address, size))
    return Plan.read(document)
