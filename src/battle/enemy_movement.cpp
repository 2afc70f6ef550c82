#include "battle/enemy_movement.h"

#include "battle/mission_rules.h"

namespace korv {

void moveEnemy(Game& game, int dx) {
    BattleState& b = game.battle;
    const SpriteBuffer* sprite = enemySprite(game);
    const int from = b.enemyX;
    b.enemyX = static_cast<std::int16_t>(b.enemyX + dx);
    if (sprite) game.screen.move(*sprite, from, b.enemyY, b.enemyX, b.enemyY);
}

void driftEnemy(Game& game) {
    const int x = game.battle.enemyX;
    // Kept: from 320 in steps of 3 the ship drifts within 125-596, yet at 593 a draw of 2 still
    // takes it right to 596 (tests: Movement.DriftReachesEveryThirdPixelFrom125To596,
    // Movement.DriftTurnsBackAtTheEdges).
    if (game.screen.random(2) + 1 == 1) {
        moveEnemy(game, x > 126 ? -3 : 3);
    } else {
        moveEnemy(game, x < 594 ? 3 : -3);
    }
}

void dodgeDecision(Game& game) {
    BattleState& b = game.battle;
    if (b.dodgeDelay >= 1) return;
    const MissionRules& rules = missionRules(game.pilot.battleNumber);
    if (game.screen.random(rules.dodgeChance) != 0) return;
    const int x = b.enemyX;
    // Mend: the enemy no longer turns away from a shot that is gone. A battle left with a shot in
    // flight leaves its x behind (the reset idles only the counters), so an x counts only while
    // its shot is out (test: Movement.DodgeIgnoresShotsLeftBehindByAnEarlierBattle).
    const int laserX = b.laserTimer > 0 ? b.laserX : 0;
    const int fragX = b.fragTimer > 0 ? b.fragX : 0;
    const int pelletX2 = b.pelletsFlying == 1 ? b.pelletX2 : 0;
    const auto leftPart = [&](int px) { return x <= px && px <= x + rules.dodgeSplit; };
    const auto rightPart = [&](int px) {
        return x + rules.dodgeSplit < px && px <= x + rules.dodgeSpan;
    };
    // Kept: later matches override earlier ones, so the middle pellet wins over beam and shell;
    // a beam at exactly enemyX + split counts as the left part, one past the span is ignored;
    // the second beam and rockets are not looked at
    // (test: Movement.DodgeTurnsAwayFromTheSideAShotIsUnder).
    if (leftPart(laserX)) b.dodgeDir = 0;
    if (leftPart(fragX)) b.dodgeDir = 0;
    if (rightPart(laserX)) b.dodgeDir = 1;
    if (rightPart(fragX)) b.dodgeDir = 1;
    if (leftPart(pelletX2)) b.dodgeDir = 0;
    if (rightPart(pelletX2)) b.dodgeDir = 1;
    b.dodgeDelay = 20;
}

void patrolEnemy(Game& game) {
    BattleState& b = game.battle;
    const MissionRules& rules = missionRules(game.pilot.battleNumber);
    const int step = rules.patrolStep;
    const int span = rules.dodgeSpan;
    if (b.enemyX + span < 600 && b.dodgeDir == 0) {
        moveEnemy(game, step);
    } else if (b.enemyX + span >= 600) {
        b.dodgeDir = 1;
    }
    // Kept: the turn at the right edge takes its first step left in the same frame
    // (test: Movement.PatrolTurnsAtItsEdgesAndStepsLeftInTheTurningFrame).
    if (b.enemyX > 130 && b.dodgeDir == 1) {
        moveEnemy(game, -step);
    } else if (b.dodgeDir == 1) {
        b.dodgeDir = 0;  // at the left edge: right again from the next frame on
    }
}

}  // namespace korv
