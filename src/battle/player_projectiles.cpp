#include "battle/player_projectiles.h"

namespace korv {
namespace {

// In the duel the shell, rocket and pellets fly 15 pixels a frame; the beams always 20.
int missileSpeed(const Game& game) {
    return game.pilot.battleNumber == kDuelBattle ? 15 : 10;
}

void addPoints(Game& game, int delta) {
    game.pilot.points = static_cast<std::int16_t>(game.pilot.points + delta);
}

void damageEnemy(Game& game, int damage) {
    game.battle.enemyHull = static_cast<std::int16_t>(game.battle.enemyHull - damage);
}

void putBeams(Game& game) {
    const BattleState& b = game.battle;
    game.screen.put(game.sprites.laserSprite, b.laserX, b.laserY);
    if (game.pilot.hasSecondLaser == 1)
        game.screen.put(game.sprites.laserSprite, b.laser2X, b.laserY);
}

// Kept: beams and shells hit anywhere on the enemy's span, both ends included, unlike the
// enemy's strict tests (test: Hits.PlayerShotsAtTheEdgesOfTheEnemysSpan).
bool withinInclusive(const BattleState& b, int x) {
    return b.enemyX <= x && x <= b.enemyX + b.enemyWidth;
}

// Kept: rockets and pellets must fall strictly inside it: at either end they miss
// (test: Hits.PlayerShotsAtTheEdgesOfTheEnemysSpan).
bool withinStrict(const BattleState& b, int x) {
    return b.enemyX < x && x < b.enemyX + b.enemyWidth;
}

// Kept: one beam's end: 3-7 damage and 2 points on a hit, a point lost on a miss; only the
// place at the end counts, with two beams each scores alone
// (tests: Hits.TwoBeamsInOneFrameScoreEachOnItsOwn, Hits.PlayerDamageRanges).
void scoreBeam(Game& game, int x) {
    if (withinInclusive(game.battle, x)) {
        damageEnemy(game, game.screen.random(5) + 3);
        addPoints(game, 2);
    } else {
        addPoints(game, -1);
    }
}

}  // namespace

void laserStepEnd(Game& game) {
    BattleState& b = game.battle;
    if (b.laserTimer != 1) return;
    b.laserTimer = 0;
    putBeams(game);
    scoreBeam(game, b.laserX);
    if (game.pilot.hasSecondLaser == 1) scoreBeam(game, b.laser2X);
    b.laserX = 0;  // tells the enemy's dodge that the beam is gone
    if (game.pilot.hasSecondLaser == 1) b.laser2X = 0;
}

void laserStepFlight(Game& game) {
    BattleState& b = game.battle;
    if (b.laserTimer <= 1) return;
    putBeams(game);
    b.laserY = static_cast<std::int16_t>(b.laserY - 20);
    putBeams(game);
    --b.laserTimer;
}

void fragStepEnd(Game& game) {
    BattleState& b = game.battle;
    if (b.fragTimer != 1) return;
    b.fragTimer = 0;
    game.screen.put(game.sprites.fragSprite, b.fragX, b.fragY);
    if (withinInclusive(b, b.fragX + 3)) {
        damageEnemy(game, game.screen.random(15) + 10);
        addPoints(game, 5);
    } else {
        addPoints(game, -1);
    }
    b.fragX = 0;
}

void fragStepFlight(Game& game) {
    BattleState& b = game.battle;
    if (b.fragTimer <= 0) return;
    game.screen.put(game.sprites.fragSprite, b.fragX, b.fragY);
    b.fragY = static_cast<std::int16_t>(b.fragY - missileSpeed(game));
    game.screen.put(game.sprites.fragSprite, b.fragX, b.fragY);
    --b.fragTimer;
}

void rocketStepEnd(Game& game) {
    BattleState& b = game.battle;
    if (b.rocketTimer != 1) return;
    b.rocketTimer = 0;
    game.screen.put(game.sprites.rocketSprite, b.rocketX, b.rocketY);
    // The position stays where it ended: the blast is drawn around it.
    if (withinStrict(b, b.rocketX + 2)) {
        damageEnemy(game, game.screen.random(20) + 15);
        b.rocketBlast = 1;
        addPoints(game, 3);
    } else {
        addPoints(game, -2);
    }
}

void rocketStepFlight(Game& game) {
    BattleState& b = game.battle;
    if (b.rocketTimer <= 0) return;
    game.screen.put(game.sprites.rocketSprite, b.rocketX, b.rocketY);
    b.rocketY = static_cast<std::int16_t>(b.rocketY - missileSpeed(game));
    // Kept: the rocket steers towards the middle of where the enemy stood last frame. From 1 or 2
    // pixels right of it the two corrections cancel and the rocket flies straight
    // (test: Hits.HomingSettlesZeroToTwoPixelsRightOfTheAim).
    const int aim = b.enemyX + b.enemyWidth / 2;
    if (b.rocketX + 5 > aim) b.rocketX = static_cast<std::int16_t>(b.rocketX - 3);
    if (b.rocketX + 5 < aim) b.rocketX = static_cast<std::int16_t>(b.rocketX + 3);
    game.screen.put(game.sprites.rocketSprite, b.rocketX, b.rocketY);
    --b.rocketTimer;
}

void pelletsStep(Game& game) {
    BattleState& b = game.battle;
    if (b.pelletsFlying != 1) return;
    ScreenServices& s = game.screen;
    const SpriteBuffer& sprite = game.sprites.pelletSprite;
    const auto putAll = [&] {
        for (int x : {b.pelletX1, b.pelletX2, b.pelletX3}) s.put(sprite, x, b.pelletY);
    };
    // Kept: the triple flies until it is level with the enemy's lower edge, with no counter; it
    // moves or ends, never both in one frame, and the outer pellets drift by the spread setting
    // until their limits (tests: Timing.PelletsFlyUntilLevelWithTheEnemysLowerEdge,
    // Timing.OuterPelletsDriftBySpreadUntilTheirLimits).
    if (b.pelletY - 9 > b.enemyY + b.enemyHeight) {
        putAll();
        const int spread = game.pilot.spreadMode;
        if (b.pelletX1 > 130) b.pelletX1 = static_cast<std::int16_t>(b.pelletX1 - spread);
        if (b.pelletX3 < 620) b.pelletX3 = static_cast<std::int16_t>(b.pelletX3 + spread);
        b.pelletY = static_cast<std::int16_t>(b.pelletY - missileSpeed(game));
        putAll();
        return;
    }
    putAll();
    b.pelletsFlying = 0;
    // Kept: each pellet scores on its own, and a pellet that misses costs nothing, unlike a
    // missed beam, shell or rocket (test: Hits.PelletTripleHitsWithZeroToThreePellets).
    for (int x : {b.pelletX1, b.pelletX2, b.pelletX3}) {
        if (withinStrict(b, x + 4)) {
            damageEnemy(game, s.random(20) + 15);
            addPoints(game, 2);
        }
    }
    b.pelletX2 = 0;
}

void rocketBlastStep(Game& game) {
    BattleState& b = game.battle;
    if (b.rocketBlast <= 0) return;
    // Circles of radius 0-5 drawn straight onto the screen, one a frame, then the blast
    // picture (the same six circles) put over them by exclusive-or wipes the square clean.
    game.screen.circle(b.rocketX + 3, b.rocketY + 10, b.rocketBlastRadius, 11);
    ++b.rocketBlastRadius;
    ++b.rocketBlast;
    if (b.rocketBlast >= 7) {
        game.screen.put(game.sprites.blastSprite, b.rocketX - 2, b.rocketY + 5);
        b.rocketBlastRadius = 0;
        b.rocketBlast = 0;
    }
}

}  // namespace korv
