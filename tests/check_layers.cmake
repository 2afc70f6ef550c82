# Fails when a source under src/ includes a header of a room it may not see: a layer above its
# own or beside it, or a host from the game. Each room lists the rooms it may include; a room
# missing from the table fails too, so that a new folder is placed in the order first.
#   -DSOURCE_DIR=<repository>
cmake_minimum_required(VERSION 3.25)

set(may_include_platform platform)
set(may_include_state platform state)
set(may_include_assets platform state assets)
set(may_include_common platform state common)
set(may_include_battle platform state common battle)
set(may_include_campaign platform state common battle campaign)
set(may_include_duel platform state common battle duel)
set(may_include_shell platform state assets common battle campaign shell)
set(may_include_screens platform state assets common battle campaign duel shell screens)
# The hosts see the services and the Backend interface, never the game's state or screens.
set(may_include_hosts/shared platform hosts/shared)
set(may_include_hosts/journal platform hosts/journal)
set(may_include_hosts/headless platform hosts/shared hosts/headless)
set(may_include_hosts/sdl platform hosts/shared hosts/sdl)
# The page is a peer of online sessions too: its link to the host speaks the protocol.
set(may_include_hosts/web platform hosts/shared hosts/net/protocol hosts/net/lobby
    hosts/net/peer hosts/web)
# An online session in three rooms: the protocol below, the peer (a replay fed by the host)
# and the host (a recording streamed to its peers) apart on it. The ENet and libwebsockets
# transports are the protocol's too, but only the host and the program's entry build on them,
# so the page's peer never needs them.
set(may_include_hosts/net/protocol platform hosts/net/protocol)
# The lobby (its messages, codes and rules) stands on the protocol; the transports carry its
# messages too, and the lobby's program joins them to it.
set(may_include_hosts/net/lobby platform hosts/net/protocol hosts/net/lobby)
set(may_include_hosts/net/transports platform hosts/net/protocol hosts/net/lobby
    hosts/net/transports)
# A peer that finds its session by code speaks the lobby's messages.
set(may_include_hosts/net/peer platform hosts/journal hosts/net/protocol hosts/net/lobby
    hosts/net/peer)
set(may_include_hosts/net/host platform hosts/journal hosts/net/protocol hosts/net/lobby
    hosts/net/transports hosts/net/host)
# The program's entry (app/) joins a host to the game: with its option table, directories and
# session stack, the one room that sees both.
set(may_include_app platform state assets common battle campaign duel shell screens
    hosts/shared hosts/journal hosts/headless hosts/sdl hosts/web hosts/net/protocol
    hosts/net/transports hosts/net/lobby hosts/net/peer hosts/net/host app)
# The lobby's program: its options, its transports and the lobby's rules, nothing of the game.
set(may_include_lobby platform hosts/net/protocol hosts/net/lobby hosts/net/transports lobby)

# The room of a path below src/: hosts/<name> for the hosts (hosts/net/<room> for the
# network's), the first folder for the game and the program's entry (app/), and the screen
# loop (screens.cpp, screens.h) for the files at the top.
function(room_of path out)
    if(path MATCHES "^hosts/net/protocol/transports/")
        set(${out} "hosts/net/transports" PARENT_SCOPE)
    elseif(path MATCHES "^hosts/net/([^/]+)/")
        set(${out} "hosts/net/${CMAKE_MATCH_1}" PARENT_SCOPE)
    elseif(path MATCHES "^hosts/([^/]+)/")
        set(${out} "hosts/${CMAKE_MATCH_1}" PARENT_SCOPE)
    elseif(path MATCHES "^([^/]+)/")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        set(${out} screens PARENT_SCOPE)
    endif()
endfunction()

set(src ${SOURCE_DIR}/src)
file(GLOB_RECURSE sources RELATIVE ${src} ${src}/*.cpp ${src}/*.h)
set(offences "")
foreach(f IN LISTS sources)
    room_of(${f} room)
    if(NOT DEFINED may_include_${room})
        list(APPEND offences "${f}: its room ${room} has no place in the order")
        continue()
    endif()
    get_filename_component(folder ${f} DIRECTORY)
    file(STRINGS ${src}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
        # A name without a folder is found beside the file first, else at the top of src/.
        if(NOT header MATCHES "/" AND folder AND EXISTS ${src}/${folder}/${header})
            set(header "${folder}/${header}")
        endif()
        if(NOT EXISTS ${src}/${header})
            continue()  # a generated file or one of the tests' own
        endif()
        room_of(${header} target)
        if(NOT target IN_LIST may_include_${room})
            list(APPEND offences "${f} (${room}) includes ${header} (${target})")
        endif()
    endforeach()
endforeach()
if(offences)
    list(JOIN offences "\n  " text)
    message(FATAL_ERROR "Includes against the order of the layers:\n  ${text}")
endif()
