# The Debian package, built by ./package.sh through `cpack -G DEB`. Its files are those that
# `cmake --install` puts into a prefix, here /usr.
set(CPACK_PACKAGE_NAME korvalidy)
set(CPACK_PACKAGE_VENDOR "The Korvalidy developers")
set(CPACK_PACKAGE_CONTACT "The Korvalidy developers <korvalidy@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-screen arcade space shooter")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A single-screen arcade space shooter with Russian texts: a campaign of five battles\n"
    "with an HQ, a pirate shop and save slots, or a duel of two players on one screen.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The runtime libraries (SDL2, libpng, the C++ library) come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
