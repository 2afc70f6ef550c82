#include "campaign/status_strip.h"

#include <array>

namespace korv {
namespace {

constexpr int kStripRow = 29;

// A separator is a grey line with a red one on either side, as tall as the band's inside.
void drawSeparator(ScreenServices& s, int x) {
    s.line(x, 441, x, 469, 7);
    s.line(x - 1, 442, x - 1, 468, 4);
    s.line(x + 1, 442, x + 1, 468, 4);
}

}  // namespace

void drawStatusStrip(Game& game) {
    ScreenServices& s = game.screen;
    const PilotRecord& p = game.pilot;
    // Exclusive-or like every other picture; the band is freshly drawn, so they show plain.
    s.put(game.sprites.moneyIcon, 21, 450);
    s.put(game.sprites.spaceIcon, 134, 449);
    s.put(game.sprites.armourIcon, 205, 449);

    // White from here on, for the rest of this screen and the screens after it.
    s.setTextColour(15);
    s.locate(kStripRow, 5);
    s.printNumber(p.money, false);
    s.locate(kStripRow, 19);
    s.printNumber(p.freeSpace, false);
    s.locate(kStripRow, 28);
    s.printNumber(p.armour, false);
    s.printText("/", false);
    s.printNumber(p.maxArmour, false);

    for (int x : std::array{124, 195, 470}) drawSeparator(s, x);
}

}  // namespace korv
