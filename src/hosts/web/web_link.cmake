# How the browser build links the program: korvalidy.js beside korvalidy.wasm and
# korvalidy.data, loaded by the page of web/ (an HTML shell of Emscripten's own is not used);
# and the same for the speed benchmark's build of it, in bench/.
#
# KORVALIDY_WEB_CONTENT names a native build's game directory (web.sh builds one): its td.dat
# and nine pictures are preloaded read-only at /content. The game's own files live in /data,
# a mount kept in the browser's IndexedDB.
set(KORVALIDY_WEB_CONTENT "" CACHE PATH "Directory holding td.dat and the .shp pictures")
if(NOT EXISTS "${KORVALIDY_WEB_CONTENT}/td.dat")
    message(FATAL_ERROR "KORVALIDY_WEB_CONTENT must name a directory with the built content "
                        "(td.dat and the .shp pictures), such as a native build's game/")
endif()
file(GLOB web_pictures "${KORVALIDY_WEB_CONTENT}/*.shp")
set(web_content "${KORVALIDY_WEB_CONTENT}/td.dat" ${web_pictures})
set(preload)
foreach(file IN LISTS web_content)
    get_filename_component(name ${file} NAME)
    list(APPEND preload "SHELL:--preload-file ${file}@/content/${name}")
endforeach()

# The page's glue, JavaScript libraries whose functions the game imports (page_bridge.cpp
# declares them); a change to one links the program again, as a change to the content does.
set(web_libraries ${CMAKE_CURRENT_LIST_DIR}/page_bridge.js ${CMAKE_CURRENT_LIST_DIR}/page_input.js)
set(web_library_options)
foreach(library IN LISTS web_libraries)
    list(APPEND web_library_options "SHELL:--js-library ${library}")
endforeach()

# The game throws and catches its own errors (a fatal file error, the quit of a closed
# page), so exceptions are caught in wasm too. Sprite puts and text are the bulk of a battle
# frame, and vectorise as natively with wasm's 128-bit SIMD, which every browser of the last
# years runs (the page says so plainly to one that does not, see korvalidy-page.js).
target_compile_options(korv_platform PUBLIC -fexceptions -msimd128)

include(${CMAKE_CURRENT_LIST_DIR}/never_waits.cmake)
# Link-time optimisation inlines the small calls across the subsystems, as in the native
# build; here it also spares many a call through the JavaScript that catches exceptions:
# 7% smaller, and faster in a battle at slowdown 0.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(korv_platform PUBLIC -flto)
endif()

# Links `target` as the page's program.
function(korv_link_page target)
    set_target_properties(${target} PROPERTIES SUFFIX ".js"
                          LINK_DEPENDS "${web_content};${web_libraries};${CMAKE_BINARY_DIR}/never_waits.txt")
    if(CMAKE_BUILD_TYPE STREQUAL "Release")
        target_link_options(${target} PRIVATE -flto)
    endif()
    target_link_options(${target} PRIVATE
        -fexceptions
        # The game's waits poll for ever; Asyncify lets each wait give the page its turn. Its
        # stack holds the calls of the screens nested at a wait: the screen loop, a screen, a
        # dialog in it, the input routine, the services' poll and the backend's turn. The one
        # import that waits is the glue's korv_js_wait (page_bridge.js).
        -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_IMPORTS=['korv_js_wait']"
        # Asyncify instruments every function that may reach a call through the JavaScript
        # that catches exceptions, the drawing code too; what cannot wait is left plain
        # (never_waits.cmake), which spares its hot loops the instrumentation's cost.
        "-sASYNCIFY_REMOVE=${korv_never_waits}"
        -msimd128
        -sALLOW_MEMORY_GROWTH=1
        -sEXIT_RUNTIME=0
        -sENVIRONMENT=web
        -lidbfs.js
        # A page peer's link to its host (emscripten/websocket.h).
        -lwebsocket.js
        -sFORCE_FILESYSTEM=1
        "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','UTF8ToString','stringToUTF8']"
        ${web_library_options}
        ${preload})
endfunction()

korv_link_page(korvalidy)

# The speed benchmark's build of the page (benchmarks/web_speed.sh): the same program, with
# the counters of benchmarks/web/ watching its backend. The shipped page has none of them.
# It lands in bench/ under the page's own names, which the page's index.html loads; web.sh
# puts it into build-web-bench/.
add_executable(korvalidy_bench ${CMAKE_CURRENT_SOURCE_DIR}/app/page_main.cpp
               ${PROJECT_SOURCE_DIR}/benchmarks/web/page_counters.cpp)
get_target_property(page_libraries korvalidy LINK_LIBRARIES)
get_target_property(page_definitions korvalidy COMPILE_DEFINITIONS)
target_link_libraries(korvalidy_bench PRIVATE ${page_libraries})
if(page_definitions)
    target_compile_definitions(korvalidy_bench PRIVATE ${page_definitions})
endif()
set_target_properties(korvalidy_bench PROPERTIES OUTPUT_NAME korvalidy
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
korv_link_page(korvalidy_bench)
