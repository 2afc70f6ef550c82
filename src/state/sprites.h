#pragma once

#include "platform/sprite_buffer.h"

namespace korv {

// Every picture the game moves around, filled once at start-up (the two shell pictures at
// each shot). Capacities in pixels, sized to fit every capture.
struct Sprites {
    SpriteBuffer playerShip{44 * 41};
    SpriteBuffer playerShipThrust{41 * 44};
    SpriteBuffer duelShip{43 * 43};
    SpriteBuffer enemyShip1{29 * 39};
    SpriteBuffer enemyShip2{45 * 41};
    SpriteBuffer enemyShip3{60 * 53};
    SpriteBuffer enemyShip4{66 * 75};
    SpriteBuffer enemyShip5{88 * 86};
    SpriteBuffer enemyRocketSprite{11 * 20};
    SpriteBuffer rocketSprite{11 * 20};
    SpriteBuffer enemyShotSprite{8 * 9};
    SpriteBuffer menuCursor{21 * 17};
    SpriteBuffer moneyIcon{10 * 8};
    SpriteBuffer spaceIcon{10 * 9};
    SpriteBuffer fragSprite{6 * 6};
    SpriteBuffer duelFragSprite{6 * 6};
    SpriteBuffer laserSprite{1 * 51};
    SpriteBuffer enemyLaserSprite{1 * 51};
    SpriteBuffer missileSprite{18 * 28};
    SpriteBuffer pelletSprite{9 * 9};
    SpriteBuffer blastSprite{11 * 11};
    SpriteBuffer missileBlastSprite{17 * 17};
    SpriteBuffer bombSprite{21 * 21};
    SpriteBuffer armourIcon{8 * 11};
};

}  // namespace korv
