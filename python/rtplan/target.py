# SPDX-License-Identifier: Apache-2.0
"""One target's software: a configuration of the library made new, loaded from a
configuration file or read from a local target folder, with its queries, checks, plans and
changes. A target is a context manager; its configuration is released when it is closed or
collected, and its handles raise :class:`rtplan.ClosedError` afterwards."""

from __future__ import annotations

import ctypes
import os
import shutil
import tempfile
from contextlib import contextmanager
from dataclasses import dataclass, field
from pathlib import Path
from typing import Dict, Iterator, List, Optional, Sequence, Tuple, Union

from . import _calls, _library
from ._calls import encode
from ._names import pick
from .catalogue import (Catalogue, Component, ComponentBase, Package, Section, Stack,
                        _pick_stack, ini_files_of, read_sections)
from .change import Change
from .errors import ClosedError, InvalidArgumentsError, Pair
from .documents import WhatBreaks, Why, WhyNot
from .plan import Plan, explanation_call, trial_plan

__all__ = ["Target", "Check", "AddonInfo", "CONFIGURATION_TARGET_PATH", "SETTINGS_FILE_NAME",
           "output_folder", "read_settings", "find_target_file"]

# The target path of the configuration file on every target.
CONFIGURATION_TARGET_PATH = "/vtx-rt/system/config.cdf"
# The tool's facts file in a local target folder (processor, OS, OS version, device group).
SETTINGS_FILE_NAME = ".rtplan-target"

PackageArgument = Union[str, Package]
ComponentArgument = Union[str, Component]
StackArgument = Union[str, Stack]


@dataclass
class Check:
    """The result of a validation: ``ok``, the result code, the problem pairs and
    ``blockers``, which the validations of the C interface fill with the requested
    components whose removal is blocked (:meth:`Target.what_breaks` and
    :attr:`Plan.blockers` name the dependents that block them)."""

    code: int
    pairs: List[Pair] = field(default_factory=list)
    blockers: List[Component] = field(default_factory=list)
    operation: str = ""

    @property
    def ok(self) -> bool:
        return self.code == 0

    def __bool__(self) -> bool:
        return self.ok

    def raise_for_refusal(self) -> None:
        """Raises the exception of the refusal; does nothing when accepted."""
        if self.code < 0:
            raise _calls.refusal(self.code, self.operation, self.pairs, self.blockers)


@dataclass
class AddonInfo:
    """The add-ons of a stack for a target: the valid ones, why the others are not valid and
    what the valid ones need (GetAddonInformation)."""

    valid: List[Package]
    invalid: List[Pair]
    needs: List[Pair]


@dataclass
class _Source:
    """How the configuration was made, so that a trial copy can be made the same way."""

    processor: str
    os: str
    os_version: str
    device_group: str
    config_file: str = ""
    reset: bool = False
    ini: Dict[str, str] = field(default_factory=dict)


def read_settings(folder: Path) -> Dict[str, str]:
    """The facts file of a target folder as a dictionary (empty when there is none)."""
    settings: Dict[str, str] = {}
    path = folder / SETTINGS_FILE_NAME
    if not path.exists():
        return settings
    for line in path.read_text(encoding="utf-8", errors="surrogateescape").splitlines():
        line = line.strip(" \t\r")
        if not line or line.startswith("#") or "=" not in line:
            continue
        key, _, value = line.partition("=")
        settings[key.strip(" \t\r")] = value.strip(" \t\r")
    return settings


def find_target_file(folder: Path, target_path: str) -> Optional[Path]:
    """The host file of target_path in a target folder, each part matched exactly first and
    otherwise ignoring letter case; only regular files inside the folder count."""
    root = os.path.realpath(folder)
    current = root
    for part in target_path.replace("\\", "/").split("/"):
        if not part:
            continue
        if part in (".", ".."):
            return None
        candidate = os.path.join(current, part)
        if not os.path.lexists(candidate):
            try:
                names = sorted(n for n in os.listdir(current) if n.casefold() == part.casefold())
            except OSError:
                return None
            if not names:
                return None
            candidate = os.path.join(current, names[0])
        current = candidate
    resolved = os.path.realpath(current)
    if not resolved.startswith(root + os.sep) or not os.path.isfile(resolved):
        return None
    return Path(resolved)


