# SPDX-License-Identifier: Apache-2.0
# The layer check must fail on a backward include: a copy of src/ gets one (the model
# including an interface header) and the check is expected to reject it, while it accepts
# the unchanged copy. Run with -DPYTHON= -DCHECK= -DORDER= -DSOURCE= -DWORK=.
file(REMOVE_RECURSE "${WORK}")
file(COPY "${SOURCE}/" DESTINATION "${WORK}/src")

execute_process(COMMAND "${PYTHON}" "${CHECK}" --order "${ORDER}" "${WORK}/src"
                RESULT_VARIABLE clean_result OUTPUT_QUIET)
if(NOT clean_result EQUAL 0)
    message(FATAL_ERROR "the layer check rejects the unchanged copy of src/")
endif()

file(APPEND "${WORK}/src/model/version.h" "#include \"interface/operations.h\"\n")
execute_process(COMMAND "${PYTHON}" "${CHECK}" --order "${ORDER}" "${WORK}/src"
                RESULT_VARIABLE planted_result OUTPUT_VARIABLE planted_output)
if(planted_result EQUAL 0)
    message(FATAL_ERROR "the layer check accepts a backward include:\n${planted_output}")
endif()
if(NOT planted_output MATCHES "model/version.h:[0-9]+: model includes interface")
    message(FATAL_ERROR "the layer check does not name the planted include:\n${planted_output}")
endif()
file(REMOVE_RECURSE "${WORK}")
