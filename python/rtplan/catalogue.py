# SPDX-License-Identifier: Apache-2.0
"""The process-wide catalogue of packages, software stacks and sections, and the Python
objects for its packages, stacks and sections.

The library keeps one catalogue per process and it only grows: every :class:`Catalogue`
object is a view of it, and package handles stay valid as long as the process."""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import TYPE_CHECKING, Any, List, Optional, Sequence

from . import _calls, _library
from ._calls import ComponentInfo, Feature, OsEntry, StackItem, encode
from ._names import pick
from .errors import Identity, InvalidArgumentsError

if TYPE_CHECKING:
    from .target import Target

__all__ = ["Catalogue", "Package", "Component", "ComponentBase", "Dependency", "Stack",
           "Section", "Feature", "OsEntry", "StackItem", "ComponentInfo"]


@dataclass(frozen=True)
class Dependency:
    """What a package declares it needs: the component named by ``identity`` (its version is
    the version asked for). ``kind`` is "loose" (that version or newer), "strict" (that
    version, or one that declares itself compatible with it) or "exact", and ``bound`` says
    the same in words (">= 3.2"), when the library tells them (its extension interface);
    otherwise ``kind`` is None and ``bound`` the version."""

    identity: Identity
    bound: str
    kind: Optional[str] = None

    @property
    def name(self) -> str:
        return self.identity.name

    @property
    def title(self) -> str:
        return self.identity.title

    @property
    def version(self) -> str:
        return self.identity.version

    def __str__(self) -> str:
        return (self.identity.title or self.identity.name) + " " + self.bound


class ComponentBase:
    """What a catalogue package and an installed component share: the description, the
    features, the INI files it merges into and its direct links."""

    def __init__(self, handle: int) -> None:
        self._raw = handle
        self._info: Optional[ComponentInfo] = None

    # The handle for a call; installed components check that it is still alive.
    @property
    def handle(self) -> int:
        return self._raw

    def _text(self, export: str) -> tuple:
        handle = self.handle
        code, text = _calls.text_call(lambda address, size: _library.call(export, handle, address, size))
        _calls.raise_for(code, export)
        return code, text

    @property
    def info(self) -> ComponentInfo:
        """The full description (GetComponentInfo)."""
        if self._info is None:
            self._info = _calls.parse_component_info(self._text("GetComponentInfo")[1])
        return self._info

    @property
    def identity(self) -> Identity:
        return self.info.identity

    @property
    def name(self) -> str:
        """The package's name, usually a GUID."""
        return self.info.identity.name

    @property
    def version(self) -> str:
        return self.info.identity.version

    @property
    def title(self) -> str:
        return self.info.identity.title

    @property
    def visibility(self) -> str:
        """"visible", "hidden" or "system"."""
        return self.info.visibility

    @property
    def processors(self) -> List[str]:
        return self.info.processors

    @property
    def os(self) -> List[OsEntry]:
        return self.info.os

    @property
    def abstract(self) -> str:
        return self.info.abstract

    @property
    def device_classes(self) -> List[str]:
        return self.info.device_classes

    @property
    def version_hidden(self) -> bool:
        return self.info.version_hidden

    @property
    def oldest_compatible_version(self) -> str:
        return self.info.oldest_compatible_version

    @property
    def features(self) -> List[Feature]:
        """The features (GetFeatures)."""
        return _calls.parse_features(self._text("GetFeatures")[1])

    @property
    def ini_files(self) -> List[str]:
        """The lower-cased target paths of the INI files it merges settings into
        (ListINIFiles)."""
        return ini_files_of([self])

    def _linked_handles(self, requirements: bool, processor: str) -> List[int]:
        handle = self.handle
        direction = 0 if requirements else 1
        return _calls.handles_call(lambda array, count: _library.call(
            "GetLinkedComponents", handle, direction, encode(processor), array, count))

    def __repr__(self) -> str:
        return "<%s %s>" % (type(self).__name__, self.identity.display)

    def __str__(self) -> str:
        return self.identity.display


# Package descriptions by handle: packages live as long as the process and never change.
_package_info: dict = {}


