#include "battle/battle.h"
#include "battle/mission_rules.h"

namespace korv {

void drawBattleScreen(Game& game) {
    ScreenServices& s = game.screen;
    const BattleState& b = game.battle;
    // The panel strip at the left, with the four boxes the status texts sit in.
    s.line(120, 0, 120, 479, 8);
    s.box(0, 0, 119, 479, 10);
    s.line(1, 54, 118, 54, 9);
    s.box(1, 1, 118, 53, 8);
    s.box(1, 55, 118, 107, 8);
    s.box(1, 109, 118, 161, 8);
    s.box(1, 163, 118, 215, 8);
    for (int y : {108, 162, 216}) s.line(1, y, 118, y, 9);
    s.put(game.sprites.playerShip, b.playerX, b.playerY);
    if (const SpriteBuffer* enemy = enemySprite(game)) s.put(*enemy, b.enemyX, b.enemyY);
}

}  // namespace korv
