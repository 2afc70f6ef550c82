#pragma once

namespace korv {

// Every screen of the game. A screen function runs its screen and returns the next one; the
// screen loop (screens.h) runs them, so no screen ever calls the next.
enum class Screen {
    Startup,
    MainMenu,
    Intro,
    Hq,      // enterHq: new-campaign values, then the HQ
    ShowHq,  // showHq: the HQ screen and its key loop
    Shop,
    Battle,  // runBattle for the current battleNumber
    WinBattle,
    LoseBattle,
    GameOver,
    HighScores,
    Settings,
    Help,
    DuelSetup,
    Duel,
    DuelResult,
    Exit,
};

}  // namespace korv
