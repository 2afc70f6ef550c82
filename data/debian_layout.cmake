# Run by cpack after it has installed the package's files into its staging tree and before it
# packs them. Debian keeps a game's program in /usr/games, its manual pages compressed, a
# changelog and a copyright file in /usr/share/doc/PACKAGE and lintian's overrides in
# /usr/share/lintian/overrides. A plain `cmake --install` keeps the usual bin/ and an
# uncompressed page.
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${usr}/${CPACK_KORVALIDY_BINDIR}")
    message(FATAL_ERROR "debian_layout: no ${CPACK_KORVALIDY_BINDIR} in ${usr}")
endif()

# The games directory is the package's bin: the program alone is installed there.
file(RENAME "${usr}/${CPACK_KORVALIDY_BINDIR}" "${usr}/games")

# The menu starts the program where the package put it, whatever the desktop's PATH holds.
set(entry "${usr}/${CPACK_KORVALIDY_DESKTOP_ENTRY}")
file(READ "${entry}" text)
# Its actions too ("korvalidy --online").
string(REGEX REPLACE "\nExec=korvalidy([ \n])"
       "\nExec=${CPACK_PACKAGING_INSTALL_PREFIX}/games/korvalidy\\1" moved "${text}")
if(moved STREQUAL text)
    message(FATAL_ERROR "debian_layout: ${entry} has no line Exec=korvalidy")
endif()
file(WRITE "${entry}" "${moved}")

# gzip -n leaves out the name and time stamp, so the same tree packs to the same bytes.
function(compress file)
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "debian_layout: gzip ${file}: ${failed}")
    endif()
endfunction()
compress("${usr}/${CPACK_KORVALIDY_MAN_PAGE}")

# The lobby, when the tree builds it: its page is compressed too, and its service starts it
# where the package put it.
get_filename_component(man6 "${usr}/${CPACK_KORVALIDY_MAN_PAGE}" DIRECTORY)
if(EXISTS "${man6}/korvalidy-lobby.6")
    compress("${man6}/korvalidy-lobby.6")
endif()
set(unit "${usr}/lib/systemd/system/korvalidy-lobby.service")
if(EXISTS "${unit}")
    file(READ "${unit}" text)
    string(REGEX REPLACE "\nExecStart=[^ \n]*/korvalidy-lobby "
           "\nExecStart=${CPACK_PACKAGING_INSTALL_PREFIX}/games/korvalidy-lobby " moved "${text}")
    if(moved STREQUAL text)
        message(FATAL_ERROR "debian_layout: ${unit} has no line ExecStart=.../korvalidy-lobby")
    endif()
    file(WRITE "${unit}" "${moved}")
endif()

# Debian's copyright file carries the licence's words, so LICENSE need not be there twice.
set(doc "${usr}/${CPACK_KORVALIDY_DOCDIR}")
file(REMOVE "${doc}/LICENSE")
file(COPY "${CPACK_KORVALIDY_DEBIAN_DIR}/copyright" "${CPACK_KORVALIDY_DEBIAN_DIR}/changelog.Debian"
     DESTINATION "${doc}")
compress("${doc}/changelog.Debian")

set(overrides "${usr}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_KORVALIDY_LINTIAN_OVERRIDES}" "${overrides}/korvalidy")