class Package(ComponentBase):
    """A package of the catalogue."""

    @property
    def info(self) -> ComponentInfo:
        """The full description (GetComponentInfo)."""
        found = _package_info.get(self._raw)
        if found is None:
            found = _package_info[self._raw] = super().info
        return found

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Package) and other._raw == self._raw

    def __hash__(self) -> int:
        return hash(self._raw)

    @property
    def dependencies(self) -> List[Dependency]:
        """What the package needs (ListDependencies), ordered by name; with the kind and the
        bound in words when the library has its extension interface."""
        _, text = self._text("ListDependencies")
        kinds = self._dependency_kinds()
        found = []
        for pair in _calls.parse_pairs(text):
            key = (pair.needed.name.casefold(), pair.needed.version)
            kind, bound = kinds.get(key, (None, pair.needed.version))
            found.append(Dependency(pair.needed, bound, kind))
        return found

    def _dependency_kinds(self) -> dict:
        # The planner's account of the package's needs (rtplan_why_not on an empty target of
        # the package's first processor and OS) names each dependency's kind and bound.
        if not _library.has_export("rtplan_why_not"):
            return {}
        from .plan import explanation_call

        info = self.info
        processor = encode(info.processors[0] if info.processors else "")
        os_name = encode(info.os[0].name if info.os else "")
        configuration = _library.call("NewConfiguration", processor, os_name, b"")
        if not configuration:
            return {}
        try:
            document = explanation_call("rtplan_why_not", configuration, self.handle)
        finally:
            _library.call("DestroyConfiguration", configuration)
        kinds = {}
        roots = (document.get("explanation") or {}).get("roots") or []
        for need in (roots[0].get("needs") or []) if roots else []:
            dependency = need.get("dependency") or {}
            key = (str(dependency.get("name", "")).casefold(), str(dependency.get("version", "")))
            kinds[key] = (dependency.get("kind"), str(dependency.get("bound", key[1])))
        return kinds

    def linked(self, requirements: bool = False, processor: str = "") -> List["Package"]:
        """The catalogue packages that depend on this one, or with ``requirements`` the
        candidates for its dependencies (GetLinkedComponents); ``processor`` narrows them."""
        return [Package(handle) for handle in self._linked_handles(requirements, processor)]


class Component(ComponentBase):
    """A component installed in a target. It lives as long as its target is open and it is
    installed; using it afterwards raises :class:`rtplan.ClosedError`."""

    def __init__(self, handle: int, target: "Target") -> None:
        super().__init__(handle)
        self._target = target
        self._generation = target._generation
        self._info = None
        self.info  # read at once: the description outlives the handle

    @property
    def target(self) -> "Target":
        return self._target

    @property
    def handle(self) -> int:
        self._target._check_open()
        if self._generation != self._target._generation:
            # The target changed since: the component may have gone, and its old address
            # may now belong to another one. Find it again by name and version.
            self._raw = self._target._current_handle(self)
            self._generation = self._target._generation
        return self._raw

    def __eq__(self, other: object) -> bool:
        return (isinstance(other, Component) and other._target is self._target
                and other.info == self.info)

    def __hash__(self) -> int:
        return hash((id(self._target), self.identity))

    def linked(self, requirements: bool = False) -> List["Component"]:
        """The installed components that depend on this one, or with ``requirements`` those
        its dependencies resolve to (GetLinkedComponents)."""
        return [self._target._component(handle)
                for handle in self._linked_handles(requirements, "")]


def ini_files_of(items: Sequence[ComponentBase]) -> List[str]:
    """The INI files that items merge into (ListINIFiles)."""
    if not items:
        return []
    array = _calls.handle_array([item.handle for item in items])
    code, text = _calls.text_call(lambda address, size: _library.call(
        "ListINIFiles", array, len(items), address, size))
    _calls.raise_for(code, "ListINIFiles")
    return _calls.split_lines(text)


class Stack:
    """A software stack: its description, items and (for a target) its add-ons."""

    def __init__(self, handle: int, holder: Optional["Target"] = None) -> None:
        self._raw = handle
        self._holder = holder
        code, text = _calls.text_call(lambda address, size: _library.call(
            "GetSoftwareStackInfo", handle, address, size))
        _calls.raise_for(code, "GetSoftwareStackInfo")
        fields = _calls.parse_stack_info(text)
        self.name: str = fields["name"]
        self.title: str = fields["title"]
        self.abstract: str = fields["abstract"]
        self.type: str = fields["type"]
        self.group: str = fields["group"]
        self.items: List[StackItem] = fields["items"]

    @property
    def handle(self) -> int:
        if self._holder is not None:
            self._holder._check_open()
        return self._raw

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Stack) and (other.name, other.items) == (self.name, self.items)

    def __hash__(self) -> int:
        return hash(self.name)

    def __repr__(self) -> str:
        return "<Stack %s>" % (self.title or self.name)


