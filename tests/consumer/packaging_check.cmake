# Checks of the installed rtplan, run by CTest as `cmake -DCHECK=<check> ... -P packaging_check.cmake`:
#   install       cmake --install of the build into PREFIX; exactly the expected files, the
#                 SONAME links, and the installed tool runs on the installed examples
#   find_package  the consumer project in this folder, built against PREFIX with find_package
#   pkg_config    the consumer program compiled with the flags pkg-config gives for PREFIX
#   deb           cpack -G DEB in the build folder; the package's name, fields and files
# A check whose tools are missing prints "SKIPPED: <reason>" (CTest reports it as skipped).
cmake_minimum_required(VERSION 3.18)

foreach(name IN ITEMS CHECK BUILD_DIR WORK_DIR VERSION)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "${name} must be given")
    endif()
endforeach()
string(REGEX MATCH "^[0-9]+" VERSION_MAJOR "${VERSION}")

# Runs a command; fails the check with its output when it fails. OUTPUT_VAR receives stdout.
function(run)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT_VAR;WORKING_DIRECTORY" "COMMAND")
    if(NOT arg_WORKING_DIRECTORY)
        set(arg_WORKING_DIRECTORY "${WORK_DIR}")
    endif()
    execute_process(COMMAND ${arg_COMMAND}
                    WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}"
                    RESULT_VARIABLE result
                    OUTPUT_VARIABLE output
                    ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        list(JOIN arg_COMMAND " " text)
        message(FATAL_ERROR "failed (${result}): ${text}\n${output}\n${errors}")
    endif()
    if(arg_OUTPUT_VAR)
        set(${arg_OUTPUT_VAR} "${output}" PARENT_SCOPE)
    endif()
endfunction()

# The files the installation holds, relative to the prefix, given the install folders.
function(expected_files out)
    set(files
        "${INCLUDEDIR}/rtplan.h"
        "${INCLUDEDIR}/rtplan_ext.h"
        "${LIBDIR}/librtplan.so"
        "${LIBDIR}/librtplan.so.${VERSION_MAJOR}"
        "${LIBDIR}/librtplan.so.${VERSION}"
        "${LIBDIR}/cmake/rtplan/rtplanConfig.cmake"
        "${LIBDIR}/cmake/rtplan/rtplanConfigVersion.cmake"
        "${LIBDIR}/cmake/rtplan/rtplanTargets.cmake"
        "${LIBDIR}/pkgconfig/rtplan.pc")
    if(WITH_TOOL)
        list(APPEND files "${BINDIR}/rtplan" "${MANDIR}/man1/${MAN_PAGE}")
    endif()
    # The build type adds its own file of imported locations next to rtplanTargets.cmake.
    file(GLOB_RECURSE examples LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}/examples"
         "${SOURCE_DIR}/examples/*")
    foreach(example IN LISTS examples)
        list(APPEND files "${DOCDIR}/examples/${example}")
    endforeach()
    set(${out} "${files}" PARENT_SCOPE)
endfunction()

# Fails unless every line of `lines` matches one of the expected files and each is there.
# `lines` and `expected` are lists of paths relative to the same root.
function(compare_file_lists what found expected)
    set(missing "")
    set(unexpected "")
    foreach(file IN LISTS expected)
        if(NOT file IN_LIST found)
            list(APPEND missing "${file}")
        endif()
    endforeach()
    foreach(file IN LISTS found)
        # The build type's imported-locations file is the only one whose name varies.
        if(file MATCHES "/cmake/rtplan/rtplanTargets-[a-z]*\\.cmake$")
            continue()
        endif()
        if(NOT file IN_LIST expected)
            list(APPEND unexpected "${file}")
        endif()
    endforeach()
    if(missing OR unexpected)
        list(JOIN missing "\n  " missing_text)
        list(JOIN unexpected "\n  " unexpected_text)
        message(FATAL_ERROR "${what}:\nmissing:\n  ${missing_text}\nunexpected:\n  ${unexpected_text}")
    endif()
endfunction()

