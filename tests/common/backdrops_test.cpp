#include "common/backdrops.h"

#include "shell/shell_fixture.h"

namespace korv::test {
namespace {

// Pixels of colour 15 inside the inclusive rectangle.
int whitePixels(const Framebuffer& fb, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += fb.at(x, y) == 15;
    return n;
}

TEST_F(ShellTest, StarCountUsesItsLow16BitsAsASignedNumber) {
    struct Case {
        std::int32_t starCount;
        int atMost;  // stars may fall on one another, never more than starCount + 1
        int atLeast;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{-1, 0, 0}, Case{0x10000, 1, 1}, Case{0x8000, 0, 0},
                          Case{200, 201, 150}}) {
        services_.clearScreen();
        game_.settings.starCount = c.starCount;
        drawStarField(game_);
        const int stars = whitePixels(services_.framebuffer(), 0, 0, 639, 479);
        EXPECT_LE(stars, c.atMost) << c.starCount;
        EXPECT_GE(stars, c.atLeast) << c.starCount;
        EXPECT_EQ(whitePixels(services_.framebuffer(), 639, 0, 639, 479), 0);
        EXPECT_EQ(whitePixels(services_.framebuffer(), 0, 478, 639, 479), 0);
    }
}

TEST_F(ShellTest, FramedScreenKeepsItsStarsOutOfTheBottomBand) {
    game_.settings.starCount = 30000;
    for (std::int16_t divider : {0, 1}) {
        services_.clearScreen();
        game_.dividerFlag = divider;
        drawFramedScreen(game_);
        const Framebuffer& fb = services_.framebuffer();
        // Inside the band's inner frame nothing is drawn at all.
        EXPECT_EQ(whitePixels(fb, 13, 442, 627, 467), 0);
        // No star right of x 619 (the divider line at y 250 runs on to x 629).
        EXPECT_EQ(whitePixels(fb, 620, 11, 629, 249) + whitePixels(fb, 620, 251, 629, 439), 0);
        int dividerPixels = 0;
        for (int x = 11; x <= 629; ++x) dividerPixels += fb.at(x, 250) == 15;
        if (divider == 1) {
            EXPECT_EQ(dividerPixels, 629 - 11 + 1);
        } else {
            EXPECT_LT(dividerPixels, 200) << "only stars on row y 250";
        }
        EXPECT_EQ(fb.at(10, 10), 15);
        EXPECT_EQ(fb.at(9, 9), 7);
        EXPECT_EQ(fb.at(11, 440), 4);
        EXPECT_EQ(fb.at(12, 441), 7);
    }
}

}  // namespace
}  // namespace korv::test
