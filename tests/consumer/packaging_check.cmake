# SPDX-License-Identifier: Apache-2.0
# Checks of the installed rtplan, run by CTest as `cmake -DCHECK=<check> ... -P packaging_check.cmake`:
#   install       cmake --install of the build into PREFIX; exactly the expected files, the
#                 SONAME links, and the installed tool runs on the installed examples
#   find_package  the consumer project in this folder, built against PREFIX with find_package
#   pkg_config    the consumer program compiled with the flags pkg-config gives for PREFIX
#   deb           cpack -G DEB in the build folder; each package's name, fields, control files
#                 and files, and lintian's verdict (no error, no warning)
#   copyright     the Debian copyright file written without and with an npm lock file
# A check whose tools are missing prints "SKIPPED: <reason>" (CTest reports it as skipped).
# Everything a check installs or unpacks stays below BUILD_DIR.
cmake_minimum_required(VERSION 3.18)

foreach(name IN ITEMS CHECK BUILD_DIR WORK_DIR VERSION)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "${name} must be given")
    endif()
endforeach()
string(REGEX MATCH "^[0-9]+" VERSION_MAJOR "${VERSION}")
foreach(dir IN ITEMS WORK_DIR PREFIX)
    if(DEFINED ${dir})
        file(RELATIVE_PATH inside "${BUILD_DIR}" "${${dir}}")
        if(inside MATCHES "^\\.\\.(/|$)" OR IS_ABSOLUTE "${inside}")
            message(FATAL_ERROR "${dir} ${${dir}} is not below the build folder ${BUILD_DIR}")
        endif()
    endif()
endforeach()

# Runs a command; fails the check with its output when it fails. OUTPUT_VAR receives stdout.
function(run)
    cmake_parse_arguments(PARSE_ARGV 0 arg "EXPECT_FAILURE" "OUTPUT_VAR;ERROR_VAR;WORKING_DIRECTORY"
                          "COMMAND")
    if(NOT arg_WORKING_DIRECTORY)
        set(arg_WORKING_DIRECTORY "${WORK_DIR}")
    endif()
    execute_process(COMMAND ${arg_COMMAND}
                    WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}"
                    RESULT_VARIABLE result
                    OUTPUT_VARIABLE output
                    ERROR_VARIABLE errors)
    if(arg_EXPECT_FAILURE AND result EQUAL 0)
        list(JOIN arg_COMMAND " " text)
        message(FATAL_ERROR "succeeded, but should have failed: ${text}\n${output}\n${errors}")
    elseif(NOT arg_EXPECT_FAILURE AND NOT result EQUAL 0)
        list(JOIN arg_COMMAND " " text)
        message(FATAL_ERROR "failed (${result}): ${text}\n${output}\n${errors}")
    endif()
    if(arg_OUTPUT_VAR)
        set(${arg_OUTPUT_VAR} "${output}" PARENT_SCOPE)
    endif()
    if(arg_ERROR_VAR)
        set(${arg_ERROR_VAR} "${errors}" PARENT_SCOPE)
    endif()
endfunction()

