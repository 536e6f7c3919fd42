"""The plan of a request: verdict, result code, the change as a diff with reasons, and for a
refusal the explanation and the fixes the planner checked. With the library's extension
interface the plan is its document; without it, the verdict comes from the validation and
the diff from carrying the request out on a copy of the target in a scratch folder."""

from __future__ import annotations

import atexit
import shutil
import tempfile
from dataclasses import dataclass, field
from typing import TYPE_CHECKING, Any, Dict, List, Optional, Sequence

from . import _calls, _library
from ._names import version_key
from .documents import (DiffEntry, Explanation, Files, Fix, Reason, StackChange, WhatBreaks,
                        Why, WhyNot, text_of)
from .errors import Error, Identity, Pair, code_name, error_for

if TYPE_CHECKING:
    from .catalogue import Component, Package, Stack
    from .target import Target

__all__ = ["Plan", "MissingExportError", "has_extension", "explanation_call", "trial_plan",
           "diff_of", "Why", "WhyNot", "WhatBreaks"]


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
    ``explanation``, the ``fixes`` the planner checked (``no_fix`` says why there is none) and
    the problem ``pairs`` and ``blockers`` of the validation. ``document`` is the library's
    plan document (empty without the extension interface)."""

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
            found = [self.explanation.summary] if self.explanation.summary else []
            found += [p.text for p in self.explanation.problems if p.text not in found]
            found += [t for t in self.explanation.unmet() if t not in found]
            return found
        return [str(pair) for pair in self.pairs] + [
            "blocked by " + blocker.display for blocker in self.blockers]

    def raise_for_refusal(self) -> None:
        """Raises the refusal's exception; does nothing when accepted."""
        if self.code < 0:
            raise error_for(self.code, self.message, pairs=self.pairs, detail=self.detail,
                            operation="plan")

    @classmethod
    def read(cls, document: Dict[str, Any]) -> "Plan":
        """A plan from the library's plan document."""
        code = int(document.get("code", 0))
        return cls(verdict=str(document.get("verdict", "accepted" if code == 0 else "refused")),
                   code=code,
                   diff=[DiffEntry.read(entry) for entry in document.get("diff", []) or []],
                   explanation=Explanation.read(document.get("explanation")),
                   fixes=[Fix.read(f) for f in document.get("fixes", []) or []],
                   no_fix=text_of(document, "noFix"), detail=text_of(document, "detail"),
                   stack=StackChange.read(document.get("stack")),
                   files=Files.read(document.get("files")), document=document)


def explanation_call(export: str, configuration: int, item: int) -> Dict[str, Any]:
    """The document of rtplan_why, rtplan_why_not or rtplan_what_breaks."""
    if not _library.has_export(export):
        raise MissingExportError(export)
    return _calls.json_call(lambda address, size: _library.call(
        export, configuration, item, address, size))


def trial_plan(target: "Target", install: Sequence["Package"], remove: Sequence["Component"],
               stack: Optional["Stack"], addons: Sequence["Package"]) -> Plan:
    """The plan of a request on target, changing nothing."""
    if _library.has_export("rtplan_plan_change"):
        handles = _calls.handle_array
        document = _calls.json_call(lambda address, size: _library.call(
            "rtplan_plan_change", target.handle, handles([c.handle for c in remove]), len(remove),
            handles([p.handle for p in install]), len(install),
            stack.handle if stack is not None else None, handles([p.handle for p in addons]),
            len(addons), address, size))
        return Plan.read(document)
    return _validated_trial(target, install, remove, stack, addons)


def _validated_trial(target: "Target", install: Sequence["Package"],
                     remove: Sequence["Component"], stack: Optional["Stack"],
                     addons: Sequence["Package"]) -> Plan:
    # The verdict of the validation; for an accepted request the diff of carrying it out on
    # a copy of the target, with its output written into a scratch folder removed afterwards.
    if stack is not None:
        check = target.verify_stack(stack, addons)[0]
    elif remove and install:
        check = target.check_change(remove, install)
    elif remove:
        check = target.check_uninstall(remove)
    else:
        check = target.check_install(install)
    if not check.ok:
        return Plan("refused", check.code, pairs=check.pairs,
                    blockers=[b.identity for b in check.blockers])
    if not install and not remove and stack is None:
        return Plan("accepted", 0)
    before = [c.identity for c in target.components]
    with target.duplicate(track=False) as copy:
        try:
            if stack is not None:
                change = copy.apply_stack(stack.name, [p for p in addons], out=_scratch())
            elif remove and install:
                change = copy.change([c.identity.name for c in remove], install, out=_scratch())
            elif remove:
                change = copy.uninstall(*[c.identity.name for c in remove], out=_scratch())
            else:
                change = copy.install(*install, out=_scratch())
        except Error as error:
            return Plan("refused", error.code, pairs=error.pairs, detail=error.detail)
        change.discard()
        after = [c.identity for c in copy.components]
    requested = {p.identity.name.casefold() for p in install} | {
        c.identity.name.casefold() for c in remove}
    return Plan("accepted", 0, diff=diff_of(before, after, requested,
                                            (stack.title or stack.name) if stack else None))


_scratch_folder: List[str] = []


def _scratch() -> str:
    """This process's scratch folder for trial output (removed when the process ends)."""
    if not _scratch_folder:
        _scratch_folder.append(tempfile.mkdtemp(prefix="rtplan-trial-"))
        atexit.register(shutil.rmtree, _scratch_folder[0], True)
    return _scratch_folder[0]


def diff_of(before: Sequence[Identity], after: Sequence[Identity], requested: set,
            stack: Optional[str] = None) -> List[DiffEntry]:
    """The diff between two lists of installed components (without the planner's chains:
    requested, brought along, removal requested, no longer needed, not in the stack)."""
    old = {i.name.casefold(): i for i in before}
    new = {i.name.casefold(): i for i in after}
    entries: List[DiffEntry] = []
    for key, identity in new.items():
        if key in requested:
            reason = Reason("requested", "requested")
        elif stack is not None:
            reason = Reason("stackRequired", "required by the stack " + stack)
        else:
            reason = Reason("broughtAlong", "brought along by the request")
        if key not in old:
            entries.append(DiffEntry("install", identity, "", identity.version, "", reason))
        elif version_key(old[key].version) != version_key(identity.version):
            action = "upgrade" if version_key(old[key].version) < version_key(identity.version) \
                else "downgrade"
            entries.append(DiffEntry(action, identity, old[key].version, identity.version, "",
                                     reason))
    for key, identity in old.items():
        if key in new:
            continue
        if key in requested:
            entries.append(DiffEntry("remove", identity, identity.version, "", "",
                                     Reason("requestedRemoval", "removal requested")))
        elif stack is not None:
            entries.append(DiffEntry("remove", identity, identity.version, "", "",
                                     Reason("notInStack", "not part of the stack " + stack)))
        else:
            entries.append(DiffEntry("removeUnneeded", identity, identity.version, "", "",
                                     Reason("noLongerNeeded", "nothing needs it any more")))
    return entries
