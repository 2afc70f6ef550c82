// The second ship follows the direction of the mouse's last motion, not its position, and
// turns back at its bounds.

#include "duel/duel_fixture.h"

namespace korv::test {
namespace {

using SecondShipMotion = DuelTest;

TEST_F(SecondShipMotion, ComesToRestAtItsBoundsForEverySpeed) {
    struct Case {
        int speed;
        int startX;
        int restLeft, restRight;
    };
    // From the start at 320, and from just inside the bounds, where one step carries the ship
    // furthest past them (121 and 587 at speed 8).
    const Case cases[] = {
        {2, 320, 128, 580}, {3, 320, 128, 581}, {4, 320, 128, 580}, {5, 320, 125, 580},
        {6, 320, 128, 584}, {7, 320, 124, 586}, {8, 320, 128, 584}, {8, 129, 121, 585},
        {8, 579, 123, 587}, {7, 129, 122, 584}, {2, 129, 127, 581},
    };
    for (const Case& c : cases) {
        for (int dir : {-1, 1}) {
            SCOPED_TRACE(testing::Message() << "speed " << c.speed << " from " << c.startX
                                            << (dir < 0 ? " left" : " right"));
            startFight(c.speed);
            services.put(game.sprites.duelShip, b.enemyX, b.enemyY);
            b.enemyX = static_cast<std::int16_t>(c.startX);
            services.put(game.sprites.duelShip, b.enemyX, b.enemyY);
            moveMouse(5 * dir);
            frames(300);
            const int rest = dir < 0 ? c.restLeft : c.restRight;
            EXPECT_EQ(b.enemyX, rest);
            // The ship's picture stands there whole: every step erased the one before, and
            // only the stars under it change its pixels.
            const SpriteBuffer& ship = game.sprites.duelShip;
            int wrong = 0;
            for (int y = 0; y < ship.height(); ++y) {
                for (int x = 0; x < ship.width(); ++x) {
                    const int shown = services.framebuffer().at(rest + x, 10 + y);
                    wrong += shown != ship.at(x, y) && shown != (ship.at(x, y) ^ 15);
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// The mouse moves once, 10 pixels left, then rests; then it moves back by `back` pixels.
TEST_F(SecondShipMotion, TheMouseChoosesADirection) {
    struct Case {
        int back;
        int stepsAfter;  // per frame once the mouse has moved back
    };
    const Case cases[] = {{0, -4}, {1, 0}, {2, 4}, {3, 4}, {40, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "back by " << c.back);
        startFight(4);
        moveMouse(-10);
        frames(1);
        EXPECT_EQ(b.enemyX, 316);
        frames(5);  // the mouse rests, the ship goes on
        EXPECT_EQ(b.enemyX, 296);
        moveMouse(c.back);
        frames(1);
        const int x = b.enemyX;
        EXPECT_EQ(x, 296 + c.stepsAfter);
        frames(3);
        EXPECT_EQ(b.enemyX, x + 3 * c.stepsAfter);
    }
}

TEST_F(SecondShipMotion, KeepsGoingWithThePointerHeldAtTheScreenEdge) {
    startFight(4);
    moveMouse(-1000);
    ASSERT_EQ(mouseX(), 0);
    frames(3);
    EXPECT_EQ(b.enemyX, 308);
    moveMouse(-50);  // pushing on against the edge changes nothing
    frames(2);
    EXPECT_EQ(b.enemyX, 300);
    moveMouse(2);  // back from the edge at once: the ship turns
    frames(2);
    EXPECT_EQ(b.enemyX, 308);
    moveMouse(-1);  // one pixel against the direction of travel stops it
    frames(2);
    EXPECT_EQ(b.enemyX, 308);
}

TEST_F(SecondShipMotion, AFightStartsAtRestWhereverTheMouseWas) {
    startFight(4);
    moveMouse(-100);
    frames(10);
    ASSERT_LT(b.enemyX, 320);
    startFight(4);  // the driver reset puts the pointer back at 320, beside lastMouseX
    frames(10);
    EXPECT_EQ(b.enemyX, 320);
    EXPECT_EQ(game.lastMouseX, 320);
}

}  // namespace
}  // namespace korv::test
