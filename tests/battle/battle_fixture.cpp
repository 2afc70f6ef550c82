/*
 * Gives the sprite buffers plain solid pictures by drawing each one in the top left corner of the
 * game's screen, capturing it from there and blacking the corner out again. A table pairs each
 * buffer with its size, and the screen is cleared at the end, so a test must call this before it
 * draws anything it wants to keep.
 */
#include "battle_fixture.h"

namespace korv::test {
namespace {

void paintInto(Game& game, SpriteBuffer& sprite, int w, int h, int colour) {
    ScreenServices& s = game.screen;
    s.filledBox(0, 0, w - 1, h - 1, colour);
    s.capture(sprite, 0, 0, w - 1, h - 1);
    s.filledBox(0, 0, w - 1, h - 1, 0);
}

}  // namespace

void giveSpritesPictures(Game& game) {
    Sprites& s = game.sprites;
    struct Entry {
        SpriteBuffer* sprite;
        int w, h;
    };
    const Entry entries[] = {
        {&s.playerShip, 44, 41},    {&s.enemyShip1, 29, 39},
        {&s.enemyShip2, 45, 41},    {&s.enemyShip3, 60, 53},
        {&s.enemyShip4, 66, 75},    {&s.enemyShip5, 88, 86},
        {&s.duelShip, 43, 43},      {&s.enemyRocketSprite, 11, 20},
        {&s.rocketSprite, 11, 20},  {&s.enemyShotSprite, 8, 9},
        {&s.laserSprite, 1, 51},    {&s.enemyLaserSprite, 1, 51},
        {&s.missileSprite, 18, 28}, {&s.pelletSprite, 9, 9},
        {&s.blastSprite, 11, 11},   {&s.missileBlastSprite, 17, 17},
        {&s.bombSprite, 21, 21},    {&s.duelFragSprite, 6, 6},
    };
    int colour = 1;
    // Colours run 2 to 15, then 1 for the fifteenth entry and 2 again for the sixteenth. The
    // remainder plus 1 is never 0, which could not be told from the black screen.
    for (const Entry& e : entries) paintInto(game, *e.sprite, e.w, e.h, colour++ % 15 + 1);
    game.screen.clearScreen();
}

}  // namespace korv::test