class Target:
    """A target's software. Make one with :meth:`new`, :meth:`load` or :meth:`open`.

    Names of packages and components are GUIDs or titles, matched ignoring case, optionally
    "NAME@VERSION"; Package and Component objects are accepted too."""

    def __init__(self, handle: int, source: _Source, folder: Optional[Path] = None,
                 catalogue: Optional[Catalogue] = None) -> None:
        self._handle: Optional[int] = handle
        self._source = source
        self._generation = 0
        self._state_folder: Optional[str] = None
        self._track = True
        self.folder = folder
        self.catalogue = catalogue or Catalogue()

    # ---- construction -----------------------------------------------------------------

    @classmethod
    def new(cls, processor: str, os: str, os_version: str,
            device_group: Optional[str] = None) -> "Target":
        """An empty target for a processor (e.g. "ARM7"), OS name and OS version."""
        source = _Source(processor, os, os_version, device_group or "")
        return cls(_make(source), source)

    @classmethod
    def load(cls, config_file: "os.PathLike[str] | str", processor: str = "", os: str = "",
             os_version: str = "", device_group: Optional[str] = None,
             reset: bool = False) -> "Target":
        """A target read from its configuration file (which does not hold the processor,
        OS, OS version or device group: give them here). reset asks for an empty one."""
        source = _Source(processor, os, os_version, device_group or "",
                         config_file=str(Path(config_file).absolute()), reset=reset)
        return cls(_make(source), source)

    @classmethod
    def open(cls, folder: "os.PathLike[str] | str", processor: Optional[str] = None,
             os: Optional[str] = None, os_version: Optional[str] = None,
             device_group: Optional[str] = None) -> "Target":
        """A local target folder as the tool reads it (doc/target-folder.md): the facts from
        its .rtplan-target, its /vtx-rt/system/config.cdf when present (otherwise the target
        is new), and every INI file of the folder that a catalogue package or an installed
        component merges into. Arguments given here win over the facts file. Reading takes
        no lock, as with the tool's read-only commands; changes are carried out by the tool
        (Plan.apply, Change.apply), which locks the folder."""
        path = Path(folder).absolute()
        if not path.is_dir():
            raise FileNotFoundError("not a target folder: %s (make one with: rtplan init-target)"
                                    % path)
        facts = read_settings(path)
        config = find_target_file(path, CONFIGURATION_TARGET_PATH)
        source = _Source(
            processor if processor is not None else facts.get("processor", ""),
            os if os is not None else facts.get("os", ""),
            os_version if os_version is not None else facts.get("os-version", ""),
            device_group if device_group is not None else facts.get("device-group", ""),
            config_file=str(config) if config else "")
        target = cls(_make(source), source, folder=path)
        try:
            names = ini_files_of(list(target.catalogue.packages()) + list(target.components))
            for name in names:
                found = find_target_file(path, name)
                if found is None:
                    continue
                text = found.read_bytes()
                if text:
                    target._load_ini(name, text)
        except BaseException:
            target.close()
            raise
        return target

    # ---- lifetime -----------------------------------------------------------------------

    def close(self) -> None:
        """Releases the configuration; later use of the target or its handles raises."""
        if self._handle is not None:
            handle, self._handle = self._handle, None
            _library.call("DestroyConfiguration", handle)
        if self._state_folder is not None:
            shutil.rmtree(self._state_folder, ignore_errors=True)
            self._state_folder = None

    @property
    def closed(self) -> bool:
        return self._handle is None

    def __enter__(self) -> "Target":
        self._check_open()
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:
            pass

    def _check_open(self) -> int:
        if self._handle is None:
            raise ClosedError("the target's configuration was released (the target is closed)")
        return self._handle

    @property
    def handle(self) -> int:
        """The configuration handle (raises once closed)."""
        return self._check_open()

    def __repr__(self) -> str:
        state = "closed" if self.closed else "%d components" % len(self.components)
        where = " " + str(self.folder) if self.folder else ""
        return "<Target %s %s %s%s: %s>" % (self.processor, self.os, self.os_version, where,
                                            state)

    # ---- description ----------------------------------------------------------------------

    @property
    def unfinished_change(self) -> bool:
        """For a target opened from a folder: whether an earlier run of a script did not
        finish there (an undo folder or a config.old is left); run `rtplan recover DIR`."""
        if self.folder is None:
            return False
        return (self.folder / ".rtplan-undo").exists() or find_target_file(
            self.folder, "/vtx-rt/system/config.old") is not None

    @property
    def processor(self) -> str:
        return self._source.processor

    @property
    def os(self) -> str:
        return self._source.os

    @property
    def os_version(self) -> str:
        return self._source.os_version

    @property
    def device_group(self) -> str:
        return self._source.device_group

    def set_device_group(self, group: str) -> None:
        """Sets the target's device group."""
        _calls.raise_for(_library.call("SetDeviceGroup", self.handle, encode(group)),
                         "SetDeviceGroup")
        self._source.device_group = group

    def load_ini(self, name: str, text: Union[str, bytes]) -> None:
        """Gives the current content of the target's INI file name (a target path, e.g.
        "/vtx-rt.ini"), so that a change merges into it."""
        self._load_ini(name, text.encode("utf-8", "surrogateescape") if isinstance(text, str)
                       else text)

    def _load_ini(self, name: str, text: bytes) -> None:
        _calls.raise_for(_library.call("LoadINIData", self.handle, encode(name), text),
                         "LoadINIData " + name)
        self._source.ini[name] = _calls.decode(text)

    @property
    def ini_documents(self) -> Dict[str, str]:
        """The INI documents handed to the library, by target path."""
        return dict(self._source.ini)

    # ---- queries ------------------------------------------------------------------------

    def _component(self, handle: int) -> Component:
        return Component(handle, self)

    def _component_handles(self) -> List[int]:
        handle = self.handle
        return _calls.handles_call(lambda array, count: _library.call(
            "ListComponents", handle, array, count))

    def _current_handle(self, component: Component) -> int:
        for handle in self._component_handles():
            code, text = _calls.text_call(lambda address, size, h=handle: _library.call(
                "GetComponentInfo", h, address, size))
            if code == 0 and _calls.parse_component_info(text) == component.info:
                return handle
        raise ClosedError("%s is no longer installed on the target" % component.identity.display)

    @property
    def components(self) -> List[Component]:
        """The installed components."""
        return [self._component(handle) for handle in self._component_handles()]

    def component(self, name: ComponentArgument) -> Component:
        """The installed component named by GUID or title (ignoring case)."""
        if isinstance(name, Component):
            name.handle  # alive and of this target
            return name
        return pick(name, self.components, lambda c: c.identity, "installed component")

    def package(self, name: PackageArgument) -> Package:
        """The catalogue package named, preferring the variants that fit this target."""
        if isinstance(name, Package):
            return name
        return self.catalogue.find(name, target=self)

    @property
    def stack(self) -> Optional[Stack]:
        """The target's current software stack, or None."""
        current = ctypes.c_void_p()
        handle = self.handle
        _calls.raise_for(_library.call("ListSoftwareStacks", handle, ctypes.byref(current),
                                       _calls.handle_array([]), -1, 0), "ListSoftwareStacks")
        return Stack(current.value, holder=self) if current.value else None

    def stacks(self, all: bool = False) -> List[Stack]:
        """The stacks offered for the target (all: every stack of the catalogue)."""
        handle = self.handle
        current = ctypes.c_void_p()
        handles = _calls.handles_call(lambda array, count: _library.call(
            "ListSoftwareStacks", handle, ctypes.byref(current), array, count, 1 if all else 0))
        return [Stack(h) for h in handles]

    def _stack(self, stack: StackArgument) -> Stack:
        if isinstance(stack, Stack):
            return stack
        return _pick_stack(self.stacks(all=True), stack)

    def addons(self, stack: StackArgument) -> AddonInfo:
        """The add-ons of a stack for this target."""
        handle, chosen = self.handle, self._stack(stack)
        text1, text2 = _calls.TextBuffer(_calls.PROBLEM_BUFFER_SIZE), _calls.TextBuffer(
            _calls.PROBLEM_BUFFER_SIZE)
        valid = _calls.handles_call(lambda array, count: _library.call(
            "GetAddonInformation", handle, chosen.handle, array, count, text1.address,
            text1.size, text2.address, text2.size))
        return AddonInfo([Package(h) for h in valid], _calls.parse_pairs(text1.lines()),
                         _calls.parse_pairs(text2.lines()))

    @property
    def sections(self) -> List[Section]:
        """The catalogue's sections followed by the target's own."""
        return read_sections(self.handle)

    def linked(self, item: Union[ComponentArgument, PackageArgument], requirements: bool = False,
               visible_only: bool = False, all_links: bool = False,
               with_packages: Sequence[PackageArgument] = (),
               without: Sequence[ComponentArgument] = ()) -> List[ComponentBase]:
        """What hangs together with an installed component or a package within the packages
        selected for installation (with_packages) and the components selected for removal
        (without): what needs it, or with requirements what it needs
        (FindLinkedComponents). Returns packages first, then components."""
        chosen: ComponentBase
        if isinstance(item, (Component, Package)):
            chosen = item
        else:
            try:
                chosen = self.component(item)
            except LookupError:
                chosen = self.package(item)
        packages = [self.package(p) for p in with_packages]
        components = [self.component(c) for c in without]
        size = len(self.catalogue.packages()) + len(self.components) + 1
        package_array = _calls.handle_array([p.handle for p in packages] + [None] * size)
        component_array = _calls.handle_array([c.handle for c in components] + [None] * size)
        flags = (1 if requirements else 0) | (2 if visible_only else 0) | (4 if all_links else 0)
        count = _calls.raise_for(_library.call(
            "FindLinkedComponents", chosen.handle, self.handle, flags, package_array,
            size + len(packages), component_array, size + len(components)),
            "FindLinkedComponents")
        result: List[ComponentBase] = []
        for index in range(size + len(packages)):
            if package_array[index]:
                result.append(Package(package_array[index]))
        for index in range(size + len(components)):
            if component_array[index]:
                result.append(self._component(component_array[index]))
        assert len(result) == count
        return result

    # ---- checks ---------------------------------------------------------------------------

    def _request(self, install: Sequence[PackageArgument],
                 remove: Sequence[ComponentArgument]) -> Tuple[List[Package], List[Component]]:
        return [self.package(p) for p in install], [self.component(c) for c in remove]

    def check_install(self, packages: Sequence[PackageArgument]) -> Check:
        """Whether the packages could be installed, changing nothing (ValidateInstall)."""
        chosen = [self.package(p) for p in packages]
        handle, array = self.handle, _calls.handle_array([p.handle for p in chosen])
        code, pairs = _calls.pairs_call(lambda address, size: _library.call(
            "ValidateInstall", handle, array, len(chosen), address, size))
        return Check(code, pairs, operation="check install")

    def check_uninstall(self, components: Sequence[ComponentArgument]) -> Check:
        """Whether the components could be removed, changing nothing (ValidateUnInstall)."""
        chosen = [self.component(c) for c in components]
        blockers = self._blocker_array(0, len(chosen))
        code = _library.call("ValidateUnInstall", self.handle,
                             _calls.handle_array([c.handle for c in chosen]), len(chosen),
                             blockers, len(blockers))
        return Check(code, blockers=self._handles_in(blockers), operation="check uninstall")

    def check_change(self, remove: Sequence[ComponentArgument] = (),
                     install: Sequence[PackageArgument] = ()) -> Check:
        """Whether removing and installing in one change could be done (ValidateChange)."""
        packages, components = self._request(install, remove)
        handle = self.handle
        removed = _calls.handle_array([c.handle for c in components])
        added = _calls.handle_array([p.handle for p in packages])
        blockers = self._blocker_array(len(packages), len(components))
        code, pairs = _calls.pairs_call(lambda address, size: _library.call(
            "ValidateChange", handle, removed, len(components), added, len(packages), blockers,
            len(blockers), address, size))
        return Check(code, pairs, self._handles_in(blockers), operation="check change")

    def verify_stack(self, stack: StackArgument, addons: Sequence[PackageArgument] = ()) -> tuple:
        """Whether a stack with add-ons could be applied: (Check, components it would remove,
        packages it requires) (VerifySoftwareStackWithAddons)."""
        chosen = self._stack(stack)
        packages = [self.package(p) for p in addons]
        size_ = len(self.catalogue.packages()) + len(self.components) + 1
        first, second = _calls.handle_array([None] * size_), _calls.handle_array([None] * size_)
        handle, addon_array = self.handle, _calls.handle_array([p.handle for p in packages])
        code, pairs = _calls.pairs_call(lambda address, size: _library.call(
            "VerifySoftwareStackWithAddons", handle, chosen.handle, first, size_, second, size_,
            addon_array, len(packages), address, size))
        removed = self._handles_in(first)
        required = [Package(h) for h in second if h]
        return (Check(code, pairs, operation="stack verify"),
                removed, required)

    def _blocker_array(self, installs: int, removals: int) -> object:
        # A removal blocked by several dependents is stored once per dependent, and a
        # change stores its blockers after as many elements as it was given packages.
        return _calls.handle_array([None] * (installs + max(1, removals) * len(self.components)
                                             + 1))

    def _handles_in(self, array: Sequence[Optional[int]]) -> List[Component]:
        return [self._component(handle) for handle in array if handle]

    # ---- plans ----------------------------------------------------------------------------

    def plan(self, install: Sequence[PackageArgument] = (), remove: Sequence[ComponentArgument] = (),
             stack: Optional[StackArgument] = None,
             addons: Sequence[PackageArgument] = ()) -> Plan:
        """The plan of a request, changing nothing: verdict, result code, the change as a
        diff with reasons, and for a refusal the explanation and the checked fixes. A stack
        excludes install and remove."""
        if stack is not None and (install or remove):
            raise InvalidArgumentsError("a stack request takes add-ons, not install or remove")
        packages, components = self._request(install, remove)
        chosen_stack = self._stack(stack) if stack is not None else None
        chosen_addons = [self.package(p) for p in addons]
        plan = trial_plan(self, packages, components, chosen_stack, chosen_addons)
        plan.target = self
        plan.request = request_words(packages, components, chosen_stack, chosen_addons)
        if not plan.ok:
            plan.pairs = self._validate(packages, components, chosen_stack, chosen_addons).pairs
        return plan

    def _validate(self, install: Sequence[Package], remove: Sequence[Component],
                  stack: Optional[Stack], addons: Sequence[Package]) -> Check:
        # The validation of the C interface that answers the same request.
        if stack is not None:
            return self.verify_stack(stack, addons)[0]
        if remove and install:
            return self.check_change(remove, install)
        if remove:
            return self.check_uninstall(remove)
        return self.check_install(install)

    def why(self, component: ComponentArgument) -> Why:
        """Why component is installed: the chains of installed components that need it, from
        a Visible root down, each link with its dependency kind and bound. Needs the
        library's extension interface (else :class:`rtplan.MissingExportError`)."""
        handle = self.package(component).handle if isinstance(component, Package) else \
            self.component(component).handle
        return Why.read(explanation_call("rtplan_why", self.handle, handle))

    def why_not(self, package: PackageArgument) -> WhyNot:
        """Why package cannot be installed alone: the tree down to each need that cannot be
        met, every candidate looked at and why it was passed over, and the checked fixes."""
        chosen = self.package(package)
        return WhyNot.read(explanation_call("rtplan_why_not", self.handle, chosen.handle))

    def what_breaks(self, component: ComponentArgument) -> WhatBreaks:
        """What removing component takes along and what blocks it, with the checked fixes."""
        chosen = self.component(component)
        return WhatBreaks.read(explanation_call("rtplan_what_breaks", self.handle, chosen.handle))

    # ---- changes --------------------------------------------------------------------------

    def _changed(self) -> None:
        # After every call that may have changed the configuration: a failed output can
        # leave it changed too, so components find their handles again on their next use.
        self._generation += 1

    def _finish(self, script: str, request: List[str]) -> Change:
        # The configuration file the change wrote is what the target now is: a copy of it
        # (and the changed INI documents) is what duplicate() starts from.
        change = Change(script, self, request,
                        [(c.name, c.version) for c in self.components])
        written = change.configuration_file
        if not self._track:
            return change
        if written and os.path.exists(written):
            if self._state_folder is None:
                self._state_folder = tempfile.mkdtemp(prefix="rtplan-state-")
            copy = os.path.join(self._state_folder, "config-%d.cdf" % self._generation)
            shutil.copyfile(written, copy)
            self._source.config_file, self._source.reset = copy, False
        for target_path, host_path in change.output_files.items():
            if host_path != written and os.path.exists(host_path):
                text = Path(host_path).read_bytes()
                if text:
                    self._source.ini[target_path] = _calls.decode(text)
        return change

    def install(self, *packages: PackageArgument, out: Optional[str] = None) -> Change:
        """Installs packages and writes the target output (into out, default the temporary
        folder). Raises the refusal's exception."""
        chosen = [self.package(p) for p in _flatten(packages)]
        script, problems = _calls.TextBuffer(_calls.SCRIPT_BUFFER_SIZE, b"\0"), _calls.TextBuffer(
            _calls.PROBLEM_BUFFER_SIZE)
        with output_folder(out):
            code = _library.call("Install", self.handle,
                                 _calls.handle_array([p.handle for p in chosen]), len(chosen),
                                 script.address, script.size, problems.address, problems.size)
            self._changed()
            _calls.raise_for(code, "install", _calls.parse_pairs(problems.lines()))
        return self._finish(script.raw(), request_words(chosen, [], None, []))

    def uninstall(self, *components: ComponentArgument, out: Optional[str] = None) -> Change:
        """Removes installed components and writes the target output."""
        chosen = [self.component(c) for c in _flatten(components)]
        script = _calls.TextBuffer(_calls.SCRIPT_BUFFER_SIZE, b"\0")
        blockers = self._blocker_array(0, len(chosen))
        with output_folder(out):
            code = _library.call("Uninstall", self.handle,
                                 _calls.handle_array([c.handle for c in chosen]), len(chosen),
                                 script.address, script.size, blockers, len(blockers))
            self._changed()
            if code < 0:
                raise _calls.refusal(code, "uninstall", blockers=self._handles_in(blockers))
        return self._finish(script.raw(), request_words([], chosen, None, []))

    def change(self, remove: Sequence[ComponentArgument] = (),
               install: Sequence[PackageArgument] = (), out: Optional[str] = None) -> Change:
        """Removes and installs in one change and writes the target output."""
        packages, components = self._request(install, remove)
        script = _calls.TextBuffer(_calls.SCRIPT_BUFFER_SIZE, b"\0")
        problems = _calls.TextBuffer(_calls.PROBLEM_BUFFER_SIZE)
        blockers = self._blocker_array(len(packages), len(components))
        with output_folder(out):
            code = _library.call("Change", self.handle,
                                 _calls.handle_array([c.handle for c in components]), len(components),
                                 _calls.handle_array([p.handle for p in packages]), len(packages),
                                 blockers, len(blockers), problems.address, problems.size,
                                 script.address, script.size)
            self._changed()
            if code < 0:
                raise _calls.refusal(code, "change", _calls.parse_pairs(problems.lines()),
                                     self._handles_in(blockers))
        return self._finish(script.raw(), request_words(packages, components, None, [],
                                                         change=True))

    def uninstall_all(self, out: Optional[str] = None) -> Change:
        """Removes every installed component and writes the target output."""
        script = _calls.TextBuffer(_calls.SCRIPT_BUFFER_SIZE, b"\0")
        with output_folder(out):
            code = _library.call("UninstallAll", self.handle, script.address, script.size)
            self._changed()
            _calls.raise_for(code, "uninstall all")
        return self._finish(script.raw(), ["uninstall-all"])

    def apply_stack(self, stack: StackArgument, addons: Sequence[PackageArgument] = (),
                    out: Optional[str] = None) -> Change:
        """Makes the target's software exactly the stack plus the add-ons."""
        chosen = self._stack(stack)
        packages = [self.package(p) for p in addons]
        script = _calls.TextBuffer(_calls.SCRIPT_BUFFER_SIZE, b"\0")
        problems = _calls.TextBuffer(_calls.PROBLEM_BUFFER_SIZE)
        with output_folder(out):
            code = _library.call("ApplySoftwareStackWithAddons", self.handle, chosen.handle,
                                 _calls.handle_array([p.handle for p in packages]), len(packages),
                                 problems.address, problems.size, script.address, script.size)
            self._changed()
            _calls.raise_for(code, "stack apply", _calls.parse_pairs(problems.lines()))
        return self._finish(script.raw(), request_words([], [], chosen, packages))

    def duplicate(self, track: bool = True) -> "Target":
        """A second configuration that holds what this one holds now, with the same INI
        documents; changes to either leave the other alone. track=False: a throw-away copy
        whose own changes are not kept for further duplicates."""
        copy = Target(_make(self._source), _Source(**{**self._source.__dict__, "ini": {}}),
                      folder=self.folder, catalogue=self.catalogue)
        copy._track = track
        for name, text in self._source.ini.items():
            copy.load_ini(name, text)
        return copy


