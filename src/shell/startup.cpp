#include "assets/models.h"
#include "battle/practice.h"
#include "shell/banner.h"
#include "shell/setup_file.h"
#include "shell/shell_screens.h"

namespace korv {

// The sprite buffers and score tables are members of Game, made (all zero) with it.
Screen startUp(Game& game) {
    game.screen.setMode();
    // Before anything is written: what a game killed halfway through a save left behind.
    game.screen.files().removeStaleTemporaries();
    readSetupFile(game);
    showBanner(game);
    drawLoadingScreen(game);
    game.loadingSlot = 0;
    loadModels(game);
    const int practice = game.start.practiceBattle;
    if (practice >= 1 && practice <= 5) {
        preparePracticeBattle(game, practice);
        return Screen::Battle;
    }
    return Screen::MainMenu;
}

}  // namespace korv
