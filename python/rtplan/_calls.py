# SPDX-License-Identifier: Apache-2.0
"""The caller's side of the library's buffer conventions (padded text, raw text, pair lists,
handle arrays), the texts it hands out read into Python values, and refusals turned into
exceptions."""

from __future__ import annotations

import ctypes
import json
from dataclasses import dataclass, field
from typing import Any, Callable, Dict, List, Optional, Sequence

from . import _library
from .documents import LastError
from .errors import Error, Identity, Pair, error_for

# Problem lists and script paths of calls that change the configuration cannot be asked for
# again with a larger buffer; these sizes hold anything the library writes.
PROBLEM_BUFFER_SIZE = 1 << 20
SCRIPT_BUFFER_SIZE = 1 << 16
_LARGEST = 1 << 26

OK = 0
BUFFER_OVERFLOW = -10


def _find_memrchr() -> Optional[Callable[..., int]]:
    # The C library's memrchr, where it has one, finds the end of the text in large buffers.
    try:
        function = ctypes.CDLL(None).memrchr
    except (AttributeError, OSError):
        return None
    function.restype = ctypes.c_void_p
    function.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_size_t]
    return function


_memrchr = _find_memrchr()


def encode(text: str) -> bytes:
    """A Python string as the library's 8-bit bytes (UTF-8; undecodable bytes read earlier
    go back unchanged)."""
    return text.encode("utf-8", "surrogateescape")


def decode(data: bytes) -> str:
    return data.decode("utf-8", "surrogateescape")


class TextBuffer:
    """size bytes of a fill byte followed by a NUL: space-filled for padded text and pair
    lists, zero-filled for raw text."""

    def __init__(self, size: int, fill: bytes = b" ") -> None:
        self.size = size
        self.data = ctypes.create_string_buffer(size + 1)
        if fill != b"\0":
            ctypes.memset(self.data, fill[0], size)

    @property
    def address(self) -> int:
        return ctypes.addressof(self.data)

    def lines(self) -> str:
        """The lines written into a space-filled buffer, without the padding."""
        if _memrchr is not None:
            # Only padding follows the last line feed: find it without copying the buffer.
            found = _memrchr(self.address, 10, self.size)
            if not found:
                return ""
            raw = ctypes.string_at(self.address, found - self.address + 1)
            end = raw.find(b"\0")
            if end < 0:
                return decode(raw)
            raw = raw[:end]
        else:
            raw = self.data.value
        last = raw.rfind(b"\n")
        return decode(raw[: last + 1]) if last >= 0 else ""

    def raw(self) -> str:
        """The text up to the first NUL (raw text into a zero-filled buffer)."""
        return decode(self.data.value)


def text_call(fill: Callable[[int, int], int]) -> tuple:
    """Calls fill(address, size) with a space-filled buffer, doubling the size while it
    returns BufferOverflow. Only for exports that change nothing. Returns (code, text)."""
    size = 4096
    while True:
        buffer = TextBuffer(size)
        code = fill(buffer.address, size)
        if code == BUFFER_OVERFLOW and size < _LARGEST:
            size *= 2
            continue
        return code, buffer.lines()


def pairs_call(fill: Callable[[int, int], int]) -> tuple:
    """Calls fill(address, size) for a validation that writes a pair list and returns its own
    code: a pair list that does not fit is cut at a line without a sign, so the call is
    repeated with a larger buffer while the text fills more than half of it. Only for exports
    that change nothing. Returns (code, pairs)."""
    size = 1 << 16
    while True:
        buffer = TextBuffer(size)
        code = fill(buffer.address, size)
        text = buffer.lines()
        if len(text) > size // 2 and size < _LARGEST:
            size *= 2
            continue
        return code, parse_pairs(text)


def handle_array(handles: Sequence[Optional[int]]) -> Any:
    """A C array of handle pointers holding handles (at least one slot, so it is never null)."""
    array = (ctypes.c_void_p * max(1, len(handles)))()
    for index, handle in enumerate(handles):
        array[index] = handle
    return array


def handles_call(fill: Callable[[Any, int], int]) -> List[int]:
    """Calls fill(array, count) for an export with the overflow or truncate convention,
    doubling count while the array comes back full. Returns the handles written."""
    count = 64
    while True:
        array = (ctypes.c_void_p * count)()
        result = fill(array, count)
        if (result == BUFFER_OVERFLOW or result == count) and count < (1 << 24):
            count *= 2
            continue
        if result < 0:
            raise_for(result, "listing")
        return [array[index] for index in range(result)]


def message(code: int) -> str:
    """The library's message for code (ErrorLookup); empty for the codes that have none."""
    buffer = ctypes.create_string_buffer(256)
    _library.call("ErrorLookup", code, ctypes.addressof(buffer), 255)
    return decode(buffer.value)


def last_error() -> Optional[LastError]:
    """The library's record of the last failing call in this thread (rtplan_last_error):
    the function, code, operation, path, the system's error text and the limit hit; None
    before any failure or when the library does not export it."""
    if not _library.has_export("rtplan_last_error"):
        return None
    try:
        document = json_call(lambda address, size: _library.call("rtplan_last_error", address,
                                                                 size), with_detail=False)
    except (Error, ValueError):
        return None
    return LastError.read(document) if document.get("function") else None