# The files of each package, relative to the prefix, given the install folders:
# files_<package> for the Debian packages; the Debian ones (copyright, changelog) only with
# `debian`. The build type adds its own file of imported locations next to rtplanTargets.cmake.
function(package_files debian)
    set(runtime "${LIBDIR}/librtplan.so.${VERSION_MAJOR}" "${LIBDIR}/librtplan.so.${VERSION}")
    set(dev
        "${INCLUDEDIR}/rtplan.h"
        "${INCLUDEDIR}/rtplan_ext.h"
        "${LIBDIR}/librtplan.so"
        "${LIBDIR}/cmake/rtplan/rtplanConfig.cmake"
        "${LIBDIR}/cmake/rtplan/rtplanConfigVersion.cmake"
        "${LIBDIR}/cmake/rtplan/rtplanTargets.cmake"
        "${LIBDIR}/pkgconfig/rtplan.pc")
    set(tool "")
    if(WITH_TOOL)
        list(APPEND tool "${BINDIR}/rtplan" "${MANDIR}/man1/${MAN_PAGE}" "${COMPLETION_DIR}/rtplan"
             "${ZSH_COMPLETION_DIR}/_rtplan")
    endif()
    file(GLOB_RECURSE examples LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}/examples"
         "${SOURCE_DIR}/examples/*")
    foreach(example IN LISTS examples)
        list(APPEND tool "${DOCDIR}/examples/${example}")
    endforeach()
    if(debian)
        foreach(kind IN ITEMS runtime dev tool)
            string(TOUPPER "${kind}" upper)
            set(package "${${upper}_PACKAGE}")
            list(APPEND ${kind} "${DATAROOTDIR}/doc/${package}/copyright"
                 "${DATAROOTDIR}/doc/${package}/changelog.gz")
        endforeach()
        set(files_${RUNTIME_PACKAGE} "${runtime}" PARENT_SCOPE)
        set(files_${DEV_PACKAGE} "${dev}" PARENT_SCOPE)
        set(files_${TOOL_PACKAGE} "${tool}" PARENT_SCOPE)
    else()
        set(files_installed ${runtime} ${dev} ${tool} "${DOCDIR}/LICENSE" PARENT_SCOPE)
    endif()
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
    package_files(OFF)
    compare_file_lists("installed files under ${PREFIX}" "${installed}" "${files_installed}")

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
                    --catalog "${PREFIX}/${DOCDIR}/examples/catalog"
            OUTPUT_VAR listing)
        if(NOT listing MATCHES "^[1-9][0-9]* package")
            message(FATAL_ERROR "rtplan packages on the installed examples printed:\n${listing}")
        endif()
        # Every package once: the catalogue folder holds no target configuration.
        string(REPLACE "\n" ";" rows "${listing}")
        set(unique_rows "${rows}")
        list(REMOVE_DUPLICATES unique_rows)
        if(NOT rows STREQUAL unique_rows)
            message(FATAL_ERROR "a package is listed twice:\n${listing}")
        endif()
        # The installed examples are a reference: changes are not carried out in them.
        run(COMMAND "${CMAKE_COMMAND}" -E env --unset=LD_LIBRARY_PATH "${tool}"
                    --catalog "${PREFIX}/${DOCDIR}/examples/catalog"
                    --target-root "${PREFIX}/${DOCDIR}/examples/target" --out "${WORK_DIR}/out"
                    install "Data Logger" --apply
            EXPECT_FAILURE ERROR_VAR refusal)
        if(NOT refusal MATCHES "copy")
            message(FATAL_ERROR "--apply on the installed example target:\n${refusal}")
        endif()
    endif()

