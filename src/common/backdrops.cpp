#include "common/backdrops.h"

#include <cstdint>

namespace korv {
namespace {

// Only the low 16 bits of the star count count, as a signed number: a count whose low half
// is negative draws no star at all.
int starsToDraw(const Game& game) {
    return static_cast<std::int16_t>(game.settings.starCount & 0xFFFF) + 1;
}

}  // namespace

void drawStarField(Game& game) {
    ScreenServices& s = game.screen;
    for (int i = starsToDraw(game); i > 0; --i) {
        const int x = static_cast<int>(s.rnd() * 639);  // x is drawn before y
        const int y = static_cast<int>(s.rnd() * 478);
        s.pixel(x, y, 15);
    }
}

void drawFramedScreen(Game& game) {
    ScreenServices& s = game.screen;
    // Stars first, so the frame lines cover them; they stay above the bottom band.
    for (int i = starsToDraw(game); i > 0; --i) {
        const int x = static_cast<int>(s.rnd() * 620);
        const int y = static_cast<int>(s.rnd() * 440);
        s.pixel(x, y, 15);
    }
    s.box(10, 10, 630, 470, 15);
    s.box(9, 9, 631, 471, 7);
    s.box(11, 440, 629, 469, 4);  // the band that carries row 29's prompts
    s.box(12, 441, 628, 468, 7);
    if (game.dividerFlag == 1) s.line(11, 250, 629, 250, 15);
}

}  // namespace korv
