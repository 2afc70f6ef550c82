# td.dat, the game's texts, built from td.txt. make_td fails the build when a block is
# missing, doubled, too wide or too long for its screen, so a broken text never ships.
set(KORVALIDY_TD_DAT ${KORVALIDY_GAME_DIR}/td.dat)
add_custom_command(
    OUTPUT ${KORVALIDY_TD_DAT}
    COMMAND make_td ${CMAKE_CURRENT_SOURCE_DIR}/td.txt ${KORVALIDY_TD_DAT}
    DEPENDS make_td ${CMAKE_CURRENT_SOURCE_DIR}/td.txt
    COMMENT "Building td.dat from td.txt"
    VERBATIM)
add_custom_target(korvalidy_td DEPENDS ${KORVALIDY_TD_DAT})
add_dependencies(korvalidy_content korvalidy_td)
