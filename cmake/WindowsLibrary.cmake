# SPDX-License-Identifier: Apache-2.0
# rtplan.dll: the shared library as Windows names it (no "lib" prefix), with its import
# library librtplan.dll.a beside it. Exactly the names of RTPLAN_EXPORTS are exported, through a
# module-definition file made from that list. Included from the top-level CMakeLists.txt.
set(RTPLAN_DEF_FILE "${PROJECT_BINARY_DIR}/rtplan.def")
list(JOIN RTPLAN_EXPORTS "\n    " RTPLAN_DEF_EXPORTS)
file(CONFIGURE OUTPUT "${RTPLAN_DEF_FILE}"
     CONTENT "LIBRARY rtplan.dll\nEXPORTS\n    ${RTPLAN_DEF_EXPORTS}\n")

set_target_properties(rtplan PROPERTIES
    PREFIX ""
    IMPORT_PREFIX "lib"
    RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}"
    ARCHIVE_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}"
    LINK_DEPENDS "${RTPLAN_DEF_FILE}")
# The runtimes are linked in (the toolchain file asks for -static); the registry, the shell
# folders and the process start come from the system's advapi32, shell32 and kernel32.
target_link_options(rtplan PRIVATE "${RTPLAN_DEF_FILE}" "-Wl,--no-undefined")
target_link_libraries(rtplan PRIVATE advapi32 shell32)
target_link_libraries(rtplan_static PUBLIC advapi32 shell32)
