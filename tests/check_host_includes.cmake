# Fails when a source outside the places allowed to know a host mentions it: the game's
# libraries never learn which host they run on.
#   -DSOURCE_DIR=<repository> -DHOST=<name for the message> -DPATTERN=<regex of a mention>
#   -DALLOWED=<regex of the paths that may mention it>
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
set(offenders "")
foreach(f IN LISTS sources)
    if(f MATCHES "${ALLOWED}")
        continue()
    endif()
    file(STRINGS ${f} hits REGEX "${PATTERN}")
    if(hits)
        list(APPEND offenders ${f})
    endif()
endforeach()
if(offenders)
    message(FATAL_ERROR "${HOST} is known outside its own place: ${offenders}")
endif()
