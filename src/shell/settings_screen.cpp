#include "platform/cp866.h"
#include "shell/setup_file.h"
#include "shell/shell_screens.h"

namespace korv {
namespace {

// The line input itself refuses what is no number ("Redo from start", same screen); a number
// out of range clears the screen and asks the question again.
std::int32_t askStarCount(ScreenServices& s) {
    for (;;) {
        s.clearScreen();
        s.printText("Введите количество звезд, отображаемых на экране (стандарт. - 700)"_cp);
        const std::int32_t stars = s.inputInt32("Звезд будет: "_cp, false);
        if (stars >= 1 && stars <= 30000) return stars;
    }
}

std::int16_t askSlowdown(ScreenServices& s) {
    for (;;) {
        s.clearScreen();
        s.printText("Тормоза (Стандарт:- 1)"_cp);
        s.printText(" Если же игра ТОРМОЗИТ то 0)"_cp);
        const std::int16_t slowdown = s.inputInt16("Тормоза: "_cp, false);
        if (slowdown == 0 || slowdown == 1) return slowdown;
    }
}

}  // namespace

// No colour is set: everything shows in the colour left current. The values take effect at
// once (the title screen that follows draws the new star count) and setup.ini keeps them.
Screen runSettings(Game& game) {
    game.settings.starCount = askStarCount(game.screen);
    game.settings.slowdown = askSlowdown(game.screen);
    writeSetupFile(game);
    return Screen::MainMenu;
}

}  // namespace korv
