# SPDX-License-Identifier: Apache-2.0
"""Finding the library, the error classes of the result codes and the one lock."""

from __future__ import annotations

import ctypes.util
import os
import threading

import pytest

import rtplan
from conftest import run_python


def test_the_library_named_by_rtplan_library_is_loaded(catalogue: rtplan.Catalogue) -> None:
    assert rtplan.library_path() == os.environ["RTPLAN_LIBRARY"]


def test_a_missing_library_names_every_place_tried(tmp_path) -> None:
    not_a_library = tmp_path / "librtplan.so"
    not_a_library.write_text("not a library")
    completed = run_python(
        "import rtplan\n"
        "try:\n    rtplan.Catalogue().packages()\n"
        "except rtplan.LibraryNotFoundError as e:\n    print(e)\n",
        env={"RTPLAN_LIBRARY": str(not_a_library)})
    if ctypes.util.find_library("rtplan"):
        pytest.skip("a librtplan is installed on the system loader path, which is then found")
    assert "RTPLAN_LIBRARY=" + str(not_a_library) in completed.stdout
    assert "beside the package" in completed.stdout
    assert "system loader path" in completed.stdout


CODES = [
    (-1, rtplan.InvalidArgumentsError, "One or more arguments are invalid"),
    (-2, rtplan.HasDependentsError, "Can not uninstall because there are dependencies."),
    (-3, rtplan.DuplicateComponentError, "Can't install multiple packages of the same component"),
    (-4, rtplan.MissingRequiredError, "Can not install because other components are required."),
    (-5, rtplan.WrongDeviceError, "Component can not work on this device."),
    (-6, rtplan.WrongOsError, "Component does not work on this OS."),
    (-7, rtplan.OsUpdateRequiredError, "OS update is required."),
    (-8, rtplan.FileIoError, "File I/O error."),
    (-9, rtplan.CorruptConfigurationError, "Configuration file is corrupt."),
    (-10, rtplan.BufferOverflowError, "Internal buffer overflow."),
    (-11, rtplan.UnsupportedFormatVersionError, "Unsupported format version."),
    (-12, rtplan.InvalidStackError, "Invalid software stack given."),
    (-13, rtplan.IncompleteStackError, "Incomplete software stack defined"),
    (-14, rtplan.StackMissingPackagesError, "Software stack misses some local packages"),
    (-15, rtplan.AddonNotValidError, "Requested add-on is not valid for install"),
    (-16, rtplan.AddonNotInStackError, "A requested add-on is not among the stack's valid add-ons."),
    (-17, rtplan.InternalError, "Internal failure inside the library."),
]


@pytest.mark.parametrize("code,cls,message", CODES)
def test_each_result_code_has_its_class_and_message(catalogue: rtplan.Catalogue, code: int,
                                                    cls: type, message: str) -> None:
    from rtplan import _calls

    error = _calls.refusal(code, "test")
    assert type(error) is cls and issubclass(cls, rtplan.Error)
    assert rtplan.error_class(code) is cls
    assert (error.code, error.message) == (code, message)
    assert rtplan.code_name(code) == cls.name


def test_threads_share_the_library_through_one_lock(catalogue: rtplan.Catalogue) -> None:
    results: list = []

    def work() -> None:
        with rtplan.Target.new("ARM7", "Nimbus", "11.4") as target:
            for _ in range(10):
                results.append(target.plan(install=["Data Logger"]).summary())

    threads = [threading.Thread(target=work) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == ["4 install"] * 40
