# SPDX-License-Identifier: Apache-2.0
# Tests of the Windows cross build, run under Wine in a private prefix below the build folder:
# the platform-independent unit tests that make sense on both hosts, the tests of the Windows
# host services (tests/windows/), the C caller linked against rtplan.dll, the export list of
# the DLL, and the start-up conversion for real (registry value, utility, catalogue, install).
# Included from the top-level CMakeLists.txt when building for Windows with tests.

# GoogleTest built from the sources Debian's googletest package installs.
set(RTPLAN_GOOGLETEST_SOURCE "/usr/src/googletest"
    CACHE PATH "GoogleTest sources for the cross build")
if(NOT EXISTS "${RTPLAN_GOOGLETEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest sources not found in ${RTPLAN_GOOGLETEST_SOURCE} "
                        "(Debian: apt-get install googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory("${RTPLAN_GOOGLETEST_SOURCE}" "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)

# Every program is started through Wine with a time limit (RTPLAN_WINE_TIMEOUT seconds in the
# environment, 300 unless set), in a prefix of this build that the first test prepares.
set(RTPLAN_WINE_RUNNER "${PROJECT_SOURCE_DIR}/tests/windows/run_in_wine.sh")
set(RTPLAN_WINEPREFIX "${PROJECT_BINARY_DIR}/wineprefix")
set(CMAKE_CROSSCOMPILING_EMULATOR "${RTPLAN_WINE_RUNNER};${RTPLAN_WINEPREFIX}")
add_test(NAME windows_wine_prefix COMMAND "${RTPLAN_WINE_RUNNER}" "${RTPLAN_WINEPREFIX}" --prepare)
set_tests_properties(windows_wine_prefix PROPERTIES FIXTURES_SETUP rtplan_wine)

# The platform-independent unit tests that use no POSIX service of their own (temporary
# folders, environment variables) and expect no host path: those that do test the POSIX
# behaviour, which tests/windows/ tests the Windows way.
set(RTPLAN_PORTABLE_TESTS
    resolve/linked_components_test.cpp
    resolve/section_recompute_test.cpp
    interface/c_api_test.cpp
    model/compare_no_case_test.cpp
    model/component_base_test.cpp
    model/conflict_set_test.cpp
    model/dependency_test.cpp
    model/handle_registry_test.cpp
    model/identity_test.cpp
    model/package_test.cpp
    model/software_stack_test.cpp
    model/version_test.cpp
    resolve/candidate_selection_test.cpp
    resolve/dependency_closure_test.cpp
    resolve/dependent_paths_test.cpp
    resolve/removal_check_test.cpp
    resolve/request_validation_test.cpp
    interface/validation_exports_test.cpp)

function(rtplan_windows_test source)
    file(RELATIVE_PATH test_rel "${PROJECT_SOURCE_DIR}/tests" "${source}")
    string(REGEX REPLACE "\\.cpp$" "" test_name "${test_rel}")
    string(REPLACE "/" "_" test_name "${test_name}")
    add_executable(${test_name} "${source}")
    # The test sources see the interface declared for the library itself, which it is linked
    # into statically (an import declaration would look for rtplan.dll).
    target_compile_definitions(${test_name} PRIVATE RTPLAN_BUILDING_LIBRARY)
    target_link_libraries(${test_name} PRIVATE rtplan_static GTest::gtest_main GTest::gmock)
    add_test(NAME ${test_name} COMMAND ${test_name} --gtest_brief=1)
    set_tests_properties(${test_name} PROPERTIES
        FIXTURES_REQUIRED rtplan_wine TIMEOUT 600 WORKING_DIRECTORY "${PROJECT_BINARY_DIR}")
endfunction()

foreach(test_rel IN LISTS RTPLAN_PORTABLE_TESTS)
    rtplan_windows_test("${PROJECT_SOURCE_DIR}/tests/${test_rel}")
endforeach()
file(GLOB RTPLAN_WINDOWS_TEST_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/windows/*_test.cpp")
foreach(test_source IN LISTS RTPLAN_WINDOWS_TEST_SOURCES)
    rtplan_windows_test("${test_source}")
endforeach()

# The public header compiles on its own as strict C99 with the cross compiler too.
add_test(NAME interface_header_is_c99
         COMMAND "${CMAKE_C_COMPILER}" -std=c99 -Wall -Wextra -Werror -pedantic
                 -fsyntax-only -x c "${PROJECT_SOURCE_DIR}/include/rtplan.h")
add_test(NAME interface_ext_header_is_c99
         COMMAND "${CMAKE_C_COMPILER}" -std=c99 -Wall -Wextra -Werror -pedantic
                 -I "${PROJECT_SOURCE_DIR}/include" -fsyntax-only -x c
                 "${PROJECT_SOURCE_DIR}/include/rtplan_ext.h")

# A caller written in plain C, linked against rtplan.dll through its import library.
add_executable(interface_c_caller_test "${PROJECT_SOURCE_DIR}/tests/interface/c_api_test.c")
target_link_libraries(interface_c_caller_test PRIVATE rtplan)
target_compile_options(interface_c_caller_test PRIVATE -pedantic)
add_test(NAME interface_c_caller COMMAND interface_c_caller_test)
set_tests_properties(interface_c_caller PROPERTIES
    FIXTURES_REQUIRED rtplan_wine TIMEOUT 300 WORKING_DIRECTORY "${PROJECT_BINARY_DIR}")

# rtplan.dll exports exactly the interface names.
add_test(NAME interface_exported_names
         COMMAND "${CMAKE_COMMAND}" "-DOBJDUMP=${CMAKE_OBJDUMP}" "-DLIBRARY=$<TARGET_FILE:rtplan>"
                 "-DEXPECTED=${RTPLAN_EXPORTS_JOINED}"
                 -P "${PROJECT_SOURCE_DIR}/tests/windows/check_dll_exports.cmake")

# The start-up conversion for real: the registry names an image folder holding a CDF file and
# a stand-in utility that records its command line and writes a CDF file; a C program loads
# the DLL with LoadLibrary, checks the catalogue and installs a package.
add_executable(windows_fake_kestrel "${PROJECT_SOURCE_DIR}/tests/windows/fake_kestrel.c")
add_executable(windows_load_library_check "${PROJECT_SOURCE_DIR}/tests/windows/load_library_check.c")
target_include_directories(windows_load_library_check PRIVATE "${PROJECT_SOURCE_DIR}/include")
add_dependencies(windows_load_library_check rtplan)
add_test(NAME windows_startup_conversion
         COMMAND bash "${PROJECT_SOURCE_DIR}/tests/windows/startup_check.sh"
                 "${RTPLAN_WINE_RUNNER}" "${RTPLAN_WINEPREFIX}"
                 "${PROJECT_BINARY_DIR}/startup-check" "$<TARGET_FILE:rtplan>"
                 "$<TARGET_FILE:windows_load_library_check>" "$<TARGET_FILE:windows_fake_kestrel>")
# It changes the prefix's registry and application-data folder, so it runs alone.
set_tests_properties(windows_startup_conversion PROPERTIES
    FIXTURES_REQUIRED rtplan_wine RUN_SERIAL ON TIMEOUT 600)
