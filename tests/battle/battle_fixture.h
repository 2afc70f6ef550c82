#pragma once

// A headless game in a battle, for tests that run frames one at a time.

#include <gtest/gtest.h>

#include <filesystem>

#include "battle/battle.h"
#include "battle/mission_loop.h"
#include "battle/practice.h"
#include "hosts/headless/headless_backend.h"
#include "platform/keyboard.h"
#include "platform/screen_services.h"
#include "state/game.h"
#include "support/real_pictures.h"

namespace korv::test {

// Gives every sprite buffer a solid picture of its real size (colour 1 + its index), so that
// what a put draws and a second put erases can be seen on the screen.
void giveSpritesPictures(Game& game);

class BattleTest : public ::testing::Test {
  public:
    BattleTest() : services(backend, std::filesystem::temp_directory_path()), game(services) {
        game.settings.slowdown = 0;
        services.setMode();
    }

    // Battle n with the practice ship, a hull that no test's enemy fire can wear down, and no
    // pictures unless the test gives them.
    void start(int n) {
        preparePracticeBattle(game, n);
        game.pilot.maxArmour = 30000;
        game.pilot.armour = 30000;
        setUpBattle(game);
    }
    BattleOutcome frame() { return battleFrame(game); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_EQ(frame(), BattleOutcome::Continue);
    }
    Keyboard& keys() { return services.keyboard(); }
    void hold(std::uint8_t scan) { keys().press(scan, ""); }
    void release(std::uint8_t scan) { keys().release(scan); }
    // One frame with the key held, then released before the next frame samples it.
    BattleOutcome tap(std::uint8_t scan) {
        hold(scan);
        const BattleOutcome o = frame();
        release(scan);
        return o;
    }
    void type(char c) { keys().type(c); }

    HeadlessBackend backend;
    ScreenServices services;
    Game game;
    BattleState& b = game.battle;
    PilotRecord& p = game.pilot;
};

}  // namespace korv::test
