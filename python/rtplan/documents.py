# SPDX-License-Identifier: Apache-2.0
"""The documents of the extension interface (plan, why, whyNot, whatBreaks, lastError) read
into Python objects. Texts that were not valid UTF-8 come back as the exact bytes the
library holds (the "<member>Bytes" members), decoded as the rest of the package decodes."""

from __future__ import annotations

from dataclasses import dataclass, field
from typing import Any, Dict, List, Optional

from .errors import Identity

__all__ = ["text_of", "identity_of", "DependencyLink", "Link", "Reason", "DiffEntry",
           "Problem", "Explanation", "Fix", "StackChange", "Files", "Why", "WhatBreaks",
           "WhyNot", "LastError", "Blocker"]


def text_of(data: Any, member: str) -> str:
    """data[member], or the exact bytes of data[member + "Bytes"] when the library gave them."""
    if not isinstance(data, dict):
        return ""
    raw = data.get(member + "Bytes")
    if isinstance(raw, str):
        return bytes.fromhex(raw).decode("utf-8", "surrogateescape")
    value = data.get(member)
    return "" if value is None else str(value)


def identity_of(data: Any) -> Identity:
    return Identity(text_of(data, "name"), text_of(data, "version"), text_of(data, "title"))


def _optional_identity(data: Any) -> Optional[Identity]:
    return identity_of(data) if isinstance(data, dict) else None


@dataclass(frozen=True)
class DependencyLink:
    """A dependency as the planner sees it: the component it names, its kind ("loose",
    "strict", "exact") and the version bound in words (">= 3.2")."""

    identity: Identity
    kind: str
    bound: str

    @classmethod
    def read(cls, data: Any) -> Optional["DependencyLink"]:
        if not isinstance(data, dict):
            return None
        return cls(identity_of(data), str(data.get("kind", "")), str(data.get("bound", "")))


@dataclass(frozen=True)
class Link:
    """One link of a chain: a component and the dependency through which it needs the next
    link (None for the last)."""

    component: Identity
    visibility: str
    dependency: Optional[DependencyLink]

    @classmethod
    def read(cls, data: Dict[str, Any]) -> "Link":
        return cls(identity_of(data.get("component")), str(data.get("visibility", "")),
                   DependencyLink.read(data.get("dependency")))


def _chain(data: Any) -> List[Link]:
    return [Link.read(link) for link in data or [] if isinstance(link, dict)]


@dataclass(frozen=True)
class Reason:
    """Why a diff entry is there: a kind ("requested", "broughtAlong", "noLongerNeeded", ...),
    the words and the chain from the request down to the entry."""

    kind: str
    text: str
    chain: List[Link] = field(default_factory=list)

    @classmethod
    def read(cls, data: Any) -> "Reason":
        if not isinstance(data, dict):
            return cls("", str(data or ""))
        return cls(str(data.get("kind", "")), text_of(data, "text"), _chain(data.get("chain")))


@dataclass(frozen=True)
class DiffEntry:
    """One component the change touches. ``action`` is "install", "upgrade", "downgrade",
    "reinstall", "replace", "remove", "removeUnneeded" or "system"; ``version_from`` and
    ``version_to`` are "" where the document has null."""

    action: str
    identity: Identity
    version_from: str
    version_to: str
    visibility: str
    reason: Reason

    @classmethod
    def read(cls, data: Dict[str, Any]) -> "DiffEntry":
        version_from, version_to = text_of(data, "from"), text_of(data, "to")
        identity = Identity(text_of(data, "name"), version_to or version_from,
                            text_of(data, "title"))
        return cls(str(data.get("action", "")), identity, version_from, version_to,
                   str(data.get("visibility", "")), Reason.read(data.get("reason")))

    def __str__(self) -> str:
        name = self.identity.title or self.identity.name
        if self.version_from and self.version_to and self.version_from != self.version_to:
            versions = self.version_from + " -> " + self.version_to
        else:
            versions = self.version_to or self.version_from
        return "%s %s %s (%s)" % (self.action, name, versions, self.reason.text)


@dataclass(frozen=True)
class Problem:
    """A reason of a refusal that is not a package's need: a request check, a blocked
    removal, a stack check, an output failure."""

    kind: str
    text: str
    subject: Optional[Identity]
    object: Optional[Identity]
    chain: List[Link] = field(default_factory=list)

    @classmethod
    def read(cls, data: Dict[str, Any]) -> "Problem":
        return cls(str(data.get("kind", "")), text_of(data, "text"),
                   _optional_identity(data.get("subject")), _optional_identity(data.get("object")),
                   _chain(data.get("chain")))


def _texts_of_tree(tree: Any) -> List[str]:
    # The "text" of every need that is not met, depth first.
    found: List[str] = []
    if isinstance(tree, dict):
        if tree.get("met") is False and tree.get("text"):
            found.append(text_of(tree, "text"))
        for value in tree.values():
            found += _texts_of_tree(value)
    elif isinstance(tree, list):
        for value in tree:
            found += _texts_of_tree(value)
    return found


@dataclass(frozen=True)
class Explanation:
    """Why a request was refused: the real cause in one sentence, the problems, the tree
    from each requested package down to its needs (``roots``, as the document gives it) and
    the OS requirement when the OS is too old."""

    summary: str
    problems: List[Problem]
    roots: List[Dict[str, Any]]
    os: Optional[Dict[str, Any]]

    @classmethod
    def read(cls, data: Any) -> Optional["Explanation"]:
        if not isinstance(data, dict):
            return None
        return cls(text_of(data, "summary"),
                   [Problem.read(p) for p in data.get("problems", []) or []],
                   list(data.get("roots", []) or []), data.get("os"))

    def unmet(self) -> List[str]:
        """The words of every need that could not be met."""
        return _texts_of_tree(self.roots)


