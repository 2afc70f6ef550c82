#include "duel/second_ship.h"

#include "battle/enemy_weapons.h"

namespace korv {
namespace {

constexpr std::int16_t kMouseReset = 0;
constexpr std::int16_t kMouseRead = 3;
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;

// Kept: the ship turns back before its 43-pixel picture leaves the play field (x 121-639): a
// step is taken only from inside these bounds, so it rests up to a step beyond them, between
// 121 and 128 or 580 and 587 (test: SecondShipMotion.ComesToRestAtItsBoundsForEverySpeed).
constexpr int kLeftBound = 128;
constexpr int kRightBound = 580;

// The scratch square at the bottom left of the panel strip where a shell's picture is made.
constexpr int kScratchLeft = 1, kScratchTop = 473, kScratchSize = 6;
constexpr int kSpeckles = 15;
constexpr int kSpeckleColour = 11;

std::int16_t i16(int v) {
    return static_cast<std::int16_t>(v);
}

void moveSecondShip(Game& game, int dx) {
    BattleState& b = game.battle;
    const int from = b.enemyX;
    b.enemyX = i16(b.enemyX + dx);
    game.screen.move(game.sprites.duelShip, from, b.enemyY, b.enemyX, b.enemyY);
}

// Kept: a click while the selected weapon is still out does nothing and is not kept for
// later; held, the button fires in the first ready frame
// (tests: SecondShipWeapons.AClickWhileTheWeaponFliesIsNotKept,
// SecondShipWeapons.TheLeftButtonHeldRefiresInTheFirstReadyFrame).
void fireSecondWeapon(Game& game) {
    const BattleState& b = game.battle;
    switch (b.secondWeapon) {
        case 1:
            if (b.enemyLaserTimer < 1) launchEnemyLaser(game);
            break;
        case 2:
            if (b.duelFragTimer < 1) launchDuelFrag(game);
            break;
        case 3:
            if (b.enemyRocketTimer < 1 && b.enemyRocketBlast == 0) launchEnemyRocket(game);
            break;
        case 4:
            if (b.enemyPelletsFlying < 1) launchEnemyPellets(game);
            break;
        default:
            break;
    }
}

}  // namespace

void queryMouse(Game& game, std::int16_t& ax, std::int16_t& bx, std::int16_t& cx,
                std::int16_t& dx) {
    ScreenServices& s = game.screen;
    if (ax == kMouseReset) {
        s.mouseReset();
        // What a driver answers: installed, two buttons.
        ax = -1;
        bx = 2;
    } else if (ax == kMouseRead) {
        const MouseState m = s.mouseRead();
        bx = i16(m.buttons);
        cx = i16(m.x);
        dx = i16(m.y);
    }
}

void secondShipStep(Game& game) {
    BattleState& b = game.battle;
    std::int16_t ax = kMouseRead, bx = 0, cx = 0, dx = 0;
    queryMouse(game, ax, bx, cx, dx);
    const int buttons = bx;
    const int mouseX = cx;

    // Kept: the reference is left one pixel beyond the pointer in the direction of travel, so
    // the ship keeps going while the mouse rests: the mouse picks a direction, not a place. A
    // move back by one pixel meets the reference and stops the ship; by two it turns it round
    // (test: SecondShipMotion.TheMouseChoosesADirection).
    if (game.lastMouseX > mouseX && b.enemyX > kLeftBound) {
        game.lastMouseX = i16(mouseX + 1);
        moveSecondShip(game, -game.pilot.speed);
    }
    if (game.lastMouseX < mouseX && b.enemyX < kRightBound) {
        game.lastMouseX = i16(mouseX - 1);
        moveSecondShip(game, game.pilot.speed);
    }

    // Kept: both buttons together, or the middle one, do nothing
    // (test: SecondShipWeapons.BothButtonsOrTheMiddleOneDoNothing).
    if (buttons == kLeftButton) fireSecondWeapon(game);
    if (buttons == kRightButton && game.secondSwitchDelay < 1) {
        b.secondWeapon = i16(b.secondWeapon >= 4 ? 1 : b.secondWeapon + 1);
        game.secondSwitchDelay = 4;
    }
}

void launchDuelFrag(Game& game) {
    ScreenServices& s = game.screen;
    BattleState& b = game.battle;
    constexpr int right = kScratchLeft + kScratchSize - 1;
    constexpr int bottom = kScratchTop + kScratchSize - 1;
    for (int i = 0; i < kSpeckles; ++i) {
        const int x = s.random(kScratchSize) + kScratchLeft;
        const int y = s.random(kScratchSize) + kScratchTop;
        s.pixel(x, y, kSpeckleColour);
    }
    s.capture(game.sprites.duelFragSprite, kScratchLeft, kScratchTop, right, bottom);
    s.filledBox(kScratchLeft, kScratchTop, right, bottom, 0);
    b.duelFragX = i16(b.enemyX + 18);
    b.duelFragY = i16(b.enemyY + 52);
    b.duelFragTimer = 26;
    s.put(game.sprites.duelFragSprite, b.duelFragX, b.duelFragY);
}

}  // namespace korv
