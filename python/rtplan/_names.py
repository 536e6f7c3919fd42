# SPDX-License-Identifier: Apache-2.0
"""Name look-up shared by the catalogue and the target: GUID or title ignoring case,
optionally NAME@VERSION, the newest of several versions, and the error that lists the
candidates."""

from __future__ import annotations

from typing import Callable, List, Sequence, Tuple, TypeVar

from .errors import Identity

T = TypeVar("T")


class NameLookupError(LookupError):
    """A name that matches nothing, or more than one thing; ``candidates`` lists the similar
    or the competing ones."""

    def __init__(self, message: str, candidates: Sequence[str] = ()) -> None:
        self.candidates = list(candidates)
        text = message + "".join("\n  " + candidate for candidate in self.candidates)
        super().__init__(text)


def split_name(argument: str) -> Tuple[str, str]:
    """("Data Logger", "1.1") for "Data Logger@1.1"; the version is empty without one."""
    name, at, version = argument.rpartition("@")
    if at and name and version[:1].isdigit():
        return name, version
    return argument, ""


def version_key(text: str) -> Tuple[int, ...]:
    """Dotted numbers compared part by part; trailing zero parts do not count."""
    parts = []
    for part in text.split("."):
        digits = ""
        for character in part.strip():
            if character.isdigit():
                digits += character
            elif digits or character not in "+":
                break
        parts.append(int(digits) if digits else 0)
    while parts and parts[-1] == 0:
        parts.pop()
    return tuple(parts)


def matches(identity: Identity, name: str, version: str) -> bool:
    named = identity.name.casefold() == name.casefold() or (
        bool(identity.title) and identity.title.casefold() == name.casefold())
    return named and (not version or version_key(identity.version) == version_key(version))


def describe(identity: Identity) -> str:
    return identity.display + " (" + identity.name + ")"


def pick(argument: str, items: Sequence[T], identity_of: Callable[[T], Identity], what: str,
         preferred: Sequence[T] = ()) -> T:
    """The item argument names among items: those in preferred first (the ones that fit the
    target), then the newest version; raises NameLookupError when none or several remain."""
    name, version = split_name(argument)
    found: List[T] = [item for item in items if matches(identity_of(item), name, version)]
    if not found:
        similar = [describe(identity_of(item)) for item in items
                   if name.casefold() in identity_of(item).name.casefold()
                   or name.casefold() in identity_of(item).title.casefold()]
        raise NameLookupError('unknown %s "%s"' % (what, argument)
                              + ("; did you mean one of these?" if similar else ""), similar)
    narrowed = [item for item in found if item in preferred]
    if narrowed:
        found = narrowed
    names = {identity_of(item).name.casefold() for item in found}
    if len(names) == 1 and not version:
        highest = max(version_key(identity_of(item).version) for item in found)
        found = [item for item in found if version_key(identity_of(item).version) == highest]
    # The same package read twice (or from two copies of a file) is one package.
    distinct: List[T] = []
    for item in found:
        if not any(getattr(kept, "info", kept) == getattr(item, "info", item) for kept in distinct):
            distinct.append(item)
    found = distinct
    if len(found) > 1:
        raise NameLookupError('"%s" names more than one %s; give the GUID or NAME@VERSION'
                              % (argument, what), [describe(identity_of(i)) for i in found])
    return found[0]