# ---------------------------------------------------------------------------------------------
if(CHECK STREQUAL "install")
    file(REMOVE_RECURSE "${PREFIX}")
    run(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")

    file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
    expected_files(expected)
    compare_file_lists("installed files under ${PREFIX}" "${installed}" "${expected}")

    # The development link and the SONAME link lead to the one real file.
    foreach(pair IN ITEMS "librtplan.so:librtplan.so.${VERSION_MAJOR}"
                          "librtplan.so.${VERSION_MAJOR}:librtplan.so.${VERSION}")
        string(REPLACE ":" ";" pair "${pair}")
        list(GET pair 0 link)
        list(GET pair 1 target)
        if(NOT IS_SYMLINK "${PREFIX}/${LIBDIR}/${link}")
            message(FATAL_ERROR "${LIBDIR}/${link} is not a symbolic link")
        endif()
        file(READ_SYMLINK "${PREFIX}/${LIBDIR}/${link}" points_to)
        if(NOT points_to STREQUAL target)
            message(FATAL_ERROR "${LIBDIR}/${link} points to ${points_to}, not ${target}")
        endif()
    endforeach()

    # The installed tool finds the installed library by itself and reads the examples.
    if(WITH_TOOL)
        set(tool "${PREFIX}/${BINDIR}/rtplan")
        run(COMMAND "${CMAKE_COMMAND}" -E env --unset=LD_LIBRARY_PATH "${tool}" --version
            OUTPUT_VAR version_text)
        if(NOT version_text MATCHES "^rtplan ${VERSION}\n$")
            message(FATAL_ERROR "rtplan --version printed \"${version_text}\"")
        endif()
        run(COMMAND "${CMAKE_COMMAND}" -E env --unset=LD_LIBRARY_PATH "${tool}" packages
                    --catalog "${PREFIX}/${DOCDIR}/examples"
            OUTPUT_VAR listing)
        if(NOT listing MATCHES "^[1-9][0-9]* package")
            message(FATAL_ERROR "rtplan packages on the installed examples printed:\n${listing}")
        endif()
    endif()

# ---------------------------------------------------------------------------------------------
elseif(CHECK STREQUAL "find_package")
    set(consumer_build "${WORK_DIR}/find-package-build")
    file(REMOVE_RECURSE "${consumer_build}")
    run(COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}" -B "${consumer_build}"
                -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${C_COMPILER}"
                "-DCMAKE_PREFIX_PATH=${PREFIX}" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
                "-DRTPLAN_EXPECTED_VERSION=${VERSION}" "-DRTPLAN_EXPECTED_PREFIX=${PREFIX}")
    run(COMMAND "${CMAKE_COMMAND}" --build "${consumer_build}")
    run(COMMAND "${consumer_build}/list_packages" "${PREFIX}/${DOCDIR}/examples" OUTPUT_VAR listing)
    if(NOT listing MATCHES "^[^\t\n]+\t[^\t\n]+\t")
        message(FATAL_ERROR "list_packages printed:\n${listing}")
    endif()

# ---------------------------------------------------------------------------------------------
elseif(CHECK STREQUAL "pkg_config")
    find_program(pkg_config NAMES pkg-config pkgconf)
    if(NOT pkg_config)
        message("SKIPPED: pkg-config is not installed")
        return()
    endif()
    # Only the installation under test is searched.
    set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${LIBDIR}/pkgconfig")
    unset(ENV{PKG_CONFIG_PATH})
    run(COMMAND "${pkg_config}" --modversion rtplan OUTPUT_VAR modversion)
    string(STRIP "${modversion}" modversion)
    if(NOT modversion STREQUAL VERSION)
        message(FATAL_ERROR "pkg-config gives version ${modversion}, expected ${VERSION}")
    endif()
    run(COMMAND "${pkg_config}" --cflags rtplan OUTPUT_VAR cflags)
    run(COMMAND "${pkg_config}" --libs rtplan OUTPUT_VAR libs)
    run(COMMAND "${pkg_config}" --variable=libdir rtplan OUTPUT_VAR libdir)
    string(STRIP "${libdir}" libdir)
    get_filename_component(libdir "${libdir}" REALPATH)
    get_filename_component(expected_libdir "${PREFIX}/${LIBDIR}" REALPATH)
    if(NOT libdir STREQUAL expected_libdir)
        message(FATAL_ERROR "pkg-config gives libdir ${libdir}, expected ${expected_libdir}")
    endif()
    separate_arguments(cflags UNIX_COMMAND "${cflags}")
    separate_arguments(libs UNIX_COMMAND "${libs}")

    set(program "${WORK_DIR}/pkg-config-list-packages")
    file(REMOVE "${program}")
    run(COMMAND "${C_COMPILER}" -std=c99 -Wall -Wextra -Werror -pedantic ${cflags}
                "${CMAKE_CURRENT_LIST_DIR}/list_packages.c" -o "${program}" ${libs}
                "-Wl,-rpath,${libdir}")
    run(COMMAND "${program}" "${PREFIX}/${DOCDIR}/examples" OUTPUT_VAR listing)
    if(NOT listing MATCHES "^[^\t\n]+\t[^\t\n]+\t")
        message(FATAL_ERROR "list_packages printed:\n${listing}")
    endif()

