#include <string_view>

#include "common/backdrops.h"
#include "common/text_blocks.h"
#include "shell/shell_screens.h"

namespace korv {
namespace {

// No colour is set: the pages and their prompts show in the colour left current.
void helpPage(Game& game, std::string_view key) {
    game.screen.clearScreen();
    drawFramedScreen(game);
    game.textRow = 1;
    printTextBlock(game, key);
    enterPause(game);
}

}  // namespace

Screen showHelp(Game& game) {
    helpPage(game, "about conmiss");
    helpPage(game, "about autors");
    return Screen::MainMenu;
}

}  // namespace korv
