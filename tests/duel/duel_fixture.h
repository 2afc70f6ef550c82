#pragma once

// A headless game in a duel fight with the real pictures, for tests that run its frames one at
// a time and steer the second ship with the game's mouse.

#include <gtest/gtest.h>

#include <filesystem>

#include "battle/battle.h"
#include "duel/duel_loop.h"
#include "duel/second_ship.h"
#include "hosts/headless/headless_backend.h"
#include "platform/screen_services.h"
#include "state/game.h"
#include "support/real_pictures.h"

namespace korv::test {

class DuelTest : public ::testing::Test {
  public:
    DuelTest() : services(backend, std::filesystem::temp_directory_path()), game(services) {
        game.settings.slowdown = 0;
        services.setMode();
        loadRealPictures(game);
    }

    // A fight as the set-up or a rematch starts it (after the battle reset), with the
    // largest hulls the set-up takes.
    void startFight(int speed = 4, int firstHull = 999, int secondHull = 999) {
        resetBattle(game);
        p.maxArmour = static_cast<std::int16_t>(firstHull);
        b.enemyMaxHull = static_cast<std::int16_t>(secondHull);
        p.speed = static_cast<std::int16_t>(speed);
        p.hasSecondLaser = p.hasFragCannon = p.hasRocketLauncher = p.hasDisintegrator = 1;
        setUpDuelFight(game);
    }
    DuelOutcome frame() { return duelFrame(game); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_EQ(frame(), DuelOutcome::Continue);
    }
    void moveMouse(int dx) { services.mouse().moveBy(dx, 0); }
    void holdButtons(int buttons) { services.mouse().setButtons(buttons); }
    int mouseX() { return services.mouse().read().x; }

    HeadlessBackend backend;
    ScreenServices services;
    Game game;
    BattleState& b = game.battle;
    PilotRecord& p = game.pilot;
};

}  // namespace korv::test
