# SPDX-License-Identifier: Apache-2.0
"""Finds and loads librtplan, declares the C signatures of its exports and holds the one lock
that serialises every call into it."""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import threading
from pathlib import Path
from typing import Any, Callable, List, Optional

__all__ = ["LibraryNotFoundError", "library", "lock", "has_export", "library_path"]

# The library serves one call at a time per process; every call of the package holds this lock.
# Parallel work uses processes (see rtplan.fleet).
lock = threading.RLock()


def _renew_lock() -> None:
    global lock
    lock = threading.RLock()


# A process forked while another thread is inside the library would start with the library
# half way through a call: fork waits for the lock, and the child starts with a free one.
if hasattr(os, "register_at_fork"):
    os.register_at_fork(before=lambda: lock.acquire(), after_in_parent=lambda: lock.release(),
                        after_in_child=_renew_lock)

_handle = ctypes.c_void_p
_handles = ctypes.POINTER(ctypes.c_void_p)
_text = ctypes.c_char_p
_buffer = ctypes.c_void_p  # writable caller buffers are passed by address
_i32 = ctypes.c_int32

# Argument and result types of the 33 exports of include/rtplan.h.
_SIGNATURES: dict = {
    "AddPackages": (_i32, [_text]),
    "FindPackages": (_i32, [_text]),
    "ListPackagesWGroup": (_i32, [_text, _text, _text, _handles, _i32]),
    "ListPackages": (_i32, [_text, _text, _handles, _i32]),
    "GetComponentInfo": (_i32, [_handle, _buffer, _i32]),
    "ListDependencies": (_i32, [_handle, _buffer, _i32]),
    "GetFeatures": (_i32, [_handle, _buffer, _i32]),
    "GetSections": (_i32, [_handle, _handles, _i32]),
    "GetSectionInfo": (_i32, [_handle, _buffer, _i32]),
    "GetLinkedComponents": (_i32, [_handle, _i32, _text, _handles, _i32]),
    "FindLinkedComponents": (_i32, [_handle, _handle, ctypes.c_uint, _handles, _i32, _handles, _i32]),
    "NewConfiguration": (_handle, [_text, _text, _text]),
    "LoadConfiguration": (_i32, [_text, _text, _text, _text, _i32, ctypes.POINTER(ctypes.c_void_p)]),
    "SetDeviceGroup": (_i32, [_handle, _text]),
    "LoadINIData": (_i32, [_handle, _text, _text]),
    "DestroyConfiguration": (_i32, [_handle]),
    "ListComponents": (_i32, [_handle, _handles, _i32]),
    "ValidateInstall": (_i32, [_handle, _handles, _i32, _buffer, _i32]),
    "ValidateUnInstall": (_i32, [_handle, _handles, _i32, _handles, _i32]),
    "ValidateChange": (_i32, [_handle, _handles, _i32, _handles, _i32, _handles, _i32, _buffer, _i32]),
    "Install": (_i32, [_handle, _handles, _i32, _buffer, _i32, _buffer, _i32]),
    "Uninstall": (_i32, [_handle, _handles, _i32, _buffer, _i32, _handles, _i32]),
    "Change": (_i32, [_handle, _handles, _i32, _handles, _i32, _handles, _i32, _buffer, _i32, _buffer, _i32]),
    "UninstallAll": (_i32, [_handle, _buffer, _i32]),
    "ListINIFiles": (_i32, [_handles, _i32, _buffer, _i32]),
    "ListSoftwareStacks": (_i32, [_handle, ctypes.POINTER(ctypes.c_void_p), _handles, _i32, _i32]),
    "GetSoftwareStackInfo": (_i32, [_handle, _buffer, _i32]),
    "GetAddonInformation": (_i32, [_handle, _handle, _handles, _i32, _buffer, _i32, _buffer, _i32]),
    "VerifySoftwareStackWithAddons": (
        _i32, [_handle, _handle, _handles, _i32, _handles, _i32, _handles, _i32, _buffer, _i32]),
    "VerifySoftwareStack": (_i32, [_handle, _handle, _handles, _i32, _handles, _i32, _buffer, _i32]),
    "ApplySoftwareStackWithAddons": (_i32, [_handle, _handle, _handles, _i32, _buffer, _i32, _buffer, _i32]),
    "ApplySoftwareStack": (_i32, [_handle, _handle, _buffer, _i32, _buffer, _i32]),
    "ErrorLookup": (None, [_i32, _buffer, _i32]),
}

