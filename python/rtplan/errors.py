# SPDX-License-Identifier: Apache-2.0
"""The exceptions of the package: one class per result code of the library under
:class:`Error`, each carrying the code, the library's message, the problem pairs or blockers of
the refusal and the library's detail of the failure when it gives one."""

from __future__ import annotations

from dataclasses import dataclass
from typing import TYPE_CHECKING, Dict, List, Optional, Sequence, Type

if TYPE_CHECKING:
    from .documents import LastError

__all__ = [
    "Error", "InvalidArgumentsError", "HasDependentsError", "DuplicateComponentError",
    "MissingRequiredError", "WrongDeviceError", "WrongOsError", "OsUpdateRequiredError",
    "FileIoError", "CorruptConfigurationError", "BufferOverflowError",
    "UnsupportedFormatVersionError", "InvalidStackError", "IncompleteStackError",
    "StackMissingPackagesError", "AddonNotValidError", "AddonNotInStackError", "InternalError",
    "ClosedError", "ToolError", "Identity", "Pair", "error_for", "error_class", "code_name",
]


@dataclass(frozen=True)
class Identity:
    """A name (often a GUID), a version text and a title, as the library writes them."""

    name: str
    version: str
    title: str

    @property
    def display(self) -> str:
        """The title when there is one, otherwise the name; with the version after it."""
        text = self.title or self.name
        return text + " " + self.version if self.version else text


@dataclass(frozen=True)
class Pair:
    """One line of a problem list: what is needed (or named), then who needs or blocks it."""

    needed: Identity
    holder: Identity

    def __str__(self) -> str:
        return self.holder.display + " needs " + self.needed.display


class Error(Exception):
    """A call the library refused or could not carry out.

    ``code`` is the library's negative result code, ``message`` its message for it,
    ``pairs`` the problem pairs of a refusal, ``blockers`` the installed components that
    block a removal, ``detail`` the library's account of the failure in words and
    ``failure`` the same as a :class:`rtplan.LastError` (operation, path, system error
    text, the limit that was hit) when the library gives one.
    """

    code: int = 0
    name: str = "Error"
    default_message: str = ""

    def __init__(self, message: str = "", *, pairs: Sequence[Pair] = (),
                 blockers: Sequence[object] = (), detail: str = "",
                 operation: str = "", failure: Optional["LastError"] = None) -> None:
        self.message = message or self.default_message
        self.pairs: List[Pair] = list(pairs)
        self.blockers: List[object] = list(blockers)
        self.detail = detail
        self.failure = failure
        self.operation = operation
        super().__init__(self._text())

    def _text(self) -> str:
        text = self.message or self.name
        if self.operation:
            text = self.operation + ": " + text
        if self.detail:
            text += " (" + self.detail + ")"
        for pair in self.pairs:
            text += "\n  " + str(pair)
        for blocker in self.blockers:
            text += "\n  blocked by " + str(blocker)
        return text


def _code_class(code: int, name: str) -> Type[Error]:
    return type(name + "Error", (Error,), {"code": code, "name": name,
                                           "__doc__": "Result code %d (%s)." % (code, name)})


class InvalidArgumentsError(Error):
    """Result code -1: the library rejected the arguments (a dead handle among them)."""

    code = -1
    name = "InvalidArguments"


class HasDependentsError(Error):
    """Result code -2: a removal is blocked by components that need what is removed."""

    code = -2
    name = "HasDependents"


class DuplicateComponentError(Error):
    """Result code -3: two packages of the same component were requested."""

    code = -3
    name = "DuplicateComponent"


class MissingRequiredError(Error):
    """Result code -4: components that an install needs cannot be found."""

    code = -4
    name = "MissingRequired"


class WrongDeviceError(Error):
    """Result code -5: a package does not work on the target's device."""

    code = -5
    name = "WrongDevice"


class WrongOsError(Error):
    """Result code -6: a package does not work on the target's OS."""

    code = -6
    name = "WrongOs"


class OsUpdateRequiredError(Error):
    """Result code -7: the target's OS must be updated first."""

    code = -7
    name = "OsUpdateRequired"


class FileIoError(Error):
    """Result code -8: a file could not be read or written."""

    code = -8
    name = "FileIoError"


class CorruptConfigurationError(Error):
    """Result code -9: the configuration file is corrupt."""

    code = -9
    name = "CorruptConfiguration"


class BufferOverflowError(Error):
    """Result code -10: a result did not fit its buffer."""

    code = -10
    name = "BufferOverflow"


class UnsupportedFormatVersionError(Error):
    """Result code -11: the file's format version is not supported."""

    code = -11
    name = "UnsupportedFormatVersion"


class InvalidStackError(Error):
    """Result code -12: the software stack cannot be used on this target."""

    code = -12
    name = "InvalidStack"


class IncompleteStackError(Error):
    """Result code -13: the software stack is incomplete."""

    code = -13
    name = "IncompleteStack"


class StackMissingPackagesError(Error):
    """Result code -14: packages the stack names are not in the catalogue."""

    code = -14
    name = "StackMissingPackages"


class AddonNotValidError(Error):
    """Result code -15: a requested add-on cannot be installed."""

    code = -15
    name = "AddonNotValid"


class AddonNotInStackError(Error):
    """Result code -16: a requested add-on is not one of the stack's valid add-ons."""

    code = -16
    name = "AddonNotInStack"
    default_message = "A requested add-on is not among the stack's valid add-ons."


class InternalError(Error):
    """Result code -17: memory exhausted or another failure inside the library."""

    code = -17
    name = "InternalError"
    default_message = "Internal failure inside the library."


class ClosedError(InvalidArgumentsError):
    """A target, or a handle obtained from it, was used after its configuration was released
    (or after the component left the target). The library would reject the handle with
    result code -1; the package raises before calling."""


class ToolError(Error):
    """The rtplan tool failed or refused; ``exit_status`` is its exit status and
    ``document`` its --json output when it gave one."""

    def __init__(self, message: str, *, exit_status: int, document: Optional[dict] = None,
                 code: int = 0, **extra: object) -> None:
        self.exit_status = exit_status
        self.document = document or {}
        self.code = code
        super().__init__(message, **extra)  # type: ignore[arg-type]


_BY_CODE: Dict[int, Type[Error]] = {
    cls.code: cls for cls in (
        InvalidArgumentsError, HasDependentsError, DuplicateComponentError, MissingRequiredError,
        WrongDeviceError, WrongOsError, OsUpdateRequiredError, FileIoError,
        CorruptConfigurationError, BufferOverflowError, UnsupportedFormatVersionError,
        InvalidStackError, IncompleteStackError, StackMissingPackagesError, AddonNotValidError,
        AddonNotInStackError, InternalError)
}


def error_class(code: int) -> Type[Error]:
    """The exception class of a negative result code."""
    found = _BY_CODE.get(code)
    if found is None:
        return _code_class(code, "Code%d" % -code)
    return found


def code_name(code: int) -> str:
    """The name of a result code ("MissingRequired"); "Success" for 0."""
    if code == 0:
        return "Success"
    found = _BY_CODE.get(code)
    return found.name if found else ("Count" if code > 0 else "Unknown")


def error_for(code: int, message: str, **extra: object) -> Error:
    """An exception of the class of code."""
    return error_class(code)(message, **extra)  # type: ignore[arg-type]