def _exact(item: ComponentBase) -> str:
    """The tool's name of exactly this package or component: its GUID@VERSION."""
    return item.name + "@" + item.version if item.version else item.name


def request_words(install: Sequence[ComponentBase], remove: Sequence[ComponentBase],
                  stack: Optional[Stack], addons: Sequence[ComponentBase],
                  change: bool = False) -> List[str]:
    """The tool's command for a request, naming exactly the packages and components chosen:
    install, uninstall, change (both lists, or change=True) or stack apply."""
    if stack is not None:
        return ["stack", "apply", stack.name] + [w for p in addons for w in ("--addon", _exact(p))]
    if change or (install and remove):
        return ["change"] + [w for c in remove for w in ("--remove", _exact(c))] + [
            w for p in install for w in ("--add", _exact(p))]
    if remove:
        return ["uninstall"] + [_exact(c) for c in remove]
    return ["install"] + [_exact(p) for p in install]


def _flatten(items: Sequence) -> List:
    flat: List = []
    for item in items:
        if isinstance(item, (list, tuple)):
            flat.extend(item)
        else:
            flat.append(item)
    return flat


def _make(source: _Source) -> int:
    if source.config_file:
        out = ctypes.c_void_p()
        code = _library.call("LoadConfiguration", encode(source.config_file),
                             encode(source.processor), encode(source.os),
                             encode(source.os_version), 1 if source.reset else 0,
                             ctypes.byref(out))
        _calls.raise_for(code, "load " + source.config_file)
        handle = out.value
    else:
        handle = _library.call("NewConfiguration", encode(source.processor), encode(source.os),
                               encode(source.os_version))
        if not handle:
            raise _calls.refusal(-1, "new configuration")
    if source.device_group:
        _library.call("SetDeviceGroup", handle, encode(source.device_group))
    return int(handle)


@contextmanager
def output_folder(out: Optional[str]) -> Iterator[None]:
    """Points the library's temporary folder (TMPDIR, read afresh for every output) at out
    for the calls inside, under the process-wide lock."""
    with _library.lock:
        if out is None:
            yield
            return
        os.makedirs(out, exist_ok=True)
        before = os.environ.get("TMPDIR")
        os.environ["TMPDIR"] = os.path.abspath(out)
        try:
            yield
        finally:
            if before is None:
                del os.environ["TMPDIR"]
            else:
                os.environ["TMPDIR"] = before