# The extension exports of include/rtplan_ext.h this package uses when the library has them:
# documents come back as JSON in a caller buffer, the needed length is returned.
_EXTENSION_SIGNATURES: dict = {
    "rtplan_plan_change": (
        _i32, [_handle, _handles, _i32, _handles, _i32, _handle, _handles, _i32, _buffer, _i32]),
    "rtplan_why": (_i32, [_handle, _handle, _buffer, _i32]),
    "rtplan_why_not": (_i32, [_handle, _handle, _buffer, _i32]),
    "rtplan_what_breaks": (_i32, [_handle, _handle, _buffer, _i32]),
    "rtplan_last_error": (_i32, [_buffer, _i32]),
}

LIBRARY_NAME = "librtplan.so"


class LibraryNotFoundError(OSError):
    """librtplan could not be loaded; ``tried`` lists every place that was looked at."""

    def __init__(self, tried: List[str]) -> None:
        self.tried = tried
        super().__init__("librtplan not found; tried: " + "; ".join(tried))


def _candidates() -> List[tuple]:
    """The places to load the library from, in order: $RTPLAN_LIBRARY, beside the package
    (where cmake --install put it, or librtplan.so in or next to the package folder), the
    system's loader path."""
    found: List[tuple] = []
    from_env = os.environ.get("RTPLAN_LIBRARY")
    if from_env:
        found.append(("RTPLAN_LIBRARY=" + from_env, from_env))
    here = Path(__file__).resolve().parent
    beside = [here / LIBRARY_NAME, here.parent / LIBRARY_NAME]
    try:
        # Written by cmake --install: the installed library, relative to the package.
        from ._location import LIBRARY  # type: ignore[import-not-found]

        beside.insert(0, (here / LIBRARY).resolve())
    except ImportError:
        pass
    for path in beside:
        found.append(("beside the package: " + str(path), str(path) if path.exists() else None))
    system = ctypes.util.find_library("rtplan")
    found.append(("the system loader path (" + (system or "librtplan.so not registered") + ")",
                  system or LIBRARY_NAME))
    return found


_loaded: Optional[ctypes.CDLL] = None
_loaded_path: str = ""


def _declare(lib: ctypes.CDLL) -> None:
    for table in (_SIGNATURES, _EXTENSION_SIGNATURES):
        for name, (result, arguments) in table.items():
            if not hasattr(lib, name):
                continue
            function = getattr(lib, name)
            function.restype = result
            function.argtypes = arguments


def library() -> ctypes.CDLL:
    """The loaded library (loaded on first use)."""
    global _loaded, _loaded_path
    with lock:
        if _loaded is not None:
            return _loaded
        tried: List[str] = []
        for description, path in _candidates():
            if path is None:
                tried.append(description + " (not there)")
                continue
            try:
                lib = ctypes.CDLL(path)
            except OSError as error:
                tried.append(description + " (" + str(error) + ")")
                continue
            if not hasattr(lib, "NewConfiguration"):
                tried.append(description + " (not librtplan: no NewConfiguration)")
                continue
            _declare(lib)
            _loaded, _loaded_path = lib, path
            return lib
        raise LibraryNotFoundError(tried)


def library_path() -> str:
    """The path the library was loaded from."""
    library()
    return _loaded_path


def has_export(name: str) -> bool:
    """Whether the loaded library exports name (the extension exports are optional)."""
    return hasattr(library(), name)


def call(name: str, *arguments: Any) -> Any:
    """Calls one export under the process-wide lock."""
    function: Callable[..., Any] = getattr(library(), name)
    with lock:
        return function(*arguments)
