# SPDX-License-Identifier: Apache-2.0
"""rtplan: plan software installations on real-time targets from Python.

A thin, typed layer over librtplan (through ctypes, no compiled extension)::

    import rtplan
    catalogue = rtplan.Catalogue("examples/catalog")
    with rtplan.Target.open("examples/target") as target:
        print(target.plan(install=["Data Logger"]).summary())

The library serves one call at a time per process; this package serialises its calls with
one lock, so threads are safe but do not run in parallel. Parallel work uses processes:
:func:`rtplan.fleet.check` plans one request for many targets that way.
"""

from ._calls import last_error
from ._library import LibraryNotFoundError, library_path
from ._tool import apply
from ._names import NameLookupError
from .catalogue import (Catalogue, Component, ComponentBase, ComponentInfo, Dependency,
                        Feature, OsEntry, Package, Section, Stack, StackItem)
from .change import Change, ScriptLine
from .errors import (AddonNotInStackError, AddonNotValidError, BufferOverflowError,
                     ClosedError, CorruptConfigurationError, DuplicateComponentError, Error,
                     FileIoError, HasDependentsError, Identity, IncompleteStackError,
                     InternalError, InvalidArgumentsError, InvalidStackError,
                     MissingRequiredError, OsUpdateRequiredError, Pair,
                     StackMissingPackagesError, ToolError, UnsupportedFormatVersionError,
                     WrongDeviceError, WrongOsError, code_name, error_class)
from .documents import (Blocker, DependencyLink, DiffEntry, Explanation, Files, Fix, LastError,
                        Link, Problem, Reason, StackChange, WhatBreaks, Why, WhyNot)
from .plan import MissingExportError, Plan, has_extension
from .target import AddonInfo, Check, Target

__version__ = "1.0.0"

__all__ = [
    "Catalogue", "Package", "Component", "ComponentBase", "ComponentInfo", "Dependency",
    "Feature", "OsEntry", "Section", "Stack", "StackItem", "Target", "Check", "AddonInfo",
    "Change", "ScriptLine", "Plan", "DiffEntry", "Fix", "Identity", "Pair", "has_extension",
    "Reason", "Link", "DependencyLink", "Explanation", "Problem", "Files", "StackChange", "Why",
    "WhyNot", "WhatBreaks", "Blocker", "LastError",
    "library_path", "code_name", "error_class", "apply", "last_error",
    "Error", "InvalidArgumentsError", "HasDependentsError", "DuplicateComponentError",
    "MissingRequiredError", "WrongDeviceError", "WrongOsError", "OsUpdateRequiredError",
    "FileIoError", "CorruptConfigurationError", "BufferOverflowError",
    "UnsupportedFormatVersionError", "InvalidStackError", "IncompleteStackError",
    "StackMissingPackagesError", "AddonNotValidError", "AddonNotInStackError", "InternalError",
    "ClosedError", "ToolError", "LibraryNotFoundError", "NameLookupError", "MissingExportError",
]
