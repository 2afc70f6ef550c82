#include "battle/controls.h"

#include <string>

#include "battle/player_fire.h"
#include "platform/keyboard.h"

namespace korv {
namespace {

// "P" and "p", and the letter on the same key of a Russian layout, "З" and "з".
bool isPauseKey(const std::string& c) {
    if (c.size() != 1) return false;
    const auto b = static_cast<unsigned char>(c[0]);
    return b == 'P' || b == 'p' || b == 135 || b == 167;
}

void movePlayer(Game& game, int dx) {
    BattleState& b = game.battle;
    const int from = b.playerX;
    b.playerX = static_cast<std::int16_t>(b.playerX + dx);
    game.screen.move(game.sprites.playerShip, from, b.playerY, b.playerX, b.playerY);
}

// Motion, weapon cycling and firing follow the scan code of the last key event, so a held
// key acts in every frame; the first rule that applies wins.
void scanCodeRules(Game& game) {
    BattleState& b = game.battle;
    const PilotRecord& p = game.pilot;
    const int s = game.screen.scanCode();
    const int speed = p.speed;
    if (s == scan::kRight) {
        b.moveDir = 1;
    } else if (s == scan::kLeft) {
        b.moveDir = 2;
    } else if (s == scan::kDown && speed + 121 < b.playerX && b.playerX < 598 - speed) {
        // Kept: Down stops the ship only inside the bounds; at a bound it has stopped by itself
        // anyway (test: Controls.DownStopsTheShipOnlyInsideTheBounds).
        b.moveDir = 0;
    } else if (s == scan::kUp && b.switchDelay < 1) {
        // Kept: Up cycles through all four weapons, mounted or not: the panel shows a missing one
        // and Ctrl then fires nothing (test: Controls.HeldUpCyclesAllFourWeaponsEveryFourthFrame).
        if (b.selectedWeapon <= 4) ++b.selectedWeapon;
        b.switchDelay = 4;
        if (b.selectedWeapon == 5) b.selectedWeapon = 1;
    } else if (s == scan::kCtrl && b.selectedWeapon == 1 && b.laserTimer <= 0) {
        fireLaser(game);
    } else if (s == scan::kCtrl && b.selectedWeapon == 2 && b.fragTimer <= 0 && p.fragShells > 0) {
        fireFrag(game);
    } else if (s == scan::kCtrl && b.selectedWeapon == 3 && b.rocketTimer <= 0 && p.rockets > 0 &&
               b.rocketBlast == 0) {
        fireRocket(game);
    } else if (s == scan::kCtrl && b.selectedWeapon == 4 && b.pelletsFlying == 0 && p.charges > 2) {
        // Kept: a shot spends three charges and needs them, so with 2 left Ctrl fires nothing
        // (test: Controls.AmmunitionIsSpentPerShotOnlyInTheCampaign).
        firePellets(game);
    }
}

// Everything stands still until a pause key is typed again; what is typed meanwhile is used up.
// Kept: a second pause key already waiting is dropped first, so it cannot end the pause at
// once and the pause needs a third
// (test: Controls.ASecondPauseKeyTypedAheadIsDroppedSoThePauseNeedsAThird).
void pauseGame(Game& game) {
    game.screen.readKey();
    while (!isPauseKey(game.screen.readKey())) {
    }
}

}  // namespace

ControlResult readControls(Game& game) {
    BattleState& b = game.battle;
    const PilotRecord& p = game.pilot;
    // Kept: a bomb hit leaves the controls dead: no key is read, nothing moves, no delay runs
    // out, and typed keys wait (test: Controls.StunFreezesTheShipAndKeepsTypedKeysForLater).
    if (b.stunTimer >= 1) return ControlResult::Continue;

    scanCodeRules(game);

    // Weapon choice by number, pause and Escape come from the typed characters, one per frame.
    // Kept: they come after the firing, so a shot in the frame of a switch still leaves with the
    // weapon chosen before, and the keypad's 4 with NumLock both steers by its scan code and
    // selects weapon 4 by its character
    // (tests: Controls.AShotInTheFrameOfASwitchUsesTheWeaponChosenBefore,
    // Controls.KeypadFourWithNumLockBothSteersAndSelects).
    const std::string c = game.screen.readKey();
    if (c == "1") {
        b.selectedWeapon = 1;
    } else if (c == "2") {
        if (p.hasFragCannon == 1) b.selectedWeapon = 2;
    } else if (c == "3") {
        if (p.hasRocketLauncher == 1) b.selectedWeapon = 3;
    } else if (c == "4") {
        if (p.hasDisintegrator == 1) b.selectedWeapon = 4;
    } else if (c == "\x1b") {
        return ControlResult::Escape;
    } else if (isPauseKey(c)) {
        pauseGame(game);
    }

    // The ship's left edge stays within 122-597 whatever the speed.
    const int speed = p.speed;
    if (b.moveDir == 1 && b.playerX < 598 - speed) {
        movePlayer(game, speed);
    } else if (b.moveDir == 2 && b.playerX > speed + 121) {
        movePlayer(game, -speed);
    }
    if (b.switchDelay > 0) --b.switchDelay;
    return ControlResult::Continue;
}

}  // namespace korv
