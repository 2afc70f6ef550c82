#include "duel/duel_loop.h"

#include "battle/battle.h"
#include "battle/controls.h"
#include "battle/projectile_step.h"
#include "battle/status_panel.h"
#include "common/backdrops.h"
#include "common/frame_pacing.h"
#include "duel/duel_frag_step.h"
#include "duel/duel_screens.h"
#include "duel/second_ship.h"

namespace korv {
namespace {

// The pointer belongs to the duel only while a fight runs; it goes back to the player however
// the fight ends, an ended run included.
class MouseCapture {
  public:
    explicit MouseCapture(ScreenServices& s) : s_(s) { s_.setMouseCaptured(true); }
    ~MouseCapture() { s_.setMouseCaptured(false); }
    MouseCapture(const MouseCapture&) = delete;
    MouseCapture& operator=(const MouseCapture&) = delete;

  private:
    ScreenServices& s_;
};

}  // namespace

void setUpDuelFight(Game& game) {
    ScreenServices& s = game.screen;
    BattleState& b = game.battle;
    PilotRecord& p = game.pilot;
    game.lastMouseX = 320;
    p.armour = p.maxArmour;
    b.enemyHull = b.enemyMaxHull;
    b.selectedWeapon = 1;
    b.secondWeapon = 1;
    b.enemyWidth = 43;
    b.enemyHeight = 42;
    b.playerX = 130;
    b.playerY = 439;
    b.enemyX = 320;
    b.enemyY = 10;
    p.battleNumber = kDuelBattle;
    // Nothing is spent in the duel, so these counts only have to let every weapon fire.
    p.spreadMode = 2;
    p.fragShells = 7;
    p.charges = 7;
    p.rockets = 7;
    std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
    queryMouse(game, ax, bx, cx, dx);  // the driver reset; what it answers is not needed
    s.clearScreen();
    s.put(game.sprites.duelShip, b.enemyX, b.enemyY);
    drawStarField(game);
    drawBattleScreen(game);
}

DuelOutcome duelFrame(Game& game) {
    BattleState& b = game.battle;
    // Kept: the bottom ship is tested first: when both go in one frame, only the top player
    // wins; the result comes at the top of the frame after the hit, with no explosion
    // (tests: DuelFrame.BothShipsGoneInOneFrameIsTheTopPlayersWin,
    // DuelFrame.AShipDestroyedInAFrameEndsTheFightAtTheTopOfTheNext).
    if (game.pilot.armour <= 0) {
        ++game.secondPlayerWins;
        return DuelOutcome::Result;
    }
    if (b.enemyHull <= 0) {
        ++game.firstPlayerWins;
        return DuelOutcome::Result;
    }
    // Kept: both laser counters run on to -1 and rest there, which the fire tests read as ready
    // (tests: DuelFrame.LaserCountersComeToRestAtMinusOne,
    // DuelFrame.HeldFireRefiresAtEachWeaponsDuelPace).
    if (b.laserTimer >= 0) --b.laserTimer;
    if (b.enemyLaserTimer >= 0) --b.enemyLaserTimer;
    stepProjectiles(game, duelFragStep);
    drawStatusPanel(game);
    if (readControls(game) == ControlResult::Escape) return DuelOutcome::Escaped;
    secondShipStep(game);
    waitFrame(game);
    // Kept: counted down after the wait, in the frame that set it, so the held right button
    // changes the weapon every fourth frame
    // (test: SecondShipWeapons.TheRightButtonHeldChangesTheWeaponEveryFourthFrame).
    if (game.secondSwitchDelay > 0) --game.secondSwitchDelay;
    return DuelOutcome::Continue;
}

Screen runDuel(Game& game) {
    setUpDuelFight(game);
    const MouseCapture capture(game.screen);
    for (;;) {
        game.screen.betweenFightFrames();
        switch (duelFrame(game)) {
            case DuelOutcome::Continue:
                break;
            case DuelOutcome::Result:
                return Screen::DuelResult;
            // Escape gives the duel up for the title menu, as it gives up a battle.
            case DuelOutcome::Escaped:
                return Screen::MainMenu;
        }
    }
}

}  // namespace korv
