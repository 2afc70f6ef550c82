#pragma once

#include "state/game.h"

namespace korv {

// Moves battle 1-5's enemy picture by dx (erase, move, draw).
void moveEnemy(Game& game, int dx);
// Battles 1 and 2: a random step of 3 left or right, turned back at the edges.
void driftEnemy(Game& game);
// Battles 3-5: now and then the enemy turns away from the side of its hull that a player's
// beam, shell or middle pellet is under.
void dodgeDecision(Game& game);
// Battles 3-5: steady steps in dodgeDir, turning at the field's edges.
void patrolEnemy(Game& game);
// The enemy's fire decisions of the current battle, in their order; several may fire.
void enemyFireDecisions(Game& game);

}  // namespace korv
