# SPDX-License-Identifier: Apache-2.0
# Installation and packaging of rtplan: what `cmake --install` puts where (library, header,
# tool, man page, bash completion, examples, CMake package and pkg-config file) and the Debian
# packages librtplan1, librtplan-dev and rtplan that `cpack -G DEB` makes from the same rules.
# Included once from the top-level CMakeLists.txt.

# On Debian and its derivatives libraries go into the multiarch folder (lib/x86_64-linux-gnu)
# below every prefix, as the distribution's own packages have them; elsewhere into lib.
if(NOT DEFINED CMAKE_INSTALL_LIBDIR AND CMAKE_LIBRARY_ARCHITECTURE AND EXISTS "/etc/debian_version"
   AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
    set(CMAKE_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}" CACHE PATH
        "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Installing and packing take what the build made and build nothing themselves: `cpack` (run
# by the packaging test, beside other tests) must never rebuild the tree. Build first.
if(NOT DEFINED CMAKE_SKIP_INSTALL_ALL_DEPENDENCY)
    set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
endif()

set(RTPLAN_CMAKE_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/rtplan")
set(RTPLAN_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
# Where the Debian packages install.
set(RTPLAN_PACKAGE_PREFIX "/usr")
# The project's licence, for the package metadata (SPDX identifier).
set(RTPLAN_LICENSE "Apache-2.0")
set(RTPLAN_CONTACT "rtplan developers <rtplan@example.org>")
set(RTPLAN_DEBIAN_DIR "${PROJECT_SOURCE_DIR}/packaging/debian")
set(RTPLAN_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
set(RTPLAN_ZSH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions")

# The Debian packages, each made of the install component of the same name:
#   librtplan1     the shared library (SONAME librtplan.so.1)
#   librtplan-dev  header, the unversioned .so link, CMake package, pkg-config file
#   rtplan         the tool, its man page, bash and zsh completions, the examples
string(REGEX REPLACE "[^0-9].*" "" RTPLAN_SOVERSION "${PROJECT_VERSION_MAJOR}")
set(RTPLAN_RUNTIME_COMPONENT "librtplan${RTPLAN_SOVERSION}")
set(RTPLAN_DEV_COMPONENT "librtplan-dev")
set(RTPLAN_TOOL_COMPONENT "rtplan")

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
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${RTPLAN_RUNTIME_COMPONENT}
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT ${RTPLAN_RUNTIME_COMPONENT}
            NAMELINK_COMPONENT ${RTPLAN_DEV_COMPONENT}
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT ${RTPLAN_DEV_COMPONENT}
    INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/include/rtplan.h" "${PROJECT_SOURCE_DIR}/include/rtplan_ext.h"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}" COMPONENT ${RTPLAN_DEV_COMPONENT})

install(EXPORT rtplanTargets
    NAMESPACE rtplan::
    FILE rtplanTargets.cmake
    DESTINATION "${RTPLAN_CMAKE_PACKAGE_DIR}"
    COMPONENT ${RTPLAN_DEV_COMPONENT})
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
        DESTINATION "${RTPLAN_CMAKE_PACKAGE_DIR}"
        COMPONENT ${RTPLAN_DEV_COMPONENT})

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
install(FILES "${PROJECT_BINARY_DIR}/rtplan.pc" DESTINATION "${RTPLAN_PKGCONFIG_DIR}"
        COMPONENT ${RTPLAN_DEV_COMPONENT})

# The licence text beside the documentation of an installation. The Debian packages carry
# their copyright files instead (and Debian has the text in /usr/share/common-licenses).
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}"
        COMPONENT license)

# Debian keeps man pages and changelogs gzipped.
find_program(RTPLAN_GZIP gzip)
mark_as_advanced(RTPLAN_GZIP)

# ---------------------------------------------------------------------------------------------
# The command-line tool, its man page and shell completions (only when the tool is built)
if(TARGET rtplan_cli)
    # The tool finds the installed library beside it wherever the prefix is.
    rtplan_relative_install_path(RTPLAN_TOOL_TO_LIB "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_LIBDIR}")
    if(IS_ABSOLUTE "${RTPLAN_TOOL_TO_LIB}")
        set_target_properties(rtplan_cli PROPERTIES INSTALL_RPATH "${RTPLAN_TOOL_TO_LIB}")
    else()
        set_target_properties(rtplan_cli PROPERTIES INSTALL_RPATH "\$ORIGIN/${RTPLAN_TOOL_TO_LIB}")
    endif()
    install(TARGETS rtplan_cli RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
            COMPONENT ${RTPLAN_TOOL_COMPONENT})
    # The tool knows where its installed examples lie, to keep changes out of them.
    rtplan_relative_install_path(RTPLAN_TOOL_TO_EXAMPLES "${CMAKE_INSTALL_BINDIR}"
                                 "${CMAKE_INSTALL_DOCDIR}/examples")
    target_compile_definitions(rtplan_cli PRIVATE
                               "RTPLAN_EXAMPLES_FROM_BIN=\"${RTPLAN_TOOL_TO_EXAMPLES}\"")
    # Installed into the system prefix (the Debian packages), the library lies where the loader
    # looks anyway: the tool goes without a search path, as Debian wants its programs.
    install(CODE "
        if(CMAKE_INSTALL_PREFIX STREQUAL \"${RTPLAN_PACKAGE_PREFIX}\")
            file(RPATH_REMOVE FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:rtplan_cli>\")
        endif()"
        COMPONENT ${RTPLAN_TOOL_COMPONENT})

    # The page is a roff template that receives the version and the examples folder (as the
    # Debian package places it).
    if(IS_ABSOLUTE "${CMAKE_INSTALL_DOCDIR}")
        set(RTPLAN_MAN_EXAMPLES_DIR "${CMAKE_INSTALL_DOCDIR}/examples")
    else()
        set(RTPLAN_MAN_EXAMPLES_DIR "${RTPLAN_PACKAGE_PREFIX}/${CMAKE_INSTALL_DOCDIR}/examples")
    endif()
    configure_file("${PROJECT_SOURCE_DIR}/doc/rtplan.1.in" "${PROJECT_BINARY_DIR}/rtplan.1" @ONLY)
    if(RTPLAN_GZIP)
        add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/rtplan.1.gz"
            COMMAND "${RTPLAN_GZIP}" -9 -n -c "${PROJECT_BINARY_DIR}/rtplan.1"
                    > "${PROJECT_BINARY_DIR}/rtplan.1.gz"
            DEPENDS "${PROJECT_BINARY_DIR}/rtplan.1"
            COMMENT "Compressing the rtplan(1) man page"
            VERBATIM)
        add_custom_target(rtplan_man_page ALL DEPENDS "${PROJECT_BINARY_DIR}/rtplan.1.gz")
        install(FILES "${PROJECT_BINARY_DIR}/rtplan.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1"
                COMPONENT ${RTPLAN_TOOL_COMPONENT})
    else()
        install(FILES "${PROJECT_BINARY_DIR}/rtplan.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1"
                COMPONENT ${RTPLAN_TOOL_COMPONENT})
    endif()

    # The bash and zsh completions are written by the tool itself from its command table.
    if(NOT CMAKE_CROSSCOMPILING)
        set(completions "")
        foreach(shell IN ITEMS bash zsh)
            set(script "${PROJECT_BINARY_DIR}/rtplan.${shell}-completion")
            add_custom_command(OUTPUT "${script}"
                COMMAND rtplan_cli completion ${shell} > "${script}"
                DEPENDS rtplan_cli
                COMMENT "Writing the ${shell} completion of rtplan"
                VERBATIM)
            list(APPEND completions "${script}")
        endforeach()
        add_custom_target(rtplan_completion ALL DEPENDS ${completions})
        install(FILES "${PROJECT_BINARY_DIR}/rtplan.bash-completion"
                DESTINATION "${RTPLAN_COMPLETION_DIR}" RENAME rtplan
                COMPONENT ${RTPLAN_TOOL_COMPONENT})
        install(FILES "${PROJECT_BINARY_DIR}/rtplan.zsh-completion"
                DESTINATION "${RTPLAN_ZSH_COMPLETION_DIR}" RENAME _rtplan
                COMPONENT ${RTPLAN_TOOL_COMPONENT})
    endif()
endif()

# ---------------------------------------------------------------------------------------------
# Examples: a small catalogue and a target to try the tool and the library on. They are a
# read-only reference (the tool refuses --apply on them); users copy the target first.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}/examples"
        USE_SOURCE_PERMISSIONS
        COMPONENT ${RTPLAN_TOOL_COMPONENT})

# ---------------------------------------------------------------------------------------------
# Debian packages: `cpack -G DEB` in the build folder gives librtplan1_<version>_<arch>.deb,
# librtplan-dev_<version>_<arch>.deb and rtplan_<version>_<arch>.deb.

# What every package carries in /usr/share/doc/<package>/: the copyright file (the project's
# licence and those of the npm packages the web page bundles, read from web/package-lock.json
# whenever it exists) and the changelog. Only the Debian packages install them.
set(RTPLAN_DEBIAN_BUILD_DIR "${PROJECT_BINARY_DIR}/debian")
add_custom_target(rtplan_debian_files ALL
    COMMAND "${CMAKE_COMMAND}" "-DTEMPLATE=${RTPLAN_DEBIAN_DIR}/copyright.in"
            "-DLOCK_FILE=${PROJECT_SOURCE_DIR}/web/package-lock.json"
            "-DOUTPUT=${RTPLAN_DEBIAN_BUILD_DIR}/copyright" "-DCONTACT=${RTPLAN_CONTACT}"
            -P "${PROJECT_SOURCE_DIR}/cmake/DebianCopyright.cmake"
    BYPRODUCTS "${RTPLAN_DEBIAN_BUILD_DIR}/copyright"
    COMMENT "Writing the Debian copyright file"
    VERBATIM)
if(RTPLAN_GZIP)
    add_custom_command(OUTPUT "${RTPLAN_DEBIAN_BUILD_DIR}/changelog.gz"
        COMMAND "${RTPLAN_GZIP}" -9 -n -c "${RTPLAN_DEBIAN_DIR}/changelog"
                > "${RTPLAN_DEBIAN_BUILD_DIR}/changelog.gz"
        DEPENDS "${RTPLAN_DEBIAN_DIR}/changelog"
        COMMENT "Compressing the Debian changelog"
        VERBATIM)
    add_custom_target(rtplan_debian_changelog ALL DEPENDS "${RTPLAN_DEBIAN_BUILD_DIR}/changelog.gz")
endif()
set(RTPLAN_DEBIAN_COMPONENTS ${RTPLAN_RUNTIME_COMPONENT} ${RTPLAN_DEV_COMPONENT})
if(TARGET rtplan_cli)
    list(APPEND RTPLAN_DEBIAN_COMPONENTS ${RTPLAN_TOOL_COMPONENT})
endif()
foreach(component IN LISTS RTPLAN_DEBIAN_COMPONENTS)
    set(doc "${CMAKE_INSTALL_DATAROOTDIR}/doc/${component}")
    install(FILES "${RTPLAN_DEBIAN_BUILD_DIR}/copyright" DESTINATION "${doc}"
            COMPONENT ${component} EXCLUDE_FROM_ALL)
    if(RTPLAN_GZIP)
        install(FILES "${RTPLAN_DEBIAN_BUILD_DIR}/changelog.gz" DESTINATION "${doc}"
                COMPONENT ${component} EXCLUDE_FROM_ALL)
    endif()
    if(EXISTS "${RTPLAN_DEBIAN_DIR}/${component}.lintian-overrides")
        install(FILES "${RTPLAN_DEBIAN_DIR}/${component}.lintian-overrides"
                DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides" RENAME ${component}
                COMPONENT ${component} EXCLUDE_FROM_ALL)
    endif()
endforeach()

# The library package's symbols file (every export since 1.0.0) and its ldconfig trigger.
set(RTPLAN_SYMBOLS_SINCE "1.0.0")
set(RTPLAN_SYMBOLS
    "librtplan.so.${RTPLAN_SOVERSION} ${RTPLAN_RUNTIME_COMPONENT} #MINVER#\n"
    "* Build-Depends-Package: ${RTPLAN_DEV_COMPONENT}\n")
foreach(name IN LISTS RTPLAN_EXPORTS)
    list(APPEND RTPLAN_SYMBOLS " ${name}@Base ${RTPLAN_SYMBOLS_SINCE}\n")
endforeach()
string(JOIN "" RTPLAN_SYMBOLS ${RTPLAN_SYMBOLS})
file(CONFIGURE OUTPUT "${RTPLAN_DEBIAN_BUILD_DIR}/control/symbols" CONTENT "${RTPLAN_SYMBOLS}")
file(CONFIGURE OUTPUT "${RTPLAN_DEBIAN_BUILD_DIR}/control/triggers"
     CONTENT "activate-noawait ldconfig\n")

set(CPACK_PACKAGE_NAME "rtplan")
set(CPACK_PACKAGE_VENDOR "rtplan developers")
if(NOT CPACK_PACKAGE_CONTACT)
    set(CPACK_PACKAGE_CONTACT "${RTPLAN_CONTACT}")
endif()
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
if(UNIX AND NOT APPLE)
    set(CPACK_GENERATOR "DEB")
else()
    set(CPACK_GENERATOR "ZIP")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX "${RTPLAN_PACKAGE_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${RTPLAN_DEBIAN_COMPONENTS})
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Dependencies on the C and C++ runtime come from the libraries the binaries need.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${PROJECT_BINARY_DIR}")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# CPack writes ldconfig calls into the library package's maintainer scripts; Debian uses the
# ldconfig trigger instead, so they are taken out again once the packages are made.
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/DebianPostBuild.cmake")

# Debian shows the description lines as written: the first line is the synopsis.
set(RTPLAN_DEBIAN_ABOUT
    "rtplan keeps a catalogue of packages read from CDF files, models the\n"
    "software installed on a real-time target, validates install, removal and\n"
    "software-stack requests by resolving dependencies, and for an accepted\n"
    "change writes the new target configuration, the changed INI files and an\n"
    "action script for the caller to run against the target.\n"
    "\n")
string(JOIN "" RTPLAN_DEBIAN_ABOUT ${RTPLAN_DEBIAN_ABOUT})

# The settings of the Debian package made of one install component: its section, what it
# depends on beyond what dpkg-shlibdeps finds (may be empty), its synopsis and the lines
# that end its description.
macro(rtplan_debian_package component section depends synopsis)
    string(TOUPPER "${component}" upper)
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME "${component}")
    set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION "${section}")
    if(NOT "${depends}" STREQUAL "")
        set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS "${depends}")
    endif()
    string(JOIN "" CPACK_DEBIAN_${upper}_DESCRIPTION "${synopsis}\n${RTPLAN_DEBIAN_ABOUT}" ${ARGN})
