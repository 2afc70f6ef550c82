#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "state/sprites.h"

namespace korv {

// An inclusive screen rectangle.
struct Rect {
    int x1, y1, x2, y2;
    int width() const { return x2 - x1 + 1; }
    int height() const { return y2 - y1 + 1; }
};

// A picture cut from the loading screen into its sprite buffer.
struct Capture {
    Rect rect;
    SpriteBuffer Sprites::*buffer;
};

// One ship picture file: where it is drawn on the loading screen, what is cut from it and
// which stretch of the progress bar it fills.
struct ModelSlot {
    std::string_view file;
    std::int16_t x, y;
    Capture capture;  // slots 0-7; the sheet of slot 8 uses kSheetCaptures
    int segmentStart, segmentEnd;
};

inline constexpr int kModelCount = 9;
inline constexpr int kSheetSlot = 8;

inline constexpr std::array<ModelSlot, kModelCount> kModelSlots = {{
    {"vexa.shp", 307, 178, {{307, 178, 335, 216}, &Sprites::enemyShip1}, 171, 201},
    {"kolun.shp", 302, 185, {{302, 185, 346, 225}, &Sprites::enemyShip2}, 202, 232},
    {"drell.shp", 303, 190, {{303, 190, 346, 230}, &Sprites::playerShip}, 233, 263},
    {"drell2.shp", 303, 190, {{303, 190, 343, 233}, &Sprites::playerShipThrust}, 264, 294},
    {"tamik.shp", 303, 190, {{303, 190, 345, 232}, &Sprites::duelShip}, 295, 325},
    {"gorvin.shp", 290, 182, {{290, 182, 349, 234}, &Sprites::enemyShip3}, 326, 356},
    {"zalmor.shp", 285, 175, {{285, 175, 350, 249}, &Sprites::enemyShip4}, 357, 387},
    {"ostrevan.shp", 280, 165, {{280, 165, 367, 250}, &Sprites::enemyShip5}, 388, 412},
    {"tiklo.shp", 273, 190, {{273, 190, 273, 190}, nullptr}, 413, 469},
}};

// The twelve small pictures of the sheet (slot 8), in the order they are cut.
inline constexpr std::array<Capture, 12> kSheetCaptures = {{
    {{338, 190, 348, 209}, &Sprites::enemyRocketSprite},
    {{349, 190, 359, 209}, &Sprites::rocketSprite},
    {{302, 190, 319, 217}, &Sprites::missileSprite},
    {{273, 190, 280, 198}, &Sprites::enemyShotSprite},
    {{281, 190, 301, 206}, &Sprites::menuCursor},
    {{273, 208, 282, 215}, &Sprites::moneyIcon},
    {{283, 207, 292, 215}, &Sprites::spaceIcon},
    {{273, 216, 281, 224}, &Sprites::pelletSprite},
    {{282, 216, 292, 226}, &Sprites::blastSprite},
    {{293, 219, 309, 235}, &Sprites::missileBlastSprite},
    {{340, 215, 360, 235}, &Sprites::bombSprite},
    {{310, 225, 317, 235}, &Sprites::armourIcon},
}};

// The beams are plain vertical lines drawn at the screen edges and cut after the pictures.
struct BeamSprite {
    Rect rect;
    int colour;
    SpriteBuffer Sprites::*buffer;
};
inline constexpr std::array<BeamSprite, 2> kBeamSprites = {{
    {{0, 50, 0, 100}, 15, &Sprites::laserSprite},
    {{639, 50, 639, 100}, 10, &Sprites::enemyLaserSprite},
}};

}  // namespace korv
