# Installation and packaging of rtplan: what `cmake --install` puts where (library, header,
# tool, man page, examples, CMake package and pkg-config file) and the Debian package that
# `cpack -G DEB` makes from the same rules. Included once from the top-level CMakeLists.txt.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Installing and packing take what the build made and build nothing themselves: `cpack` (run
# by the packaging test, beside other tests) must never rebuild the tree. Build first.
if(NOT DEFINED CMAKE_SKIP_INSTALL_ALL_DEPENDENCY)
    set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
endif()

set(RTPLAN_CMAKE_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/rtplan")
set(RTPLAN_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
# Where the Debian package installs.
set(RTPLAN_PACKAGE_PREFIX "/usr")

# Relative path from an install folder to another one (both relative to the prefix), so that
# what is installed can be moved to another prefix as a whole. An absolute `to` stays as it is;
# from an absolute `from` there is no relative way, so the result is absolute too.
function(rtplan_relative_install_path out from to)
    if(IS_ABSOLUTE "${to}")
        set(${out} "${to}" PARENT_SCOPE)
        return()
    endif()
    if(IS_ABSOLUTE "${from}")
        string(REGEX REPLACE "/+$" "" absolute "${CMAKE_INSTALL_PREFIX}/${to}")
        set(${out} "${absolute}" PARENT_SCOPE)
        return()
    endif()
    file(RELATIVE_PATH relative "/prefix/${from}" "/prefix/${to}")
    string(REGEX REPLACE "/+$" "" relative "${relative}")
    if(relative STREQUAL "")
        set(relative ".")
    endif()
    set(${out} "${relative}" PARENT_SCOPE)
endfunction()

# ---------------------------------------------------------------------------------------------
# Library and header, with the exported target rtplan::rtplan
install(TARGETS rtplan
    EXPORT rtplanTargets
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/include/rtplan.h" "${PROJECT_SOURCE_DIR}/include/rtplan_ext.h"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")

install(EXPORT rtplanTargets
    NAMESPACE rtplan::
    FILE rtplanTargets.cmake
    DESTINATION "${RTPLAN_CMAKE_PACKAGE_DIR}")
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/rtplanConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/rtplanConfig.cmake"
    INSTALL_DESTINATION "${RTPLAN_CMAKE_PACKAGE_DIR}")
# The SONAME changes with the major number, so only versions of one major number can stand in
# for each other.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/rtplanConfigVersion.cmake"
    VERSION "${PROJECT_VERSION}"
    COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/rtplanConfig.cmake"
              "${PROJECT_BINARY_DIR}/rtplanConfigVersion.cmake"
        DESTINATION "${RTPLAN_CMAKE_PACKAGE_DIR}")

# The pkg-config file finds the prefix from its own location (${pcfiledir}), so that it stays
# right for `cmake --install --prefix`, for a DESTDIR staging and for the Debian package alike.
rtplan_relative_install_path(RTPLAN_PC_PREFIX "${RTPLAN_PKGCONFIG_DIR}" "")
if(NOT IS_ABSOLUTE "${RTPLAN_PC_PREFIX}")
    set(RTPLAN_PC_PREFIX "\${pcfiledir}/${RTPLAN_PC_PREFIX}")