# ---------------------------------------------------------------------------------------------
elseif(CHECK STREQUAL "find_package")
    set(consumer_build "${WORK_DIR}/find-package-build")
    file(REMOVE_RECURSE "${consumer_build}")
    run(COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}" -B "${consumer_build}"
                -G "${GENERATOR}" "-DCMAKE_C_COMPILER=${C_COMPILER}"
                "-DCMAKE_PREFIX_PATH=${PREFIX}" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
                "-DRTPLAN_EXPECTED_VERSION=${VERSION}" "-DRTPLAN_EXPECTED_PREFIX=${PREFIX}"
                "-DRTPLAN_EXPECTED_LICENSE=${LICENSE}")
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
    file(STRINGS "${PREFIX}/${LIBDIR}/pkgconfig/rtplan.pc" license REGEX "^License: ")
    if(NOT license STREQUAL "License: ${LICENSE}")
        message(FATAL_ERROR "rtplan.pc: ${license}")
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
    # lintian is one of the packages scripts/install-deps.sh installs: not having it is a
    # failure, not a reason to skip.
    find_program(lintian lintian)
    if(NOT lintian)
        message(FATAL_ERROR "lintian is not installed (scripts/install-deps.sh installs it)")
    endif()
    # The changelog's newest entry is this version (a new version needs a new entry).
    file(STRINGS "${SOURCE_DIR}/packaging/debian/changelog" newest LIMIT_COUNT 1)
    if(NOT newest MATCHES "^rtplan \\(${VERSION}\\) ")
        message(FATAL_ERROR "packaging/debian/changelog starts with \"${newest}\", not version ${VERSION}")
    endif()
    set(out "${WORK_DIR}/deb")
    file(REMOVE_RECURSE "${out}")
    run(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${out}"
        WORKING_DIRECTORY "${BUILD_DIR}")

    run(COMMAND "${found_dpkg}" --print-architecture OUTPUT_VAR arch)
    string(STRIP "${arch}" arch)
    package_files(ON)
    set(packages "${RUNTIME_PACKAGE}" "${DEV_PACKAGE}")
    if(WITH_TOOL)
        list(APPEND packages "${TOOL_PACKAGE}")
    endif()
    set(debs "")
    foreach(package IN LISTS packages)
        set(deb "${out}/${package}_${VERSION}_${arch}.deb")
        if(NOT EXISTS "${deb}")
            file(GLOB made LIST_DIRECTORIES false "${out}/*.deb")
            message(FATAL_ERROR "no ${deb}; cpack made: ${made}")
        endif()
        list(APPEND debs "${deb}")

        # Control fields.
        foreach(field IN ITEMS Package Version Architecture Maintainer Section Depends Description)
            run(COMMAND "${found_dpkg-deb}" -f "${deb}" ${field} OUTPUT_VAR value)
            string(STRIP "${value}" value)
            if(value STREQUAL "")
                message(FATAL_ERROR "${package} has no ${field} field")
            endif()
            set(field_${field} "${value}")
        endforeach()
        if(NOT field_Package STREQUAL package OR NOT field_Version STREQUAL VERSION
           OR NOT field_Architecture STREQUAL arch)
            message(FATAL_ERROR "package ${field_Package} ${field_Version} ${field_Architecture}")
        endif()
        # The library package needs the C and C++ runtime (found by dpkg-shlibdeps); the others
        # need the library package, so that installing the tool pulls the library in.
        if(package STREQUAL RUNTIME_PACKAGE)
            set(needed "(^|, )libc6( |,|$)" "libstdc\\+\\+6")
        elseif(package STREQUAL DEV_PACKAGE)
            set(needed "^${RUNTIME_PACKAGE} \\(= ${VERSION}\\)")
        else()
            set(needed "(^|, )${RUNTIME_PACKAGE} \\(>= ${VERSION}\\)" "libstdc\\+\\+6")
        endif()
        foreach(pattern IN LISTS needed)
            if(NOT field_Depends MATCHES "${pattern}")
                message(FATAL_ERROR "${package}: Depends: ${field_Depends}")
            endif()
        endforeach()

        # Control files: the library's shlibs and symbols files and the ldconfig trigger;
        # no maintainer scripts anywhere.
        set(control "${out}/control-${package}")
        run(COMMAND "${found_dpkg-deb}" -e "${deb}" "${control}")
        foreach(script IN ITEMS preinst postinst prerm postrm)
            if(EXISTS "${control}/${script}")
                file(READ "${control}/${script}" text)
                message(FATAL_ERROR "${package} has a ${script}:\n${text}")
            endif()
        endforeach()
        if(package STREQUAL RUNTIME_PACKAGE)
            file(READ "${control}/shlibs" shlibs)
            if(NOT shlibs MATCHES "librtplan ${VERSION_MAJOR} ${RUNTIME_PACKAGE} \\(>= ${VERSION}\\)")
                message(FATAL_ERROR "shlibs: ${shlibs}")
            endif()
            file(READ "${control}/triggers" triggers)
            if(NOT triggers MATCHES "^activate-noawait ldconfig\n$")
                message(FATAL_ERROR "triggers: ${triggers}")
            endif()
            file(STRINGS "${control}/symbols" symbols REGEX "@Base ")
            list(LENGTH symbols symbol_count)
            # The 33 functions of rtplan.h and the 7 of rtplan_ext.h.
            if(NOT symbol_count EQUAL 40)
                message(FATAL_ERROR "the symbols file lists ${symbol_count} symbols, not 40")
            endif()
        endif()

        # Files: the package's share of an installation into /usr, nothing of the tests.
        run(COMMAND "${found_dpkg-deb}" -c "${deb}" OUTPUT_VAR listing)
        string(REPLACE "\n" ";" lines "${listing}")
        set(found "")
        foreach(line IN LISTS lines)
            # "<mode> <owner> <size> <date> <time> ./usr/<path>[ -> <target>]"; folders end in "/".
            if(line MATCHES " \\./usr/([^ ]*[^/ ])( -> [^ ]*)?$")
                list(APPEND found "${CMAKE_MATCH_1}")
            endif()
        endforeach()
        compare_file_lists("files of ${deb}" "${found}" "${files_${package}}")

        # The copyright file names the project's licence.
        set(tree "${out}/tree-${package}")
        run(COMMAND "${found_dpkg-deb}" -x "${deb}" "${tree}")
        file(READ "${tree}/usr/${DATAROOTDIR}/doc/${package}/copyright" copyright)
        if(NOT copyright MATCHES "\nFiles: \\*\nCopyright: [^\n]+\nLicense: ${LICENSE}\n")
            message(FATAL_ERROR "${package}: copyright:\n${copyright}")
        endif()
    endforeach()

    # The installed tool finds the library where the loader looks: no search path of its own.
    if(WITH_TOOL)
        find_program(readelf readelf)
        if(readelf)
            run(COMMAND "${readelf}" -d "${out}/tree-${TOOL_PACKAGE}/usr/${BINDIR}/rtplan"
                OUTPUT_VAR dynamic)
            if(dynamic MATCHES "RPATH|RUNPATH")
                message(FATAL_ERROR "the packaged tool keeps a search path:\n${dynamic}")
            endif()
        endif()
    endif()

    # Debian's own checks: no error and no warning (the packages' overrides say why a tag
    # does not apply).
    run(COMMAND "${lintian}" --fail-on error,warning --display-info ${debs} OUTPUT_VAR report)
    message("lintian:\n${report}")

