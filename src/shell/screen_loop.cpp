/*
 * Runs the game as a chain of screens: a dispatcher turns a Screen value into a call, and the
 * Screen that call returns picks the next, until Exit ends the loop. A placeholder screen joins
 * the chain by the same contract, printing a note with its readable name and returning Exit.
 */
#include "shell/screen_loop.h"

#include <cstdio>

#include "battle/battle.h"
#include "campaign/campaign_screens.h"
#include "duel/duel_screens.h"
#include "shell/shell_screens.h"

namespace korv {

// The names are string literals, so the pointer stays valid for the whole run and must not be
// freed.
const char* screenName(Screen screen) {
    switch (screen) {
        case Screen::Startup:
            return "start-up";
        case Screen::MainMenu:
            return "main menu";
        case Screen::Intro:
            return "intro";
        case Screen::Hq:
            return "HQ";
        case Screen::ShowHq:
            return "HQ screen";
        case Screen::Shop:
            return "pirate shop";
        case Screen::Battle:
            return "battle";
        case Screen::WinBattle:
            return "victory";
        case Screen::LoseBattle:
            return "defeat";
        case Screen::GameOver:
            return "game over";
        case Screen::HighScores:
            return "records";
        case Screen::Settings:
            return "settings";
        case Screen::Help:
            return "help";
        case Screen::DuelSetup:
            return "duel set-up";
        case Screen::Duel:
            return "duel";
        case Screen::DuelResult:
            return "duel result";
        case Screen::Exit:
            return "exit";
    }
    // A value outside the cases still gives the %s in screenNotBuilt a string to print.
    return "?";
}

Screen screenNotBuilt(Screen screen) {
    std::printf("korvalidy: the %s screen is not built yet; the run ends here.\n",
                screenName(screen));
    // Redirected stdout may be fully buffered; the flush puts the note out at once.
    std::fflush(stdout);
    return Screen::Exit;
}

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
            return enterShop(game);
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
        case Screen::Exit:
            return Screen::Exit;
    }
    // With no default label above, a compiler can warn when a new enumerator has no case.
    return Screen::Exit;
}

void runGame(Game& game) {
    // The step expression does the work, so the body is empty: s starts as Startup, and if startUp
    // returns MainMenu, that runs next.
    for (Screen s = Screen::Startup; s != Screen::Exit; s = runScreen(s, game)) {
    }
}

}  // namespace korv
