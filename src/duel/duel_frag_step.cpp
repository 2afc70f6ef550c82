#include "duel/duel_frag_step.h"

namespace korv {

void duelFragStep(Game& game) {
    BattleState& b = game.battle;
    const SpriteBuffer& sprite = game.sprites.duelFragSprite;
    if (b.duelFragTimer > 0) {
        game.screen.put(sprite, b.duelFragX, b.duelFragY);
        b.duelFragY = static_cast<std::int16_t>(b.duelFragY + 15);
        game.screen.put(sprite, b.duelFragX, b.duelFragY);
        --b.duelFragTimer;
    }
    if (b.duelFragTimer == 1) {
        b.duelFragTimer = 0;
        game.screen.put(sprite, b.duelFragX, b.duelFragY);
        // Kept: unlike the enemy's weapons, this shell hits on both edges of the span too
        // (test: SecondShipWeapons.TheShellHitsOnBothEndsOfTheSpanFor15To24).
        const int x = b.duelFragX + 3;
        if (b.playerX <= x && x <= b.playerX + 42) {
            game.pilot.armour =
                static_cast<std::int16_t>(game.pilot.armour - (game.screen.random(10) + 15));
        }
    }
}

}  // namespace korv