endmacro()

rtplan_debian_package(${RTPLAN_RUNTIME_COMPONENT} libs ""
    "library that plans software installations on real-time targets"
    "This package holds the shared library.")
string(TOUPPER "${RTPLAN_RUNTIME_COMPONENT}" upper)
set(CPACK_DEBIAN_${upper}_PACKAGE_CONTROL_EXTRA
    "${RTPLAN_DEBIAN_BUILD_DIR}/control/symbols;${RTPLAN_DEBIAN_BUILD_DIR}/control/triggers")
rtplan_debian_package(${RTPLAN_DEV_COMPONENT} libdevel
    "${RTPLAN_RUNTIME_COMPONENT} (= ${PROJECT_VERSION})"
    "development files of librtplan, the installation planner"
    "This package holds the C header, the CMake package (find_package(rtplan))\n"
    "and the pkg-config file for building programs that use the library.")
rtplan_debian_package(${RTPLAN_TOOL_COMPONENT} utils
    "${RTPLAN_RUNTIME_COMPONENT} (>= ${PROJECT_VERSION})"
    "plans software installations on remote real-time targets"
    "This package holds the rtplan command-line tool with its manual page and\n"
    "bash and zsh completions, and an example catalogue and target.")

# A source package is not made from here; keep build folders out should someone ask for one.
set(CPACK_SOURCE_IGNORE_FILES "/build[^/]*/" "/\\\\.git/")
include(CPack)

