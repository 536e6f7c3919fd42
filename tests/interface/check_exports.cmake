# SPDX-License-Identifier: Apache-2.0
# Checks that a shared library exports exactly the expected function names.
# Usage: cmake -DNM=<nm> -DLIBRARY=<librtplan.so> "-DEXPECTED=<name; ...>" -P check_exports.cmake
if(NOT NM OR NOT LIBRARY OR NOT EXPECTED)
    message(FATAL_ERROR "NM, LIBRARY and EXPECTED must be given")
endif()

execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
                OUTPUT_VARIABLE nm_output
                RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY} (${nm_result})")
endif()

# Every line is "<address> <type> <name>"; a name may carry a version suffix.
string(REPLACE "\n" ";" nm_lines "${nm_output}")
set(exported "")
foreach(line IN LISTS nm_lines)
    if(line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) ([^ @]+)")
        set(kind "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        # The version script defines no version nodes; an "A" symbol would be one.
        if(NOT kind STREQUAL "A")
            list(APPEND exported "${name}")
        endif()
    endif()
endforeach()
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