@dataclass(frozen=True)
class Section:
    """A section: an identity, an abstract and its features."""

    identity: Identity
    abstract: str
    features: List[Feature]


def read_sections(configuration: Optional[int]) -> List[Section]:
    handles = _calls.handles_call(lambda array, count: _library.call(
        "GetSections", configuration, array, count))
    sections = []
    for handle in handles:
        code, text = _calls.text_call(lambda address, size, h=handle: _library.call(
            "GetSectionInfo", h, address, size))
        _calls.raise_for(code, "GetSectionInfo")
        identity, abstract, features = _calls.parse_section_info(text)
        sections.append(Section(identity, abstract, features))
    return sections


# What the process's catalogue was read from, in order: ("folder", path) or ("file", path).
# Worker processes and the tool are given the same sources.
_sources: List[tuple] = []


class Catalogue:
    """The packages, stacks and sections the library knows (one catalogue per process).

    >>> catalogue = Catalogue("examples/catalog")
    >>> catalogue["Data Logger"].version
    '1.1'
    """

    def __init__(self, *folders: "os.PathLike[str] | str") -> None:
        for folder in folders:
            self.scan(folder)

    @property
    def sources(self) -> List[tuple]:
        """("folder" or "file", path) for every scan and add so far, in order."""
        return list(_sources)

    def scan(self, folder: "os.PathLike[str] | str") -> int:
        """Adds every CDF file below folder; returns the number of packages gained."""
        path = os.path.abspath(os.fspath(folder))
        gained = int(_library.call("FindPackages", encode(path)))
        _sources.append(("folder", path))
        return gained

    def add(self, cdf_file: "os.PathLike[str] | str") -> int:
        """Adds one CDF file; returns the number of packages gained (0 when it could not be
        read)."""
        path = os.path.abspath(os.fspath(cdf_file))
        gained = int(_library.call("AddPackages", encode(path)))
        _sources.append(("file", path))
        return gained

    def packages(self, os: Optional[str] = None, processor: Optional[str] = None,
                 group: Optional[str] = None) -> List[Package]:
        """The packages for a processor, device group and OS name (None: any), in catalogue
        order (ListPackagesWGroup)."""
        p, g, o = encode(processor or ""), encode(group or ""), encode(os or "")
        return [Package(handle) for handle in _calls.handles_call(
            lambda array, count: _library.call("ListPackagesWGroup", p, g, o, array, count))]

    def find(self, name: str, target: Optional["Target"] = None) -> Package:
        """The package named by GUID or title (ignoring case), optionally "NAME@VERSION";
        of several versions the newest, preferring those that fit target. Raises
        :class:`rtplan.NameLookupError` listing the candidates when none or several match."""
        fitting: Sequence[Package] = ()
        if target is not None:
            fitting = self.packages(os=target.os, processor=target.processor,
                                    group=target.device_group)
        return pick(name, self.packages(), lambda p: p.identity, "package", fitting)

    def __getitem__(self, name: str) -> Package:
        return self.find(name)

    def __contains__(self, name: object) -> bool:
        try:
            self.find(str(name))
            return True
        except LookupError:
            return False

    def __len__(self) -> int:
        return len(self.packages())

    def __iter__(self) -> Any:
        return iter(self.packages())

    def stacks(self) -> List[Stack]:
        """Every software stack of the catalogue."""
        configuration = _library.call("NewConfiguration", b"", b"", b"")
        if not configuration:
            raise InvalidArgumentsError("cannot make a configuration to list the stacks")
        try:
            current = _ctypes_handle()
            handles = _calls.handles_call(lambda array, count: _library.call(
                "ListSoftwareStacks", configuration, current, array, count, 1))
            return [Stack(handle) for handle in handles]
        finally:
            _library.call("DestroyConfiguration", configuration)

    def stack(self, name: str) -> Stack:
        """The stack named by name or title, ignoring case."""
        return _pick_stack(self.stacks(), name)

    def sections(self) -> List[Section]:
        """The catalogue's sections."""
        return read_sections(None)


def _ctypes_handle() -> Any:
    import ctypes

    return ctypes.byref(ctypes.c_void_p())


def _pick_stack(stacks: Sequence[Stack], name: str) -> Stack:
    return pick(name, stacks, lambda s: Identity(s.name, "", s.title), "software stack")


def restore_sources(sources: Sequence[tuple]) -> None:
    """Reads the given sources into this process's catalogue (a worker process's start)."""
    catalogue = Catalogue()
    for kind, path in sources:
        (catalogue.scan if kind == "folder" else catalogue.add)(path)