@dataclass(frozen=True)
class Fix:
    """A change that makes a refused request pass, checked by the planner: its kind
    ("installOsUpdate", "addPackage", "giveProcessor", "giveDeviceGroup",
    "removeDependents", "chooseStack", "dropAddon"), the words, a processor or device group
    to give (``target``), the requests to make in order (``steps``) and the verdict and diff
    of the last step (``plan``)."""

    kind: str
    text: str
    target: Dict[str, str]
    steps: List[Dict[str, Any]]
    verdict: str
    code: int
    diff: List[DiffEntry]

    @classmethod
    def read(cls, data: Dict[str, Any]) -> "Fix":
        summary = data.get("plan") or {}
        return cls(str(data.get("kind", "")), text_of(data, "text"),
                   dict(data.get("target", {}) or {}), list(data.get("steps", []) or []),
                   str(summary.get("verdict", "")), int(summary.get("code", 0)),
                   [DiffEntry.read(e) for e in summary.get("diff", []) or []])

    def __str__(self) -> str:
        return self.text


@dataclass(frozen=True)
class StackChange:
    """What happens to the target's stack: "none", "kept", "dropped", "set" or "replaced"."""

    action: str
    before: Optional[Identity]
    after: Optional[Identity]

    @classmethod
    def read(cls, data: Any) -> "StackChange":
        if not isinstance(data, dict):
            return cls("none", None, None)
        return cls(str(data.get("action", "none")), _optional_identity(data.get("from")),
                   _optional_identity(data.get("to")))


@dataclass(frozen=True)
class Files:
    """The target files a change sends (target path -> host source), deletes, and the INI
    documents it writes or deletes (target path -> "write" or "delete")."""

    configuration: str
    sent: Dict[str, str]
    deleted: List[str]
    ini: Dict[str, str]

    @classmethod
    def read(cls, data: Any) -> "Files":
        data = data if isinstance(data, dict) else {}
        return cls(text_of(data, "configuration"),
                   {text_of(s, "target"): text_of(s, "source") for s in data.get("sent", [])},
                   [text_of(d, "target") for d in data.get("deleted", [])],
                   {text_of(i, "target"): str(i.get("action", "")) for i in data.get("ini", [])})


@dataclass(frozen=True)
class Blocker:
    """An installed dependent that blocks a removal, with the chain from it down."""

    component: Identity
    chain: List[Link]
    text: str


@dataclass(frozen=True)
class Why:
    """Why a component is installed: every chain from a Visible installed component down to
    it (a Visible component is ``requested`` itself)."""

    component: Identity
    installed: bool
    visibility: str
    requested: bool
    chains: List[List[Link]]
    text: str
    document: Dict[str, Any]

    @classmethod
    def read(cls, data: Dict[str, Any]) -> "Why":
        return cls(identity_of(data.get("component")), bool(data.get("installed")),
                   str(data.get("visibility", "")), bool(data.get("requested")),
                   [_chain(chain) for chain in data.get("chains", []) or []],
                   text_of(data, "text"), data)


@dataclass(frozen=True)
class WhyNot:
    """Whether a package could be installed alone, with the explanation tree and the fixes."""

    package: Identity
    installable: bool
    code: int
    message: str
    explanation: Optional[Explanation]
    fixes: List[Fix]
    no_fix: str
    document: Dict[str, Any]

    @classmethod
    def read(cls, data: Dict[str, Any]) -> "WhyNot":
        return cls(identity_of(data.get("package")), bool(data.get("installable")),
                   int(data.get("code", 0)), text_of(data, "message"),
                   Explanation.read(data.get("explanation")),
                   [Fix.read(f) for f in data.get("fixes", []) or []], text_of(data, "noFix"), data)


@dataclass(frozen=True)
class WhatBreaks:
    """What removing a component takes along and what blocks it, with the checked fixes."""

    component: Identity
    removable: bool
    code: int
    takes_along: List[DiffEntry]
    blocked_by: List[Blocker]
    fixes: List[Fix]
    no_fix: str
    document: Dict[str, Any]

    @classmethod
    def read(cls, data: Dict[str, Any]) -> "WhatBreaks":
        return cls(identity_of(data.get("component")), bool(data.get("removable")),
                   int(data.get("code", 0)),
                   [DiffEntry.read(e) for e in data.get("takesAlong", []) or []],
                   [Blocker(identity_of(b.get("component")), _chain(b.get("chain")),
                            text_of(b, "text")) for b in data.get("blockedBy", []) or []],
                   [Fix.read(f) for f in data.get("fixes", []) or []], text_of(data, "noFix"), data)


@dataclass(frozen=True)
class LastError:
    """The library's record of the last failing call of this thread: the export
    (``function``), its result code, the whole account in words (``text``), and where known
    the ``operation``, the ``path``, the system's error text and the ``limit`` that was hit
    ({"what": ..., "bytes": ...})."""

    function: str
    code: int
    text: str
    operation: str
    path: str
    system_error: str
    limit: Optional[Dict[str, Any]]

    @classmethod
    def read(cls, data: Dict[str, Any]) -> "LastError":
        return cls(text_of(data, "function"), int(data.get("code", 0)), text_of(data, "text"),
                   text_of(data, "operation"), text_of(data, "path"),
                   text_of(data, "systemError"), data.get("limit"))