endif()
foreach(dir IN ITEMS LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
        set(RTPLAN_PC_${dir} "${CMAKE_INSTALL_${dir}}")
    else()
        set(RTPLAN_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
    endif()
endforeach()
configure_file("${PROJECT_SOURCE_DIR}/cmake/rtplan.pc.in" "${PROJECT_BINARY_DIR}/rtplan.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/rtplan.pc" DESTINATION "${RTPLAN_PKGCONFIG_DIR}")

# ---------------------------------------------------------------------------------------------
# The command-line tool and its man page (only when the tool is built)
if(TARGET rtplan_cli)
    # The tool finds the installed library beside it wherever the prefix is.
    rtplan_relative_install_path(RTPLAN_TOOL_TO_LIB "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_LIBDIR}")
    if(IS_ABSOLUTE "${RTPLAN_TOOL_TO_LIB}")
        set_target_properties(rtplan_cli PROPERTIES INSTALL_RPATH "${RTPLAN_TOOL_TO_LIB}")
    else()
        set_target_properties(rtplan_cli PROPERTIES INSTALL_RPATH "\$ORIGIN/${RTPLAN_TOOL_TO_LIB}")
    endif()
    install(TARGETS rtplan_cli RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

    # The page is a roff template that receives the version and the examples folder (as the
    # Debian package places it); Debian keeps man pages gzipped.
    if(IS_ABSOLUTE "${CMAKE_INSTALL_DOCDIR}")
        set(RTPLAN_MAN_EXAMPLES_DIR "${CMAKE_INSTALL_DOCDIR}/examples")
    else()
        set(RTPLAN_MAN_EXAMPLES_DIR "${RTPLAN_PACKAGE_PREFIX}/${CMAKE_INSTALL_DOCDIR}/examples")
    endif()
    configure_file("${PROJECT_SOURCE_DIR}/doc/rtplan.1.in" "${PROJECT_BINARY_DIR}/rtplan.1" @ONLY)
    find_program(RTPLAN_GZIP gzip)
    mark_as_advanced(RTPLAN_GZIP)
    if(RTPLAN_GZIP)
        add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/rtplan.1.gz"
            COMMAND "${RTPLAN_GZIP}" -9 -n -c "${PROJECT_BINARY_DIR}/rtplan.1"
                    > "${PROJECT_BINARY_DIR}/rtplan.1.gz"
            DEPENDS "${PROJECT_BINARY_DIR}/rtplan.1"
            COMMENT "Compressing the rtplan(1) man page"
            VERBATIM)
        add_custom_target(rtplan_man_page ALL DEPENDS "${PROJECT_BINARY_DIR}/rtplan.1.gz")
        install(FILES "${PROJECT_BINARY_DIR}/rtplan.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    else()
        install(FILES "${PROJECT_BINARY_DIR}/rtplan.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    endif()
endif()

# ---------------------------------------------------------------------------------------------
# Examples: a small catalogue and a target to try the tool and the library on
install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}/examples"
        USE_SOURCE_PERMISSIONS)

# ---------------------------------------------------------------------------------------------
# Debian package: `cpack -G DEB` in the build folder gives rtplan_<version>_<arch>.deb
set(CPACK_PACKAGE_NAME "rtplan")
set(CPACK_PACKAGE_VENDOR "rtplan developers")
if(NOT CPACK_PACKAGE_CONTACT)
    set(CPACK_PACKAGE_CONTACT "rtplan developers <rtplan@example.org>")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plans software installations on remote real-time targets")
# Debian shows the description lines as written, so the text is broken into lines here.
set(CPACK_PACKAGE_DESCRIPTION
    "rtplan keeps a catalogue of packages read from CDF files, models the\n"
    "software installed on a real-time target, validates install, removal and\n"
    "software-stack requests by resolving dependencies, and for an accepted\n"
    "change writes the new target configuration, the changed INI files and an\n"
    "action script for the caller to run against the target.\n"
    "\n"
    "This package holds the shared library librtplan with its C header, CMake\n"
    "package and pkg-config file, the rtplan command-line tool with its manual\n"
    "page, and examples.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
if(UNIX AND NOT APPLE)
    set(CPACK_GENERATOR "DEB")
else()
    set(CPACK_GENERATOR "ZIP")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX "${RTPLAN_PACKAGE_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "devel")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Dependencies come from the libraries the binaries need; the library's own shlibs entry
# (with the ldconfig calls CPack adds for it) lets other packages depend on this one.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# A source package is not made from here; keep build folders out should someone ask for one.
set(CPACK_SOURCE_IGNORE_FILES "/build[^/]*/" "/\\\\.git/")
include(CPack)

# ---------------------------------------------------------------------------------------------
# Tests of the installation: cmake --install into a prefix below the build folder, a caller
# built against it with find_package and with pkg-config, and the Debian package. A sanitizer
# build is left out (its library cannot be loaded by callers built without the sanitizers), and
# so is a cross build (its programs do not run here).
if(RTPLAN_BUILD_TESTS AND NOT RTPLAN_SANITIZE AND NOT CMAKE_CROSSCOMPILING AND UNIX AND NOT APPLE)
    if(RTPLAN_GZIP)
        set(RTPLAN_MAN_PAGE_FILE "rtplan.1.gz")
    else()
        set(RTPLAN_MAN_PAGE_FILE "rtplan.1")
    endif()
    if(TARGET rtplan_cli)
        set(RTPLAN_WITH_TOOL ON)
    else()
        set(RTPLAN_WITH_TOOL OFF)
    endif()
    set(RTPLAN_PACKAGING_WORK_DIR "${PROJECT_BINARY_DIR}/packaging-test")
    file(MAKE_DIRECTORY "${RTPLAN_PACKAGING_WORK_DIR}")
    set(RTPLAN_PACKAGING_CHECK
        "-DBUILD_DIR=${PROJECT_BINARY_DIR}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
        "-DWORK_DIR=${RTPLAN_PACKAGING_WORK_DIR}" "-DPREFIX=${RTPLAN_PACKAGING_WORK_DIR}/prefix"
        "-DVERSION=${PROJECT_VERSION}" "-DWITH_TOOL=${RTPLAN_WITH_TOOL}"
        "-DMAN_PAGE=${RTPLAN_MAN_PAGE_FILE}" "-DBINDIR=${CMAKE_INSTALL_BINDIR}"
        "-DLIBDIR=${CMAKE_INSTALL_LIBDIR}" "-DINCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR}"
        "-DMANDIR=${CMAKE_INSTALL_MANDIR}" "-DDOCDIR=${CMAKE_INSTALL_DOCDIR}"
        "-DGENERATOR=${CMAKE_GENERATOR}" "-DC_COMPILER=${CMAKE_C_COMPILER}"
        "-DCPACK=${CMAKE_CPACK_COMMAND}")
    set(RTPLAN_PACKAGING_SCRIPT "${PROJECT_SOURCE_DIR}/tests/consumer/packaging_check.cmake")

    add_test(NAME packaging_install
             COMMAND "${CMAKE_COMMAND}" -DCHECK=install ${RTPLAN_PACKAGING_CHECK}
                     -P "${RTPLAN_PACKAGING_SCRIPT}")
    set_tests_properties(packaging_install PROPERTIES
        FIXTURES_SETUP rtplan_installed LABELS packaging)
    foreach(check IN ITEMS find_package pkg_config)
        add_test(NAME packaging_${check}
                 COMMAND "${CMAKE_COMMAND}" -DCHECK=${check} ${RTPLAN_PACKAGING_CHECK}
                         -P "${RTPLAN_PACKAGING_SCRIPT}")
        set_tests_properties(packaging_${check} PROPERTIES
            FIXTURES_REQUIRED rtplan_installed LABELS packaging SKIP_REGULAR_EXPRESSION "SKIPPED:")
    endforeach()
    add_test(NAME packaging_debian_package
             COMMAND "${CMAKE_COMMAND}" -DCHECK=deb ${RTPLAN_PACKAGING_CHECK}
                     -P "${RTPLAN_PACKAGING_SCRIPT}")
    set_tests_properties(packaging_debian_package PROPERTIES
        LABELS packaging SKIP_REGULAR_EXPRESSION "SKIPPED:")
endif()
