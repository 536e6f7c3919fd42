"""The plan of a request: verdict, result code, the change as a diff with reasons, and for a
refusal the explanation and the fixes the planner checked. With the library's extension
interface the plan is its document; without it, the verdict comes from the validation and
the diff from carrying the request out on a copy of the target in a scratch folder."""

from __future__ import annotations

import shutil
import tempfile
from dataclasses import dataclass, field
from typing import TYPE_CHECKING, Any, Dict, List, Optional, Sequence

from . import _calls, _library
from ._names import version_key
from .errors import Error, Identity, Pair, code_name

if TYPE_CHECKING:
    from .catalogue import Component, Package, Stack
    from .target import Target

__all__ = ["Plan", "DiffEntry", "Fix", "MissingExportError", "has_extension"]


class MissingExportError(NotImplementedError):
    """The loaded library does not export a function of the extension interface."""

    def __init__(self, export: str) -> None:
        self.export = export
        super().__init__("the loaded librtplan does not export %s (a library built without "
                         "the extension interface)" % export)


def has_extension(export: str = "rtplan_plan_change") -> bool:
    """Whether the loaded library exports the extension function export."""
    return _library.has_export(export)


@dataclass(frozen=True)
class DiffEntry:
    """One entry of a plan's diff. ``action`` is one of "install", "upgrade", "downgrade",
    "reinstall", "remove", "remove-unneeded", "replace", "stack-set", "stack-drop";
    ``reasons`` say why, back to the request."""

    action: str
    identity: Identity
    version_from: str = ""
    version_to: str = ""
    reasons: List[str] = field(default_factory=list)

    def __str__(self) -> str:
        versions = self.version_to or self.version_from
        if self.version_from and self.version_to and self.version_from != self.version_to:
            versions = self.version_from + " -> " + self.version_to
        text = "%s %s %s" % (self.action, self.identity.title or self.identity.name, versions)
        return text + ("".join(" (" + reason + ")" for reason in self.reasons))


@dataclass(frozen=True)
class Fix:
    """A change that makes a refused request pass, checked by the planner: what to do, the
    request it gives and the plan it would give."""

    kind: str
    description: str
    request: Dict[str, Any] = field(default_factory=dict)
    plan: Optional["Plan"] = None


@dataclass
class Plan:
    """The plan of one request on one target."""

    verdict: str
    code: int
    diff: List[DiffEntry] = field(default_factory=list)
    explanation: Optional[Dict[str, Any]] = None
    fixes: List[Fix] = field(default_factory=list)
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
        """Why the request was refused: the problem pairs, or the explanation's reasons."""
        found = [str(pair) for pair in self.pairs]
        found += ["blocked by " + blocker.display for blocker in self.blockers]
        if self.explanation:
            found += [str(r) for r in _collect_reasons(self.explanation)]
        return found

    def raise_for_refusal(self) -> None:
        """Raises the refusal's exception; does nothing when accepted."""
        if self.code < 0:
            raise _calls.refusal(self.code, "plan", self.pairs, self.blockers)

    def to_dict(self) -> Dict[str, Any]:
        """The plan as plain data (the fleet check's rows and --json)."""
        return {
            "verdict": self.verdict, "code": self.code, "name": self.code_name,
            "diff": [{"action": e.action, "name": e.identity.name, "title": e.identity.title,
                      "from": e.version_from, "to": e.version_to, "reasons": e.reasons}
                     for e in self.diff],
            "reasons": self.reasons(),
            "fixes": [{"kind": f.kind, "description": f.description} for f in self.fixes],
        }

    @classmethod
    def from_document(cls, document: Dict[str, Any]) -> "Plan":
        """A plan from the library's plan document."""
        code = int(document.get("code", 0))
        diff = [_diff_entry(entry) for entry in document.get("diff", []) or []]
        fixes = [Fix(str(f.get("kind", "")), str(f.get("description", f.get("text", ""))),
                     dict(f.get("request", {}) or {}),
                     cls.from_document(f["plan"]) if isinstance(f.get("plan"), dict) else None)
                 for f in document.get("fixes", []) or []]
        pairs = [Pair(_identity(p.get("what", p.get("needed", {}))),
                      _identity(p.get("who", p.get("holder", {}))))
                 for p in document.get("problems", []) or []]
        blockers = [_identity(b) for b in document.get("blockers", []) or []]
        return cls(verdict=str(document.get("verdict", "accepted" if code == 0 else "refused")),
                   code=code, diff=diff, explanation=document.get("explanation"), fixes=fixes,
                   pairs=pairs, blockers=blockers, document=document)