# ---------------------------------------------------------------------------------------------
# Tests of the installation: cmake --install into a prefix below the build folder, a caller
# built against it with find_package and with pkg-config, the Debian packages (with lintian)
# and their copyright file. Everything they install stays below the build folder, so nothing
# can stand in for the freshly built library of the other tests. A sanitizer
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
        "-DDATAROOTDIR=${CMAKE_INSTALL_DATAROOTDIR}" "-DCOMPLETION_DIR=${RTPLAN_COMPLETION_DIR}"
        "-DZSH_COMPLETION_DIR=${RTPLAN_ZSH_COMPLETION_DIR}"
        "-DRUNTIME_PACKAGE=${RTPLAN_RUNTIME_COMPONENT}" "-DDEV_PACKAGE=${RTPLAN_DEV_COMPONENT}"
        "-DTOOL_PACKAGE=${RTPLAN_TOOL_COMPONENT}" "-DLICENSE=${RTPLAN_LICENSE}"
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
    add_test(NAME packaging_debian_packages
             COMMAND "${CMAKE_COMMAND}" -DCHECK=deb ${RTPLAN_PACKAGING_CHECK}
                     -P "${RTPLAN_PACKAGING_SCRIPT}")
    set_tests_properties(packaging_debian_packages PROPERTIES
        LABELS packaging SKIP_REGULAR_EXPRESSION "SKIPPED:")
    add_test(NAME packaging_debian_copyright
             COMMAND "${CMAKE_COMMAND}" -DCHECK=copyright ${RTPLAN_PACKAGING_CHECK}
                     -P "${RTPLAN_PACKAGING_SCRIPT}")
    set_tests_properties(packaging_debian_copyright PROPERTIES LABELS packaging)
endif()