# ---------------------------------------------------------------------------------------------
elseif(CHECK STREQUAL "copyright")
    # Without a lock file the copyright file has the project's paragraph alone; with one,
    # a paragraph for each bundled npm package (development-only ones left out) and each
    # licence other than the project's once.
    set(script "${SOURCE_DIR}/cmake/DebianCopyright.cmake")
    set(template "${SOURCE_DIR}/packaging/debian/copyright.in")
    set(web "${WORK_DIR}/copyright/web")
    file(REMOVE_RECURSE "${WORK_DIR}/copyright")
    file(MAKE_DIRECTORY "${web}/node_modules/left-pad")
    file(WRITE "${web}/node_modules/left-pad/LICENSE" "Permission is hereby granted.\n\nTo all.\n")
    file(WRITE "${web}/package-lock.json" [=[
{
  "name": "web", "lockfileVersion": 3, "requires": true,
  "packages": {
    "": {"name": "web", "version": "1.0.0", "license": "Apache-2.0"},
    "node_modules/left-pad": {"version": "1.3.0", "license": "MIT"},
    "node_modules/chart/node_modules/colors": {"version": "2.0.1", "license": "(MIT OR Apache-2.0)"},
    "node_modules/typescript": {"version": "5.4.0", "license": "Apache-2.0", "dev": true}
  }
}
]=])
    foreach(lock IN ITEMS "${web}/none.json" "${web}/package-lock.json")
        set(output "${WORK_DIR}/copyright/copyright")
        run(COMMAND "${CMAKE_COMMAND}" "-DTEMPLATE=${template}" "-DLOCK_FILE=${lock}"
                    "-DOUTPUT=${output}" "-DCONTACT=someone <someone@example.org>" -P "${script}")
        file(READ "${output}" text)
        string(REGEX MATCHALL "\nFiles: [^\n]*" files "${text}")
        string(REGEX MATCHALL "\n\nLicense: [^\n]*" licenses "${text}")
        if(lock MATCHES "none")
            set(expected_files "\nFiles: *")
            set(expected_licenses "\n\nLicense: Apache-2.0")
        else()
            file(RELATIVE_PATH rel "${SOURCE_DIR}" "${web}")
            set(expected_files "\nFiles: *" "\nFiles: ${rel}/node_modules/chart/node_modules/colors/*"
                               "\nFiles: ${rel}/node_modules/left-pad/*")
            set(expected_licenses "\n\nLicense: Apache-2.0" "\n\nLicense: MIT")
            foreach(part IN ITEMS "npm package colors 2.0.1\nLicense: MIT or Apache-2.0\n"
                                  "npm package left-pad 1.3.0\nLicense: MIT\n"
                                  "\nLicense: MIT\n Permission is hereby granted.\n .\n To all.\n")
                string(FIND "${text}" "${part}" at)
                if(at LESS 0)
                    message(FATAL_ERROR "no \"${part}\" in:\n${text}")
                endif()
            endforeach()
        endif()
        list(SORT files)
        if(NOT files STREQUAL expected_files OR NOT licenses STREQUAL expected_licenses)
            message(FATAL_ERROR "copyright from ${lock}:\n${text}")
        endif()
    endforeach()

else()
    message(FATAL_ERROR "unknown CHECK ${CHECK}")
endif()
