# The Debian package, built by ./package.sh through `cpack -G DEB`. Its files are those that
# `cmake --install` puts into a prefix, here /usr, rearranged by debian_layout.cmake into
# Debian's layout for a game.
set(CPACK_PACKAGE_NAME korvalidy)
set(CPACK_PACKAGE_VENDOR "The Korvalidy developers")
# The project's own address, on a domain reserved for examples: no person is behind it.
set(CPACK_PACKAGE_CONTACT "The Korvalidy developers <korvalidy@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-screen arcade space shooter")
# Each line gets a leading blank in the control file, which must stay within 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A single-screen arcade space shooter with Russian texts: a campaign of five\n"
    "battles with an HQ, a pirate shop and save slots, or a duel of two players\n"
    "on one screen.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A packaging of the project's release: the package has its own revision, and so its
# changelog is changelog.Debian.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The runtime libraries (SDL2, libpng, the C++ library) come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

# The installed program looks for its content at the same relative path from /usr/games as
# from bin/, so the package may move it there only while both lie one level below the prefix.
file(RELATIVE_PATH content_from_bin /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${CMAKE_INSTALL_DATADIR}/korvalidy)
file(RELATIVE_PATH content_from_games /prefix/games /prefix/${CMAKE_INSTALL_DATADIR}/korvalidy)
if(NOT content_from_bin STREQUAL content_from_games)
    message(FATAL_ERROR "The package moves the program from ${CMAKE_INSTALL_BINDIR} to games, "
        "where it would no longer find its content: keep CMAKE_INSTALL_BINDIR one level deep")
endif()

# The copyright file carries the licence's own words from LICENSE, as a paragraph of the
# machine-readable format: every line indented, an empty line written as " .".
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" grant)
if(grant LESS 0)
    message(FATAL_ERROR "LICENSE holds no Expat grant of permission")
endif()
string(SUBSTRING "${licence}" ${grant} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " KORVALIDY_EXPAT_TEXT " ${licence}")
set(KORVALIDY_DEBIAN_DIR ${CMAKE_CURRENT_BINARY_DIR}/debian)
configure_file(copyright.in ${KORVALIDY_DEBIAN_DIR}/copyright @ONLY)
configure_file(changelog.Debian.in ${KORVALIDY_DEBIAN_DIR}/changelog.Debian @ONLY)

# What debian_layout.cmake needs to know, handed over through CPackConfig.cmake.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/debian_layout.cmake)
set(CPACK_KORVALIDY_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_KORVALIDY_MAN_PAGE ${CMAKE_INSTALL_MANDIR}/man6/korvalidy.6)
set(CPACK_KORVALIDY_DESKTOP_ENTRY
    ${CMAKE_INSTALL_DATADIR}/applications/${KORVALIDY_APP_ID}.desktop)
set(CPACK_KORVALIDY_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_KORVALIDY_DEBIAN_DIR ${KORVALIDY_DEBIAN_DIR})
set(CPACK_KORVALIDY_LINTIAN_OVERRIDES ${CMAKE_CURRENT_SOURCE_DIR}/lintian-overrides)
include(CPack)
