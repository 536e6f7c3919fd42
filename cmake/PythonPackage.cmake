# SPDX-License-Identifier: Apache-2.0
# Optional installation of the Python package (python/rtplan) into the platform's Python site
# folder below the install prefix, with a note of where the installed library lies.
# Off by default: -DRTPLAN_INSTALL_PYTHON=ON, or set RTPLAN_PYTHON_SITE_DIR to choose the
# folder (absolute, or relative to the prefix). Either way it is the install component
# "python", which `cmake --install BUILD --component python` installs on its own (the
# package's tests do that); with the option off a plain `cmake --install` leaves it out.
option(RTPLAN_INSTALL_PYTHON "Install the Python package with cmake --install" OFF)
set(RTPLAN_PYTHON_SITE_DIR "" CACHE STRING
    "Python site folder for the package (empty: the interpreter's folder below the prefix)")
set(RTPLAN_PYTHON_INTERPRETER "/usr/bin/python3" CACHE FILEPATH
    "Interpreter that names the site folder")

if(RTPLAN_INSTALL_PYTHON)
    set(RTPLAN_PYTHON_EXCLUDE "")
else()
    set(RTPLAN_PYTHON_EXCLUDE EXCLUDE_FROM_ALL)
endif()
# The folder is found at install time, so that cmake --install --prefix is honoured.
install(CODE "
        set(site \"${RTPLAN_PYTHON_SITE_DIR}\")
        if(site STREQUAL \"\")
            execute_process(
                COMMAND \"${RTPLAN_PYTHON_INTERPRETER}\" \"${PROJECT_SOURCE_DIR}/cmake/python_site_folder.py\"
                        \"\${CMAKE_INSTALL_PREFIX}\"
                OUTPUT_VARIABLE site OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
            if(failed)
                message(FATAL_ERROR \"cannot find the Python site folder below \${CMAKE_INSTALL_PREFIX}\")
            endif()
        elseif(NOT IS_ABSOLUTE \"\${site}\")
            set(site \"\${CMAKE_INSTALL_PREFIX}/\${site}\")
        endif()
        file(INSTALL \"${PROJECT_SOURCE_DIR}/python/rtplan\" DESTINATION \"\$ENV{DESTDIR}\${site}\"
             PATTERN __pycache__ EXCLUDE)
        file(RELATIVE_PATH library \"\${site}/rtplan\"
             \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/librtplan.so.${PROJECT_VERSION_MAJOR}\")
        file(WRITE \"\$ENV{DESTDIR}\${site}/rtplan/_location.py\"
             \"\\\"\\\"\\\"Where cmake --install put the library, relative to this folder.\\\"\\\"\\\"\\nLIBRARY = \\\"\${library}\\\"\\n\")
        message(STATUS \"Installing the Python package into \$ENV{DESTDIR}\${site}\")
    " COMPONENT python ${RTPLAN_PYTHON_EXCLUDE})

# The package's tests install this build (into a folder of their own), as the packaging
# tests do: cmake --install writes its manifest into the build folder, so they take turns.
foreach(installing IN ITEMS python_package packaging_install)
    if(TEST ${installing})
        set_property(TEST ${installing} APPEND PROPERTY RESOURCE_LOCK rtplan_build_install)
    endif()
endforeach()