def _failure_of(record: Optional[LastError]) -> Dict[str, Any]:
    # The keyword arguments of an exception that carry the library's record.
    return {"detail": record.text, "failure": record} if record is not None else {}


def refusal(code: int, operation: str, pairs: Sequence[Pair] = (),
            blockers: Sequence[object] = ()) -> Error:
    """The exception for a negative result code, with the library's message and detail."""
    return error_for(code, message(code), pairs=pairs, blockers=blockers, operation=operation,
                     **_failure_of(last_error()))


def raise_for(code: int, operation: str, pairs: Sequence[Pair] = (),
              blockers: Sequence[object] = ()) -> int:
    """Raises the exception of code when it is negative; returns code otherwise."""
    if code < 0:
        raise refusal(code, operation, pairs, blockers)
    return code


_json_size = [1 << 16]


def json_call(fill: Callable[[int, int], int], with_detail: bool = True) -> Any:
    """Calls an extension export with the snprintf convention (the needed length is returned,
    the text written NUL-terminated only when it fits) and reads its JSON document."""
    # A document too large for the buffer costs the whole question again, so the buffer
    # starts at the largest size needed so far.
    size = _json_size[0]
    while True:
        buffer = ctypes.create_string_buffer(size)
        needed = fill(ctypes.addressof(buffer), size)
        if needed < 0:
            raise error_for(needed, message(needed),
                            **(_failure_of(last_error()) if with_detail else {}))
        if needed >= size:
            size = needed + 1
            _json_size[0] = max(_json_size[0], size)
            continue
        return json.loads(buffer.value.decode("utf-8"))


# ---- the library's texts --------------------------------------------------------------------

def _all_lines(text: str) -> List[str]:
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def _field(fields: List[str], index: int) -> str:
    return fields[index] if index < len(fields) else ""


def parse_pairs(text: str) -> List[Pair]:
    """A pair list: one line per pair, six TAB-separated fields."""
    pairs = []
    for line in _all_lines(text):
        if not line:
            continue
        f = line.split("\t")
        pairs.append(Pair(Identity(_field(f, 0), _field(f, 1), _field(f, 2)),
                          Identity(_field(f, 3), _field(f, 4), _field(f, 5))))
    return pairs


@dataclass(frozen=True)
class OsEntry:
    """An operating system a package works on, with the oldest version it needs ("" for
    any)."""

    name: str
    version: str


@dataclass(frozen=True)
class ComponentInfo:
    """The description of a package or component (GetComponentInfo)."""

    identity: Identity
    processors: List[str] = field(default_factory=list)
    os: List[OsEntry] = field(default_factory=list)
    visibility: str = ""
    abstract: str = ""
    device_classes: List[str] = field(default_factory=list)
    version_hidden: bool = False
    oldest_compatible_version: str = ""


def _split(text: str, separator: str) -> List[str]:
    return text.split(separator) if text else []


def parse_component_info(text: str) -> ComponentInfo:
    """The ten lines: name, title, version, processors, OS entries, visibility, abstract,
    device classes, "version_hidden" or not, oldest compatible version."""
    lines = _all_lines(text) + [""] * 10
    entries = []
    for entry in _split(lines[4], ","):
        name, space, version = entry.rpartition(" ")
        entries.append(OsEntry(name, version) if space else OsEntry(entry, ""))
    return ComponentInfo(
        identity=Identity(lines[0], lines[2], lines[1]),
        processors=_split(lines[3], ","),
        os=entries,
        visibility=lines[5],
        abstract=lines[6],
        device_classes=_split(lines[7], ","),
        version_hidden=lines[8] == "version_hidden",
        oldest_compatible_version=lines[9],
    )


@dataclass(frozen=True)
class Feature:
    """A feature of a package, component or section: a name, a version and how it is
    selected ("YES", "NO", "TARGET", "YESDEPS")."""

    name: str
    version: str
    select: str


def parse_features(text: str) -> List[Feature]:
    features = []
    for line in _all_lines(text):
        if line:
            f = line.split("\t")
            features.append(Feature(_field(f, 0), _field(f, 1), _field(f, 2)))
    return features


def parse_section_info(text: str) -> tuple:
    """(identity, abstract, features) of a section description."""
    lines = _all_lines(text)
    head = lines[0].split("\t") if lines else []
    identity = Identity(_field(head, 0), _field(head, 1), _field(head, 2))
    return identity, _field(head, 3), parse_features("\n".join(lines[1:]) + "\n")


@dataclass(frozen=True)
class StackItem:
    """An item of a software stack: the package it names and its kind ("REQUIRED",
    "ADDON", "ADDONDEP")."""

    identity: Identity
    kind: str


def parse_stack_info(text: str) -> Dict[str, Any]:
    lines = _all_lines(text) + [""] * 5
    items = []
    for line in lines[5:]:
        if line:
            f = line.split("\t")
            items.append(StackItem(Identity(_field(f, 0), _field(f, 1), _field(f, 2)),
                                   _field(f, 3)))
    return {"name": lines[0], "title": lines[1], "abstract": lines[2], "type": lines[3],
            "group": lines[4], "items": items}


def split_lines(text: str) -> List[str]:
    return [line.rstrip("\r") for line in _all_lines(text) if line.rstrip("\r")]
