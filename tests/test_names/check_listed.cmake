# Fails when a test that CTest lists for the build tree has a name that changes from build to
# build or says nothing of its case (name_rule.cmake). It lists them with "ctest -N", which
# runs no test, so it never runs itself.
#   -DCTEST=<ctest> -DBUILD_DIR=<the build tree>
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/name_rule.cmake)

execute_process(COMMAND ${CTEST} -N WORKING_DIRECTORY ${BUILD_DIR}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ctest -N failed (${status}):\n${listing}")
endif()
# Characters that would split or join CMake's list entries are no part of a good name anyway.
string(REGEX REPLACE "[][;]" "?" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(count 0)
set(offenders "")
foreach(line IN LISTS lines)
    if(line MATCHES "^ *Test +#[0-9]+: (.*)$")
        set(name "${CMAKE_MATCH_1}")
        math(EXPR count "${count} + 1")
        korv_test_name_fault("${name}" fault)
        if(fault)
            string(APPEND offenders "  ${name}\n    ${fault}\n")
        endif()
    elseif(line MATCHES "^Total Tests: ([0-9]+)")
        set(total "${CMAKE_MATCH_1}")
    endif()
endforeach()

# A listing read wrongly would pass every name it missed.
if(NOT DEFINED total OR NOT count EQUAL total OR count EQUAL 0)
    message(FATAL_ERROR "read ${count} test names, ctest -N says ${total}:\n${listing}")
endif()
if(offenders)
    message(FATAL_ERROR "Test names that change from build to build or do not say what their "
                        "case is; give the suite a name generator (support/case_names.h):\n"
                        "${offenders}")
endif()
message(STATUS "${count} test names, each stable and readable")
