# The code the page links plain, without Asyncify's instrumentation (web_link.cmake): the
# drawing primitives, sprite buffers and the text grid, a battle frame's hot loops. A function
# left plain must never be on the stack when the game waits, or the page breaks at run time
# (its state is not saved as the stack unwinds). So the list is not written by hand: it is
# every function and class that the headers below declare, and it holds only while
#   - these files include nothing but the standard library and each other (so they reach no
#     backend, no services and no poll; the game has no mutable globals to reach one by), and
#   - no draw watch lives in the page: drawing tells its framebuffer's watch, the one call
#     out of these files, and only the window has one (hosts/sdl/).
# Both are checked here, at configure time, and fail the build when broken. Included by
# web_link.cmake, or run as a script (tests/check_never_waits_planted.cmake) with
# -Dnever_waits_root=SRC -Dnever_waits_list=FILE.
set(never_waits_files
    platform/framebuffer
    platform/drawing
    platform/sprite_buffer
    platform/text_grid
    platform/text_block
    platform/text_cells
    platform/printed_block
    platform/number_text
    platform/font
    platform/cp866
    platform/fatal_error)
if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.25)
else()
    set(never_waits_root ${PROJECT_SOURCE_DIR}/src)
    set(never_waits_list ${CMAKE_BINARY_DIR}/never_waits.txt)
endif()

set(korv_never_waits_names)
foreach(stem IN LISTS never_waits_files)
    foreach(file IN ITEMS ${never_waits_root}/${stem}.h ${never_waits_root}/${stem}.cpp)
        if(NOT EXISTS ${file})
            continue()
        endif()
        if(NOT CMAKE_SCRIPT_MODE_FILE)
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
        endif()
        file(STRINGS ${file} includes REGEX "^#include \"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^#include \"(.*)\\.h\".*" "\\1" included "${line}")
            if(NOT included IN_LIST never_waits_files)
                message(FATAL_ERROR "${file} includes ${included}.h, which the page's "
                                    "uninstrumented code may not reach (never_waits.cmake)")
            endif()
        endforeach()
    endforeach()
    if(NOT EXISTS ${never_waits_root}/${stem}.h)
        continue()
    endif()
    # The header's classes and its free functions at namespace scope (unindented lines).
    file(STRINGS ${never_waits_root}/${stem}.h declarations
         REGEX "^((class|struct) [A-Za-z0-9_]+ |[A-Za-z].*[ *&][a-zA-Z_][A-Za-z0-9_]*\\()")
    foreach(line IN LISTS declarations)
        if(line MATCHES "^(class|struct) ([A-Za-z0-9_]+) ")
            list(APPEND korv_never_waits_names "korv::${CMAKE_MATCH_2}::*")
        elseif(line MATCHES "[ *&]([a-zA-Z_][A-Za-z0-9_]*)\\(")
            # A wildcard right after the namespace would take every function of the files'
            # anonymous namespaces, the page's backend among them.
            if(CMAKE_MATCH_1 STREQUAL "")
                message(FATAL_ERROR "never_waits.cmake: no name in '${line}'")
            endif()
            list(APPEND korv_never_waits_names "korv::${CMAKE_MATCH_1}(*)")
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES korv_never_waits_names)

# A draw watch is the one way the code above calls out; in the page it must stay null.
if(CMAKE_SCRIPT_MODE_FILE)
    file(GLOB_RECURSE page_sources ${never_waits_root}/*.h ${never_waits_root}/*.cpp)
else()
    file(GLOB_RECURSE page_sources CONFIGURE_DEPENDS ${never_waits_root}/*.h
         ${never_waits_root}/*.cpp)
endif()
foreach(file IN LISTS page_sources)
    if(file MATCHES "/hosts/sdl/")
        continue()
    endif()
    file(STRINGS ${file} watchers REGEX "(public|private|protected) DrawWatch")
    if(watchers)
        message(FATAL_ERROR "${file} implements a DrawWatch outside the window: the page's "
                            "drawing code is linked uninstrumented and may not reach a wait "
                            "(never_waits.cmake)")
    endif()
endforeach()

# One name a line, as emcc reads a list from a file.
string(REPLACE ";" "\n" never_waits_text "${korv_never_waits_names}")
file(WRITE ${never_waits_list} "${never_waits_text}\n")
set(korv_never_waits "@${never_waits_list}")
