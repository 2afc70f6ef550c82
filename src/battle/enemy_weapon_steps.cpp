#include "battle/enemy_weapons.h"

namespace korv {
namespace {

std::int16_t i16(int v) {
    return static_cast<std::int16_t>(v);
}

// Kept: a hit may take the hull below 0: the panel of that frame shows the minus sign, and
// the defeat comes at the top of the next frame
// (tests: FrameOrder.AHitBelowZeroShowsItsMinusOnThatFramesPanel,
// FrameOrder.DamageShowsOnThePanelOfTheSameFrameAndEndsTheNext).
void damagePlayer(Game& game, int damage) {
    game.pilot.armour = i16(game.pilot.armour - damage);
}

// Kept: every enemy hit test is strict: a shot whose reference x lies on either edge of the
// player's span misses, though the player's beams and shells hit on the enemy's edges
// (test: Hits.EnemyShotsAtTheEdgesOfThePlayersSpan).
bool strictlyOver(const BattleState& b, int x, int shipWidth) {
    return b.playerX < x && x < b.playerX + shipWidth;
}

// In the duel the second ship's pellets and rocket fall 15 pixels a frame.
int fallSpeed(const Game& game) {
    return game.pilot.battleNumber == kDuelBattle ? 15 : 10;
}

bool twoBeams(const Game& game) {
    return game.pilot.battleNumber >= 3;
}

void putBeams(Game& game) {
    const BattleState& b = game.battle;
    game.screen.put(game.sprites.enemyLaserSprite, b.enemyLaserX, b.enemyLaserY);
    if (twoBeams(game))
        game.screen.put(game.sprites.enemyLaserSprite, b.enemyLaser2X, b.enemyLaserY);
}

// Kept: homing makes one correction of 3 towards the aim, then, with the new x, one back.
// From 1 or 2 pixels right of the aim the two cancel and the projectile falls straight; from
// 1 or 2 left it first jumps 3 right (test: Hits.HomingSettlesZeroToTwoPixelsRightOfTheAim).
void steer(std::int16_t& x, int pointOffset, int aim) {
    if (x + pointOffset > aim) x = i16(x - 3);
    if (x + pointOffset < aim) x = i16(x + 3);
}

// A blast: one circle a frame, drawn straight onto the screen and left there, then the blast
// picture put by exclusive-or over the last of them.
void blastFrame(Game& game, std::int16_t& step, std::int16_t& radius, int cx, int cy, int lastStep,
                const SpriteBuffer& picture, int px, int py) {
    game.screen.circle(cx, cy, radius, 11);
    ++radius;
    ++step;
    if (step >= lastStep) {
        game.screen.put(picture, px, py);
        radius = 0;
        step = 0;
    }
}

}  // namespace

void enemyLaserStep(Game& game) {
    BattleState& b = game.battle;
    // Kept: the counter falls twice a frame in flight (here and at the top of the frame), so an
    // even start value ends the beam a frame after its last move and an odd one in the frame
    // of it; the beam falls 17, 18, 16, 15, 14 times in battles 1-5
    // (test: EnemyTiming.LaserBeamsFallTwentyPixelsAFrame).
    if (b.enemyLaserTimer > 1) {
        putBeams(game);
        b.enemyLaserY = i16(b.enemyLaserY + 20);
        putBeams(game);
        --b.enemyLaserTimer;
    }
    if (b.enemyLaserTimer == 1) {
        b.enemyLaserTimer = 0;
        putBeams(game);
        // Kept: each beam on its own: a ship under both loses two separate random amounts in one
        // frame (tests: Hits.ShipUnderBothEnemyBeamsLosesTwoAmounts,
        // Hits.EachEnemyBeamOverTheShipDrawsItsOwnDamage).
        if (strictlyOver(b, b.enemyLaserX, 44)) damagePlayer(game, game.screen.random(5) + 2);
        if (twoBeams(game) && strictlyOver(b, b.enemyLaser2X, 44))
            damagePlayer(game, game.screen.random(5) + 2);
    }
}

void enemyShotStep(Game& game) {
    BattleState& b = game.battle;
    const SpriteBuffer& sprite = game.sprites.enemyShotSprite;
    if (b.enemyShotTimer > 0) {
        const int r = game.screen.random(3) + 1;
        game.screen.put(sprite, b.enemyShotX, b.enemyShotY);
        b.enemyShotY = i16(b.enemyShotY + 10);
        // Kept: a side step that would pass a limit is skipped, not shortened: at x 133 a left
        // step is refused and the shot falls straight that frame
        // (test: Hits.ShotAndBombSideStepsAreSkippedNearTheirLimits).
        if (r == 1 && b.enemyShotX - 10 > 123) {
            b.enemyShotX = i16(b.enemyShotX - 10);
        } else if (r == 2 && b.enemyShotX + 10 < 630) {
            b.enemyShotX = i16(b.enemyShotX + 10);
        }
        game.screen.put(sprite, b.enemyShotX, b.enemyShotY);
        --b.enemyShotTimer;
    }
    if (b.enemyShotTimer == 1) {
        b.enemyShotTimer = 0;
        game.screen.put(sprite, b.enemyShotX, b.enemyShotY);
        if (strictlyOver(b, b.enemyShotX + 4, 42)) damagePlayer(game, game.screen.random(20) + 15);
    }
}

void enemyPelletsStep(Game& game) {
    BattleState& b = game.battle;
    if (b.enemyPelletsFlying != 1) return;
    const SpriteBuffer& sprite = game.sprites.pelletSprite;
    const auto putAll = [&] {
        for (int x : {b.enemyPelletX1, b.enemyPelletX2, b.enemyPelletX3})
            game.screen.put(sprite, x, b.enemyPelletY);
    };
    // Kept: the pellets fall until level with the player's ship and move or end, never both in
    // one frame; the enemy's spread is always 2, whatever the player's setting
    // (tests: EnemyTiming.PelletsFallUntilLevelWithThePlayer,
    // EnemyTiming.PelletsSpreadTwoPixelsAFrameUntilTheirLimits).
    if (b.enemyPelletY + 9 < b.playerY) {
        putAll();
        if (b.enemyPelletX1 > 130) b.enemyPelletX1 = i16(b.enemyPelletX1 - 2);
        if (b.enemyPelletX3 < 620) b.enemyPelletX3 = i16(b.enemyPelletX3 + 2);
        b.enemyPelletY = i16(b.enemyPelletY + fallSpeed(game));
        putAll();
        return;
    }
    putAll();
    b.enemyPelletsFlying = 0;
    for (int x : {b.enemyPelletX1, b.enemyPelletX2, b.enemyPelletX3}) {
        if (strictlyOver(b, x + 4, 42)) damagePlayer(game, game.screen.random(20) + 15);
    }
}

void enemyRocketStep(Game& game) {
    BattleState& b = game.battle;
    const SpriteBuffer& sprite = game.sprites.enemyRocketSprite;
    if (b.enemyRocketTimer > 0) {
        game.screen.put(sprite, b.enemyRocketX, b.enemyRocketY);
        b.enemyRocketY = i16(b.enemyRocketY + fallSpeed(game));
        steer(b.enemyRocketX, 5, b.playerX + 21);
        game.screen.put(sprite, b.enemyRocketX, b.enemyRocketY);
        --b.enemyRocketTimer;
    }
    if (b.enemyRocketTimer == 1) {
        b.enemyRocketTimer = 0;
        game.screen.put(sprite, b.enemyRocketX, b.enemyRocketY);
        if (strictlyOver(b, b.enemyRocketX + 2, 42)) {
            damagePlayer(game, game.screen.random(20) + 15);
            b.enemyRocketBlast = 1;
        }
    }
}

void enemyRocketBlastStep(Game& game) {
    BattleState& b = game.battle;
    if (b.enemyRocketBlast <= 0) return;
    blastFrame(game, b.enemyRocketBlast, b.enemyRocketBlastRadius, b.enemyRocketX + 3,
               b.enemyRocketY + 10, 7, game.sprites.blastSprite, b.enemyRocketX - 2,
               b.enemyRocketY + 5);
}

void missileStep(Game& game) {
    BattleState& b = game.battle;
    const SpriteBuffer& sprite = game.sprites.missileSprite;
    if (b.missileTimer > 0) {
        game.screen.put(sprite, b.missileX, b.missileY);
        b.missileY = i16(b.missileY + 10);
        steer(b.missileX, 9, b.playerX + 21);
        game.screen.put(sprite, b.missileX, b.missileY);
        --b.missileTimer;
    }
    if (b.missileTimer == 1) {
        b.missileTimer = 0;
        game.screen.put(sprite, b.missileX, b.missileY);
        if (strictlyOver(b, b.missileX + 9, 42)) {
            damagePlayer(game, game.screen.random(15) + 30);
            b.missileBlast = 1;
        }
    }
}

void bombStep(Game& game) {
    BattleState& b = game.battle;
    const SpriteBuffer& sprite = game.sprites.bombSprite;
    if (b.bombTimer > 0) {
        const int r = game.screen.random(3) + 1;
        game.screen.put(sprite, b.bombX, b.bombY);
        b.bombY = i16(b.bombY + 15);
        // Kept: the right-hand limit looks at bombX + 35, not + 15, so the bomb keeps well
        // clear of the right edge; steps past a limit are skipped, not shortened
        // (test: Hits.ShotAndBombSideStepsAreSkippedNearTheirLimits).
        if (r == 1 && b.bombX - 15 > 123) {
            b.bombX = i16(b.bombX - 15);
        } else if (r == 2 && b.bombX + 35 < 630) {
            b.bombX = i16(b.bombX + 15);
        }
        game.screen.put(sprite, b.bombX, b.bombY);
        --b.bombTimer;
    }
    if (b.bombTimer == 1) {
        b.bombTimer = 0;
        game.screen.put(sprite, b.bombX, b.bombY);
        if (strictlyOver(b, b.bombX + 10, 42)) {
            damagePlayer(game, game.screen.random(20) + 40);
            // Kept: the controls are dead in this frame and the 19 after it, and the next bomb
            // cannot end before then (test: EnemyLaunch.BombHitStunsTheControlsForTwentyFrames).
            b.stunTimer = 20;
        }
    }
}

void missileBlastStep(Game& game) {
    BattleState& b = game.battle;
    if (b.missileBlast <= 0) return;
    blastFrame(game, b.missileBlast, b.missileBlastRadius, b.missileX + 9, b.missileY + 9, 10,
               game.sprites.missileBlastSprite, b.missileX + 1, b.missileY + 1);
}

}  // namespace korv
