#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/screen_services.h"
#include "state/battle_state.h"
#include "state/game_settings.h"
#include "state/pilot_record.h"
#include "state/sprites.h"

namespace korv {

// How the program was asked to start (command-line choices that reach the game itself).
struct StartOptions {
    // 1-5: go from start-up straight into that battle with a fully armed ship (practice).
    int practiceBattle = 0;
};

// Everything a running game holds but its services, so that a copy of a game (a fight a
// peer predicts) takes it over whole with one assignment.
struct GameState {
    StartOptions start;

    GameSettings settings;
    PilotRecord pilot;
    std::int16_t loadedFromSlot = 0;
    BattleState battle;
    Sprites sprites;
    std::int16_t loadingSlot = 0;

    // The records screen's tables; only entries 0-21 are ever filled.
    std::array<std::int16_t, 101> scoreValues{};
    std::array<std::string, 101> scoreNames{};
    std::string playerName;

    // Shell flags.
    std::int16_t dividerFlag = 0;  // the HQ's divider line on framed pages
    std::int16_t textRow = 0;      // the row after which printTextBlock prints its next line
    std::int16_t shopVisited = 0;
    // True from the start of a `--battle N` practice battle until the title menu: its outcome
    // leads back to the menu, with no story, reward or record.
    bool practiceRunning = false;

    // The duel's own state beside the battle fields.
    std::int16_t secondSwitchDelay = 0;
    std::int16_t lastMouseX = 0;
    std::int16_t firstPlayerWins = 0;
    std::int16_t secondPlayerWins = 0;
};

// The whole state of one running game, made once in main() and passed by reference. Nothing
// lives in globals, so a test can run any number of games side by side.
struct Game : GameState {
    explicit Game(ScreenServices& services, StartOptions options = {}) : screen(services) {
        start = options;
    }

    ScreenServices& screen;
};

}  // namespace korv
