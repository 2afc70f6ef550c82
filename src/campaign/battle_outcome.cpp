#include "campaign/battle_outcome.h"

#include <array>
#include <string_view>

#include "battle/battle.h"
#include "campaign/campaign_screens.h"
#include "campaign/closing_sequence.h"
#include "campaign/name_entry.h"
#include "campaign/text_page.h"
#include "common/backdrops.h"
#include "common/high_scores.h"
#include "common/text_blocks.h"
#include "platform/cp866.h"

namespace korv {
namespace {

// What a victory in battles 1-4 shows and pays. Offsets are from enemyX and enemyY.
struct Victory {
    int centreX;  // the explosion's centre; its row is the middle of the ship's height
    int lastStep;
    int stepsPerFrame;
    // The black box that wipes the explosion and the ship.
    int left, top, right, bottom;
    // Kept: battle 1's box ends a pixel below the ship's height instead of at a fixed row
    // (test: OutcomeEraseTest.TheBoxWipesTheEnemyAndItsExplosion).
    bool bottomFromHeight;
    std::string_view page;
    int money, points;
};

// Battle 3's disc reaches a pixel further down than the box's own rows (radius 28.5 rounds
// up at the bottom of the outline), so its box goes one row lower than the others' pattern.
const std::array<Victory, 4> kVictories = {{
    {14, 390, 55, -7, -1, 37, 1, true, "frombattle1"_cp, 2000, 50},
    {22, 500, 60, -12, -10, 50, 46, false, "frombattle2"_cp, 3500, 100},
    {29, 570, 60, -12, -10, 60, 55, false, "frombattle3"_cp, 5000, 150},
    {32, 700, 60, -12, -10, 75, 75, false, "frombattle4"_cp, 6500, 200},
}};

constexpr int kFinalPoints = 250;

const Victory& victory(const Game& game) {
    return kVictories.at(static_cast<std::size_t>(game.pilot.battleNumber - 1));
}

void eraseEnemy(Game& game) {
    const Victory& v = victory(game);
    const BattleState& b = game.battle;
    const int bottom = v.bottomFromHeight ? b.enemyHeight + v.bottom : v.bottom;
    game.screen.filledBox(b.enemyX + v.left, b.enemyY + v.top, b.enemyX + v.right,
                          b.enemyY + bottom, 0);
}

// The ship's picture keeps its bottom row (playerY + 40) black, so the box ends above it.
void erasePlayer(Game& game) {
    const BattleState& b = game.battle;
    game.screen.filledBox(b.playerX - 10, b.playerY - 6, b.playerX + 43, b.playerY + 39, 0);
}

// The end of the campaign: the flagship's reactor, the score and the name for the table.
Screen finishCampaign(Game& game) {
    ScreenServices& s = game.screen;
    showTextPage(game, "win"_cp);
    enterPause(game);
    playClosingSequence(game);
    waitForEnter(game);
    showTextPage(game, "triumf"_cp);
    enterPause(game);
    resetBattle(game);  // battle number 5: the ship keeps its weapons until the menu
    s.clearScreen();
    game.pilot.points = static_cast<std::int16_t>(game.pilot.points + kFinalPoints);
    s.locate(1, 1);
    s.printText("Ваши очки:"_cp, false);
    s.printNumber(game.pilot.points, true);
    enterPlayerName(game);
    s.files().closeAll();
    appendHighScore(game);
    return Screen::MainMenu;
}

}  // namespace

Explosion enemyExplosion(const Game& game) {
    const Victory& v = victory(game);
    const BattleState& b = game.battle;
    return {b.enemyX + v.centreX, b.enemyY + b.enemyHeight / 2, 2, v.lastStep, 20, v.stepsPerFrame};
}

Explosion playerExplosion(const Game& game) {
    const BattleState& b = game.battle;
    return {b.playerX + 21, b.playerY + 15, 0, 799, 39, 0};
}

Screen winBattle(Game& game) {
    ScreenServices& s = game.screen;
    s.locate(6, 3);  // over the enemy's hull line of the status panel
    s.printText("Уничтожен!"_cp);
    // The flagship is not blown up here: its end is the closing sequence.
    if (game.pilot.battleNumber == 5) {
        if (!game.practiceRunning) return finishCampaign(game);
        waitForEnter(game);
        return Screen::MainMenu;
    }
    explode(game, enemyExplosion(game));
    eraseEnemy(game);
    resetBattle(game);
    waitForEnter(game);
    // A practice battle has no story and pays nothing.
    if (game.practiceRunning) return Screen::MainMenu;
    const Victory& v = victory(game);
    showTextPage(game, v.page);
    game.pilot.money = static_cast<std::int16_t>(game.pilot.money + v.money);
    game.pilot.points = static_cast<std::int16_t>(game.pilot.points + v.points);
    enterPause(game);
    return Screen::Hq;
}

Screen loseBattle(Game& game) {
    ScreenServices& s = game.screen;
    s.locate(3, 3);  // the panel's hull line now reads nothing left of the maximum
    s.printText("  0 /"_cp, false);
    s.printNumber(game.pilot.maxArmour, true);
    explode(game, playerExplosion(game));
    erasePlayer(game);
    waitForEnter(game);
    return game.practiceRunning ? Screen::MainMenu : Screen::GameOver;
}

Screen showGameOver(Game& game) {
    ScreenServices& s = game.screen;
    s.clearScreen();
    game.dividerFlag = 0;
    drawFramedScreen(game);
    game.textRow = 1;
    printTextBlock(game, game.pilot.battleNumber == 5 ? "gameover text2"_cp : "gameover text"_cp);
    enterPause(game);
    // The campaign is over: with battle number 0 the reset also takes every weapon.
    game.pilot.battleNumber = 0;
    resetBattle(game);
    return Screen::MainMenu;
}

}  // namespace korv
