#include <array>
#include <string>
#include <string_view>

#include "common/backdrops.h"
#include "common/text_blocks.h"
#include "platform/cp866.h"
#include "shell/shell_screens.h"

namespace korv {
namespace {

void printPage(Game& game, std::string_view key) {
    drawFramedScreen(game);
    game.textRow = 1;
    printTextBlock(game, key);
}

// The first page may skip the whole story with Space; Enter reads on. Other keys are dropped.
// True when the player skipped.
bool firstPage(Game& game) {
    ScreenServices& s = game.screen;
    s.clearScreen();
    printPage(game, "intro text1");  // in the colour left current: white after start-up
    s.setTextColour(11);
    s.locate(29, 16);
    s.printText("ENTER - Далее, Пробел - промотать сюжет"_cp, false);
    for (;;) {
        const std::string key = s.readKey();
        if (key == " ") return true;
        if (key == "\r") return false;
    }
}

// From the second page on only Enter advances: the story cannot be skipped half-way.
void laterPage(Game& game, std::string_view key, bool last) {
    ScreenServices& s = game.screen;
    s.clearScreen();
    s.setTextColour(15);
    printPage(game, key);
    s.setTextColour(11);
    if (!last) {
        enterPause(game);
        return;
    }
    s.locate(29, 29);
    s.printText("Это последний ENTER!"_cp, false);
    waitForEnter(game);
}

}  // namespace

// Either way the HQ starts with text colour 11 current.
Screen playIntro(Game& game) {
    if (firstPage(game)) return Screen::Hq;
    static constexpr std::array<std::string_view, 5> kLaterPages = {
        "intro text2", "intro text3", "intro text4", "intro text5", "intro text6"};
    for (std::size_t i = 0; i < kLaterPages.size(); ++i)
        laterPage(game, kLaterPages[i], i + 1 == kLaterPages.size());
    return Screen::Hq;
}

}  // namespace korv
