# Fails when a source outside src/platform/web/ (and main.cpp, which picks the host) includes
# an Emscripten header or asks whether it is built for the browser: the game's libraries never
# learn which host they run on.
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
set(offenders "")
foreach(f IN LISTS sources)
    if(f MATCHES "/src/platform/web/" OR f STREQUAL "${SOURCE_DIR}/src/main.cpp")
        continue()
    endif()
    file(STRINGS ${f} hits REGEX "#[ \t]*include[ \t]*[<\"]emscripten|__EMSCRIPTEN__")
    if(hits)
        list(APPEND offenders ${f})
    endif()
endforeach()
if(offenders)
    message(FATAL_ERROR "The browser's host is known outside src/platform/web/: ${offenders}")
endif()
