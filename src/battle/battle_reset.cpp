#include "battle/battle.h"

namespace korv {

void resetBattle(Game& game) {
    BattleState& b = game.battle;
    b.fragTimer = 0;
    b.enemyShotTimer = 0;
    b.laserTimer = 0;
    b.enemyLaserTimer = 0;
    b.rocketTimer = 0;
    b.enemyRocketTimer = 0;
    b.missileTimer = 0;
    b.bombTimer = 0;
    b.duelFragTimer = 0;
    b.rocketBlast = 0;
    b.enemyRocketBlast = 0;
    b.missileBlast = 0;
    b.rocketBlastRadius = 0;
    b.enemyRocketBlastRadius = 0;
    b.missileBlastRadius = 0;
    b.pelletsFlying = 0;
    b.enemyPelletsFlying = 0;
    b.stunTimer = 0;
    game.dividerFlag = 0;
    b.selectedWeapon = 1;
    b.secondWeapon = 1;
    // Positions, hulls, moveDir and switchDelay stay: every battle sets what it needs.
    // Kept: the ship keeps the motion it had when the last battle ended and may start moving at
    // once (test: Controls.MoveDirOutlivesTheKeyAndTheBattle).
    if (game.pilot.battleNumber == 0) {
        // Kept: only a new campaign, or the one just lost, takes the ship back to its bare hull;
        // any other battle number keeps the weapons (test: Reset.DisarmsOnlyForANewCampaign).
        PilotRecord& p = game.pilot;
        p.hasSecondLaser = 0;
        p.hasFragCannon = 0;
        p.hasRocketLauncher = 0;
        p.hasDisintegrator = 0;
        p.fragShells = 0;
        p.rockets = 0;
        p.charges = 0;
    }
}

}  // namespace korv
