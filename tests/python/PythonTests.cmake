# SPDX-License-Identifier: Apache-2.0
# The Python package's tests (python/tests) run with Debian's pytest under /usr/bin/python3,
# against the library and the tool of this build. Without pytest the test reports that it was
# skipped and why; scripts/install-deps.sh installs it.
set(RTPLAN_PYTEST_INTERPRETER "/usr/bin/python3" CACHE FILEPATH "Interpreter that runs pytest")

if(RTPLAN_SANITIZE OR NOT TARGET rtplan_cli)
    # A sanitizer build's library cannot be loaded into the interpreter, and the tests drive
    # the tool too.
    return()
endif()

execute_process(COMMAND "${RTPLAN_PYTEST_INTERPRETER}" -c "import pytest"
                RESULT_VARIABLE RTPLAN_PYTEST_MISSING OUTPUT_QUIET ERROR_QUIET)
if(RTPLAN_PYTEST_MISSING)
    add_test(NAME python_package
             COMMAND "${CMAKE_COMMAND}" -E echo
                     "python_package skipped: ${RTPLAN_PYTEST_INTERPRETER} has no pytest (apt-get install python3-pytest)")
    set_tests_properties(python_package PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
    return()
endif()

add_test(NAME python_package
         COMMAND "${RTPLAN_PYTEST_INTERPRETER}" -m pytest -q -p no:cacheprovider
                 "--basetemp=${PROJECT_BINARY_DIR}/python-tests"
                 "${PROJECT_SOURCE_DIR}/python/tests"
         WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}")
set_tests_properties(python_package PROPERTIES
    ENVIRONMENT "RTPLAN_LIBRARY=$<TARGET_FILE:rtplan>;RTPLAN_TOOL=$<TARGET_FILE:rtplan_cli>;RTPLAN_BUILD_DIR=${PROJECT_BINARY_DIR};RTPLAN_CMAKE=${CMAKE_COMMAND};PYTHONDONTWRITEBYTECODE=1"
    TIMEOUT 300)
