#include "battle/mission_loop.h"

#include "battle/battle.h"
#include "battle/controls.h"
#include "battle/enemy_movement.h"
#include "battle/mission_rules.h"
#include "battle/projectile_step.h"
#include "battle/status_panel.h"
#include "common/backdrops.h"
#include "common/frame_pacing.h"

namespace korv {

void setUpBattle(Game& game) {
    ScreenServices& s = game.screen;
    BattleState& b = game.battle;
    const MissionRules& rules = missionRules(game.pilot.battleNumber);
    s.randomize();
    b.enemyMaxHull = static_cast<std::int16_t>(s.random(rules.hullRange) + rules.hullBase);
    b.enemyHull = b.enemyMaxHull;
    b.selectedWeapon = 1;
    b.enemyWidth = static_cast<std::int16_t>(rules.width);
    b.enemyHeight = static_cast<std::int16_t>(rules.height);
    b.playerX = 130;
    b.playerY = 439;
    b.enemyX = static_cast<std::int16_t>(rules.startX);
    b.enemyY = 10;
    b.dodgeDir = 0;
    b.dodgeDelay = 0;
    s.clearScreen();
    drawStarField(game);
    drawBattleScreen(game);
}

BattleOutcome battleFrame(Game& game) {
    BattleState& b = game.battle;
    const int battle = game.pilot.battleNumber;
    const MissionRules& rules = missionRules(battle);

    // Kept: defeat first: when both ships go in the same frame, the battle is lost
    // (test: FrameOrder.DefeatIsTestedBeforeVictory).
    if (game.pilot.armour <= 0) return BattleOutcome::Lost;
    if (b.enemyHull <= rules.victoryHull) return BattleOutcome::Won;

    // Kept: both laser counters run on to -1 and rest there, which the fire tests (<= 0) read as
    // ready (tests: FrameOrder.LaserCountersComeToRestAtMinusOne,
    // Timing.HeldCtrlRefiresTheLaserInTheFrameTheBeamEnds).
    if (b.laserTimer >= 0) --b.laserTimer;
    if (b.enemyLaserTimer >= 0) --b.enemyLaserTimer;
    // Kept: only the flagship drops bombs, so only its loop wears a stun off
    // (test: Controls.TheStunCountsDownOnlyInTheFlagshipsBattle).
    if (battle == 5 && b.stunTimer > 0) --b.stunTimer;

    stepProjectiles(game);
    drawStatusPanel(game);
    enemyFireDecisions(game);
    if (rules.patrolStep == 0) {
        driftEnemy(game);
    } else {
        dodgeDecision(game);
        patrolEnemy(game);
    }
    if (readControls(game) == ControlResult::Escape) return BattleOutcome::Escaped;
    waitFrame(game);
    // Kept: no lower bound: while the dodge draw keeps failing the delay sinks below 0 and the
    // draw is made again every frame (test: Movement.DodgeDelayFallsBelowZeroUntilADrawSucceeds).
    if (rules.patrolStep != 0) --b.dodgeDelay;
    return BattleOutcome::Continue;
}

Screen runBattle(Game& game) {
    const int battle = game.pilot.battleNumber;
    if (battle < 1 || battle > 5) return Screen::MainMenu;
    setUpBattle(game);
    for (;;) {
        switch (battleFrame(game)) {
            case BattleOutcome::Continue:
                break;
            case BattleOutcome::Won:
                return Screen::WinBattle;
            case BattleOutcome::Lost:
                return Screen::LoseBattle;
            case BattleOutcome::Escaped:
                return Screen::MainMenu;
        }
    }
}

}  // namespace korv
