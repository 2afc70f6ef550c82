# Runs src/hosts/web/never_waits.cmake on copies of the source tree, so that the page's list of
# uninstrumented code is seen to hold: the tree as it is passes and lists the drawing code; a
# drawing file that includes a header which can reach a wait, and a draw watch outside the
# window, each fail with their message (a wait under uninstrumented code would break the page
# only at run time).
#   -DSOURCE_DIR=<the project> -DWORK_DIR=<scratch directory>
cmake_minimum_required(VERSION 3.25)

set(checker ${SOURCE_DIR}/src/hosts/web/never_waits.cmake)
set(failures "")

# Copies src/platform/ and src/hosts/web/ into WORK_DIR/name/src, lets `plant` (code) change
# the copy, runs the check and records a failure unless its output matches `expected` (a
# regex of words CMake does not break across lines), or, with expected "", unless it
# passes.
function(check name expected)
    set(root ${WORK_DIR}/${name}/src)
    file(REMOVE_RECURSE ${WORK_DIR}/${name})
    file(COPY ${SOURCE_DIR}/src/platform ${SOURCE_DIR}/src/hosts/web DESTINATION ${root})
    file(RENAME ${root}/web ${root}/hosts_web)
    file(MAKE_DIRECTORY ${root}/hosts)
    file(RENAME ${root}/hosts_web ${root}/hosts/web)
    foreach(plant IN LISTS ARGN)
        string(REPLACE "|" ";" plant "${plant}")
        list(GET plant 0 file)
        list(GET plant 1 line)
        file(APPEND ${root}/${file} "${line}\n")
    endforeach()
    set(list ${WORK_DIR}/${name}/never_waits.txt)
    execute_process(COMMAND ${CMAKE_COMMAND} -Dnever_waits_root=${root} -Dnever_waits_list=${list}
                            -P ${checker}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(said "${out}${err}")
    if(expected STREQUAL "")
        if(NOT status EQUAL 0)
            list(APPEND failures "${name}: the tree was refused:\n${said}")
        else()
            # The derivation finds the hot code, or the list would spare nothing.
            file(READ ${list} names)
            foreach(wanted "korv::SpriteBuffer::\\*" "korv::TextGrid::\\*" "korv::drawBox\\(\\*\\)")
                if(NOT names MATCHES "${wanted}")
                    list(APPEND failures "${name}: the list lacks ${wanted}:\n${names}")
                endif()
            endforeach()
            if(names MATCHES "korv::\\(")
                list(APPEND failures "${name}: a pattern takes every anonymous namespace:\n${names}")
            endif()
        endif()
    elseif(status EQUAL 0)
        list(APPEND failures "${name}: a tree that could wait in plain code passed")
    elseif(NOT said MATCHES "${expected}")
        list(APPEND failures "${name}: failed, but not with \"${expected}\":\n${said}")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

check(as_it_is "")
check(sprite_buffer_reaches_the_backend "platform/backend.h"
      "platform/sprite_buffer.cpp|#include \"platform/backend.h\"")
check(text_grid_reaches_the_services "platform/screen_services.h"
      "platform/text_grid.h|#include \"platform/screen_services.h\"")
check(page_has_a_draw_watch "DrawWatch"
      "hosts/web/web_backend.cpp|class Watcher final : private DrawWatch {}")

if(failures)
    string(JOIN "\n" message ${failures})
    message(FATAL_ERROR "${message}")
endif()
message(STATUS "never_waits.cmake refuses every planted tree and passes the real one")
