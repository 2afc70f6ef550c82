/*
 * Plays the ending in a fixed order: the scene is drawn, the disc grows, the engine starts and the
 * ship flies off. The ship's position is kept in game.battle and must match where its picture was
 * first put, because startEngine and flyOff work from it. Putting a picture a second time at the
 * same spot takes it away.
 */
#include "campaign/closing_sequence.h"

#include "campaign/explosion.h"
#include "common/backdrops.h"
#include "common/frame_pacing.h"
#include "platform/cp866.h"

namespace korv {
namespace {

constexpr int kShipStartX = 350, kShipY = 434;
constexpr int kFlagshipX = 400, kFlagshipY = 10;
constexpr int kFlightStep = 10;
// The ship leaves once it is this close to the left edge: 34 steps from 350, ending at 10.
constexpr int kFlightEndX = 20;

// The radius runs from 0.1 (2 / 20) to 479.9 (9598 / 20): 4799 steps with 479 waits.
void growReactorDisc(Game& game) {
    int steps = 0;  // since the last frame wait
    for (int i = 2; i < kClosingDiscEnd; i += 2) {
        growDisc(game.screen, kClosingDiscX, kClosingDiscY, i / kClosingDiscDivisor);
        if (++steps == kClosingDiscStepsPerFrame) {
            steps = 0;
            waitFrame(game);
        }
    }
}

// The ship's picture changes to the one with the engine's flame.
void startEngine(Game& game) {
    ScreenServices& s = game.screen;
    const BattleState& b = game.battle;
    // Removes the plain ship before the one with the flame takes its place.
    s.put(game.sprites.playerShip, b.playerX, b.playerY);
    s.put(game.sprites.playerShipThrust, b.playerX, b.playerY);
    s.locate(24, 10);
    s.printText("Фу-у-у-х, завелся!"_cp);
}

void flyOff(Game& game) {
    ScreenServices& s = game.screen;
    BattleState& b = game.battle;
    const SpriteBuffer& ship = game.sprites.playerShipThrust;
    for (;;) {
        waitFrame(game);
        // Takes the ship off its old place, so it must come before playerX changes.
        s.put(ship, b.playerX, b.playerY);
        b.playerX = static_cast<std::int16_t>(b.playerX - kFlightStep);
        s.put(ship, b.playerX, b.playerY);
        if (b.playerX < kFlightEndX) {
            // At 10 the ship is removed at once, without a wait.
            s.put(ship, b.playerX, b.playerY);
            return;
        }
    }
}

}  // namespace

void playClosingSequence(Game& game) {
    ScreenServices& s = game.screen;
    BattleState& b = game.battle;
    s.clearScreen();
    drawStarField(game);
    s.put(game.sprites.playerShip, kShipStartX, kShipY);
    s.put(game.sprites.enemyShip5, kFlagshipX, kFlagshipY);
    b.playerX = kShipStartX;
    b.playerY = kShipY;
    growReactorDisc(game);
    startEngine(game);
    flyOff(game);
}

}  // namespace korv
