/*
 * Maps each Screen value to the function that plays it and feeds the Screen that function returns
 * into the next lookup. Screens hand over by return value and not by calling one another, so the
 * call stack stays flat; what they share travels in the one Game.
 */
#include "screens.h"

#include "battle/battle.h"
#include "campaign/campaign_screens.h"
#include "duel/duel_screens.h"
#include "shell/shell_screens.h"

namespace korv {

Screen runScreen(Screen screen, Game& game) {
    switch (screen) {
        case Screen::Startup:
            return startUp(game);
        case Screen::MainMenu:
            return enterMainMenu(game);
        case Screen::Intro:
            return playIntro(game);
        case Screen::Hq:
            return enterHq(game);
        case Screen::ShowHq:
            return showHq(game);
        case Screen::Shop:
            return runShop(game);
        case Screen::Battle:
            return runBattle(game);
        case Screen::WinBattle:
            return winBattle(game);
        case Screen::LoseBattle:
            return loseBattle(game);
        case Screen::GameOver:
            return showGameOver(game);
        case Screen::HighScores:
            return showHighScores(game);
        case Screen::Settings:
            return runSettings(game);
        case Screen::Help:
            return showHelp(game);
        case Screen::DuelSetup:
            return setUpDuel(game);
        case Screen::Duel:
            return runDuel(game);
        case Screen::DuelResult:
            return showDuelResult(game);
        // runGame tests for Exit before each call, so its loop does not come here.
        case Screen::Exit:
            return Screen::Exit;
    }
    // Reached only by a value that matches no case; it ends the run.
    return Screen::Exit;
}

void runGame(Game& game) {
    for (Screen s = Screen::Startup; s != Screen::Exit; s = runScreen(s, game)) {
    }
}

}  // namespace korv