def _identity(data: Any) -> Identity:
    if not isinstance(data, dict):
        return Identity(str(data), "", "")
    return Identity(str(data.get("name", "")), str(data.get("version", "")),
                    str(data.get("title", "")))


def _reason_text(reason: Any) -> str:
    if isinstance(reason, dict):
        return str(reason.get("text", reason.get("message", reason)))
    return str(reason)


def _diff_entry(entry: Dict[str, Any]) -> DiffEntry:
    identity = _identity(entry.get("component", entry.get("package", entry)))
    reasons = entry.get("reasons", entry.get("reason", [])) or []
    if not isinstance(reasons, list):
        reasons = [reasons]
    return DiffEntry(str(entry.get("action", entry.get("kind", ""))), identity,
                     str(entry.get("from", entry.get("fromVersion", "")) or ""),
                     str(entry.get("to", entry.get("toVersion", identity.version)) or ""),
                     [_reason_text(r) for r in reasons])


def _collect_reasons(tree: Any) -> List[str]:
    found: List[str] = []
    if isinstance(tree, dict):
        for key in ("reason", "because", "message"):
            if isinstance(tree.get(key), str):
                found.append(tree[key])
        for value in tree.values():
            if isinstance(value, (dict, list)):
                found += _collect_reasons(value)
    elif isinstance(tree, list):
        for value in tree:
            found += _collect_reasons(value)
    return found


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
        return Plan.from_document(document)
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
    scratch = tempfile.mkdtemp(prefix="rtplan-trial-")
    try:
        with target.duplicate() as copy:
            try:
                if stack is not None:
                    copy.apply_stack(stack.name, [p for p in addons], out=scratch)
                elif remove and install:
                    copy.change([c.identity.name for c in remove], install, out=scratch)
                elif remove:
                    copy.uninstall(*[c.identity.name for c in remove], out=scratch)
                else:
                    copy.install(*install, out=scratch)
            except Error as error:
                return Plan("refused", error.code, pairs=error.pairs)
            after = [c.identity for c in copy.components]
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    requested = {p.identity.name.casefold() for p in install} | {
        c.identity.name.casefold() for c in remove}
    dropped = "not part of the stack" if stack is not None else "no longer needed"
    return Plan("accepted", 0, diff=diff_of(before, after, requested, dropped))


def diff_of(before: Sequence[Identity], after: Sequence[Identity], requested: set,
            dropped: str = "no longer needed") -> List[DiffEntry]:
    """The diff between two lists of installed components."""
    old = {i.name.casefold(): i for i in before}
    new = {i.name.casefold(): i for i in after}
    entries: List[DiffEntry] = []
    for key, identity in new.items():
        reason = ["requested"] if key in requested else ["brought along by the request"]
        if key not in old:
            entries.append(DiffEntry("install", identity, "", identity.version, reason))
        elif version_key(old[key].version) != version_key(identity.version):
            action = "upgrade" if version_key(old[key].version) < version_key(identity.version) \
                else "downgrade"
            entries.append(DiffEntry(action, identity, old[key].version, identity.version, reason))
    for key, identity in old.items():
        if key not in new:
            reason = ["requested"] if key in requested else [dropped]
            entries.append(DiffEntry("remove" if key in requested else "remove-unneeded",
                                     identity, identity.version, "", reason))
    return entries