# ---------------------------------------------------------------------------------------------
elseif(CHECK STREQUAL "deb")
    foreach(tool IN ITEMS dpkg dpkg-deb dpkg-shlibdeps)
        find_program(found_${tool} ${tool})
        if(NOT found_${tool})
            message("SKIPPED: ${tool} is not installed (Debian package dpkg-dev)")
            return()
        endif()
    endforeach()
    set(out "${WORK_DIR}/deb")
    file(REMOVE_RECURSE "${out}")
    run(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${out}"
        WORKING_DIRECTORY "${BUILD_DIR}")

    run(COMMAND "${found_dpkg}" --print-architecture OUTPUT_VAR arch)
    string(STRIP "${arch}" arch)
    set(deb "${out}/rtplan_${VERSION}_${arch}.deb")
    if(NOT EXISTS "${deb}")
        file(GLOB made LIST_DIRECTORIES false "${out}/*.deb")
        message(FATAL_ERROR "no ${deb}; cpack made: ${made}")
    endif()

    # Control fields.
    foreach(field IN ITEMS Package Version Architecture Maintainer Section Depends Description)
        run(COMMAND "${found_dpkg-deb}" -f "${deb}" ${field} OUTPUT_VAR value)
        string(STRIP "${value}" value)
        if(value STREQUAL "")
            message(FATAL_ERROR "the package has no ${field} field")
        endif()
        set(field_${field} "${value}")
    endforeach()
    if(NOT field_Package STREQUAL "rtplan" OR NOT field_Version STREQUAL VERSION
       OR NOT field_Architecture STREQUAL arch)
        message(FATAL_ERROR "package ${field_Package} ${field_Version} ${field_Architecture}")
    endif()
    # dpkg-shlibdeps found the C and C++ runtime libraries.
    if(NOT field_Depends MATCHES "(^|, )libc6( |,|$)" OR NOT field_Depends MATCHES "libstdc\\+\\+6")
        message(FATAL_ERROR "Depends: ${field_Depends}")
    endif()

    # The shlibs entry and the ldconfig calls for the library.
    set(control "${out}/control")
    run(COMMAND "${found_dpkg-deb}" -e "${deb}" "${control}")
    file(READ "${control}/shlibs" shlibs)
    if(NOT shlibs MATCHES "librtplan ${VERSION_MAJOR} rtplan \\(>= ${VERSION}\\)")
        message(FATAL_ERROR "shlibs: ${shlibs}")
    endif()
    foreach(script IN ITEMS postinst postrm)
        file(READ "${control}/${script}" text)
        if(NOT text MATCHES "ldconfig")
            message(FATAL_ERROR "${script} does not run ldconfig:\n${text}")
        endif()
    endforeach()

    # Files: the same set as an installation into /usr, nothing of the tests.
    run(COMMAND "${found_dpkg-deb}" -c "${deb}" OUTPUT_VAR listing)
    string(REPLACE "\n" ";" lines "${listing}")
    set(found "")
    foreach(line IN LISTS lines)
        # "<mode> <owner> <size> <date> <time> ./usr/<path>[ -> <target>]"; folders end in "/".
        if(line MATCHES " \\./usr/([^ ]*[^/ ])( -> [^ ]*)?$")
            list(APPEND found "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    expected_files(expected)
    compare_file_lists("files of ${deb}" "${found}" "${expected}")

else()
    message(FATAL_ERROR "unknown CHECK ${CHECK}")
endif()
