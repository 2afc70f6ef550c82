/*
 * Frames a cleared page, then prints one text block over it.
 */
#include "campaign/text_page.h"

#include "common/backdrops.h"
#include "common/text_blocks.h"

namespace korv {

void showTextPage(Game& game, std::string_view key) {
    game.screen.clearScreen();
    drawFramedScreen(game);
    // printTextBlock advances before each line, so 1 means row 2.
    game.textRow = 1;
    printTextBlock(game, key);
}

}  // namespace korv
