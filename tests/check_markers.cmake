# Fails when a marker comment in src/ does not name the test that pins it, or names a test that
# tests/ does not hold, so that a marker cannot outlive its test unseen.
#
# A marker begins a comment line of its own: "// Kept: " (behaviour the game keeps on purpose,
# odd as it may look) or "// Mend: " (a mended fault). Its paragraph, the comment lines that
# follow up to a blank comment line, a line of code or the next marker, names the pinning test
# as "(test: Suite.Name)", or several as "(tests: Suite.One, Suite.Two)"; Suite and Name are the
# two arguments of a TEST, TEST_F or TEST_P in tests/ (for TEST_P the fixture, not an instance).
# "Kept:" or "Mend:" anywhere else in a line fails too: the check would not see it there.
#   -DSOURCE_DIR=<repository>   (reads <repository>/src and <repository>/tests)
cmake_minimum_required(VERSION 3.25)

set(id "[A-Za-z_][A-Za-z0-9_]*")
set(space "[ \t\r\n]*")

# Every Suite.Name that tests/ defines. The leading newline lets a TEST on the first line match
# behind a character that is not part of a name (so TYPED_TEST is not read as TEST).
file(GLOB_RECURSE test_sources ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h)
set(known "")
foreach(f IN LISTS test_sources)
    file(READ ${f} text)
    string(REGEX MATCHALL "[^A-Za-z0-9_]TEST(_F|_P)?\\(${space}${id}${space},${space}${id}"
           found "\n${text}")
    foreach(m IN LISTS found)
        string(REGEX REPLACE "^.TEST(_F|_P)?\\(${space}(${id})${space},${space}(${id})$"
               "\\2.\\3" name "${m}")
        list(APPEND known ${name})
    endforeach()
endforeach()

set(offences "")

# Checks the paragraph of the marker on line `line` of `file`: its test names and that they
# exist.
function(check_paragraph file line text)
    string(REGEX MATCHALL "\\(tests?:[^)]*\\)" references "${text}")
    if(NOT references)
        list(APPEND offences "${file}:${line}: names no test as (test: Suite.Name)")
        set(offences "${offences}" PARENT_SCOPE)
        return()
    endif()
    foreach(reference IN LISTS references)
        string(REGEX REPLACE "^\\(tests?:(.*)\\)$" "\\1" names "${reference}")
        string(REPLACE "," ";" names "${names}")
        foreach(name IN LISTS names)
            string(STRIP "${name}" name)
            if(NOT name MATCHES "^${id}\\.${id}$")
                list(APPEND offences "${file}:${line}: \"${name}\" is not a Suite.Name")
            elseif(NOT name IN_LIST known)
                list(APPEND offences
                     "${file}:${line}: names ${name}, which no TEST, TEST_F or TEST_P defines")
            endif()
        endforeach()
    endforeach()
    set(offences "${offences}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
set(markers 0)
foreach(f IN LISTS sources)
    file(READ ${SOURCE_DIR}/${f} text)
    if(NOT text MATCHES "(Kept|Mend):")
        continue()
    endif()
    # One list element a line: characters that CMake's lists treat specially go first.
    string(REPLACE "\\" "/" text "${text}")
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    set(open "")  # the line number of the marker whose paragraph is being read
    set(paragraph "")
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(line MATCHES "^[ \t]*// (Kept|Mend): ")
            if(open)
                check_paragraph(${f} ${open} "${paragraph}")
            endif()
            math(EXPR markers "${markers} + 1")
            set(open ${number})
            set(paragraph "${line}")
            continue()
        endif()
        if(line MATCHES "(Kept|Mend):")
            list(APPEND offences
                 "${f}:${number}: a marker must begin its comment line, as // Kept: or // Mend:")
        endif()
        if(open AND line MATCHES "^[ \t]*//[ \t]*[^ \t\r]")
            string(REGEX REPLACE "^[ \t]*//[ \t]*" "" words "${line}")
            string(APPEND paragraph " ${words}")
        elseif(open)
            check_paragraph(${f} ${open} "${paragraph}")
            set(open "")
        endif()
    endforeach()
    if(open)
        check_paragraph(${f} ${open} "${paragraph}")
    endif()
endforeach()

if(offences)
    list(JOIN offences "\n  " text)
    message(FATAL_ERROR "Markers that do not name an existing test:\n  ${text}")
endif()
message(STATUS "${markers} markers name tests that exist")
