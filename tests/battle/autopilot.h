#pragma once

// An in-process pilot for headless battles: on every backend turn it reads the battle state
// and presses keys as a player would. It chases the enemy's middle, fires whatever weapon is
// ready (keeping a direction of motion while it holds Ctrl), and changes weapons by number.
// Header-only, so that the battle benchmark flies with the same pilot.

#include <cstdint>

#include "hosts/headless/headless_backend.h"
#include "platform/fatal_error.h"
#include "platform/keyboard.h"
#include "state/game.h"

namespace korv::test {

class Autopilot : public InputSource {
  public:
    // `maxTurns`: a battle that has not ended by then is given up with a QuitRequest, so a
    // pilot that cannot win does not hang the test. 0: no limit.
    explicit Autopilot(const Game& game, long maxTurns = 0) : game_(game), maxTurns_(maxTurns) {}

    void deliver(double, HostView& view) override {
        if (maxTurns_ != 0 && ++turns_ > maxTurns_) throw QuitRequest();
        steerAndFire(view.keyboard);
        chooseWeapon(view.keyboard);
    }

    long turns() const { return turns_; }

    // Lets go of the key held, as at the end of a battle.
    void letGo(Keyboard& keys) {
        if (held_ != 0) keys.release(held_);
        held_ = 0;
    }

  private:
    // One key at a time, the one before let go first: the latch falls back to a key still
    // held, so a pilot that never let go would leave them all held.
    void press(Keyboard& keys, std::uint8_t scan) {
        if (keys.scanCode() == scan) return;
        if (held_ != scan) letGo(keys);
        keys.press(scan, "");
        held_ = scan;
    }

    void steerAndFire(Keyboard& keys) {
        const BattleState& b = game_.battle;
        const int speed = game_.pilot.speed;
        // Our middle (playerX + 21) under the enemy's middle.
        const int dx = b.enemyX + b.enemyWidth / 2 - (b.playerX + 21);
        const int wanted = dx > speed ? 1 : dx < -speed ? 2 : 0;
        if (wanted != b.moveDir) {
            if (wanted == 1) return press(keys, scan::kRight);
            if (wanted == 2) return press(keys, scan::kLeft);
            // Down is refused at the bounds, where the ship stands still anyway.
            if (speed + 121 < b.playerX && b.playerX < 598 - speed) return press(keys, scan::kDown);
        }
        press(keys, scan::kCtrl);  // the motion goes on while Ctrl is held
    }

    bool ready(int weapon) const {
        const BattleState& b = game_.battle;
        const PilotRecord& p = game_.pilot;
        switch (weapon) {
            case 1:
                return b.laserTimer <= 0;
            case 2:
                return p.hasFragCannon == 1 && p.fragShells > 0 && b.fragTimer <= 0;
            case 3:
                return p.hasRocketLauncher == 1 && p.rockets > 0 && b.rocketTimer <= 0 &&
                       b.rocketBlast == 0;
            case 4:
                return p.hasDisintegrator == 1 && p.charges > 2 && b.pelletsFlying == 0;
            default:
                return false;
        }
    }

    void chooseWeapon(Keyboard& keys) {
        if (keys.keyWaiting() || ready(game_.battle.selectedWeapon)) return;
        for (int w : {4, 3, 2, 1}) {
            if (ready(w)) {
                keys.type(static_cast<char>('0' + w));
                return;
            }
        }
    }

    const Game& game_;
    long maxTurns_;
    long turns_ = 0;
    std::uint8_t held_ = 0;
};

}  // namespace korv::test
