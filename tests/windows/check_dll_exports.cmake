# SPDX-License-Identifier: Apache-2.0
# Checks that a Windows DLL exports exactly the expected function names, by name.
# Usage: cmake -DOBJDUMP=<objdump> -DLIBRARY=<rtplan.dll> "-DEXPECTED=<name; ...>" -P check_dll_exports.cmake
if(NOT OBJDUMP OR NOT LIBRARY OR NOT EXPECTED)
    message(FATAL_ERROR "OBJDUMP, LIBRARY and EXPECTED must be given")
endif()

execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}"
                OUTPUT_VARIABLE dump
                RESULT_VARIABLE dump_result)
if(NOT dump_result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p failed on ${LIBRARY} (${dump_result})")
endif()

# The names follow the heading "[Ordinal/Name Pointer] Table", one "[ n] Name" a line, up to
# the first line of another kind.
string(REPLACE "\n" ";" lines "${dump}")
set(exported "")
set(in_table OFF)
set(table_seen OFF)
foreach(line IN LISTS lines)
    if(line MATCHES "\\[Ordinal/Name Pointer\\] Table")
        set(in_table ON)
        set(table_seen ON)
    elseif(in_table)
        if(line MATCHES "^[ \t]*\\[ *[0-9]+\\] +([^ \t]+)")
            list(APPEND exported "${CMAKE_MATCH_1}")
        else()
            set(in_table OFF)
        endif()
    endif()
endforeach()
if(NOT table_seen)
    message(FATAL_ERROR "no export name table in ${LIBRARY}")
endif()
list(SORT exported)

string(REPLACE " " "" expected "${EXPECTED}")
list(SORT expected)

if(NOT exported STREQUAL expected)
    set(extra ${exported})
    list(REMOVE_ITEM extra ${expected})
    set(missing ${expected})
    list(REMOVE_ITEM missing ${exported})
    message(FATAL_ERROR "export mismatch\n  not expected: ${extra}\n  missing: ${missing}")
endif()
list(LENGTH exported n)
message(STATUS "${n} exports, as expected")
