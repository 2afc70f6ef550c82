#pragma once

#include "platform/sprite_buffer.h"
#include "state/game.h"

namespace korv {

// What sets one campaign battle apart from the others: the enemy's hull range, the extent its
// hits and launches are measured by, where it starts and how it moves.
struct MissionRules {
    int hullRange = 0;  // the hull at start is random(hullRange) + hullBase
    int hullBase = 0;
    int width = 0;  // enemyWidth x enemyHeight: need not match the picture
    int height = 0;
    int startX = 0;
    // Patrol (battles 3-5): pixels a frame, the dodge draw random(dodgeChance) that must come
    // up 0, and the split of the hull into a left part (x .. x + dodgeSplit) and a right part
    // (.. x + dodgeSpan). A patrolStep of 0 means the random drift of battles 1 and 2.
    int patrolStep = 0;
    int dodgeChance = 0;
    int dodgeSplit = 0;
    int dodgeSpan = 0;
    // The battle is won once enemyHull is at or below this.
    int victoryHull = 0;
};

// Battles 1-5.
const MissionRules& missionRules(int battle);
// The picture of battle 1-5's enemy; nullptr for any other number (the duel draws its own).
const SpriteBuffer* enemySprite(const Game& game);

}  // namespace korv
