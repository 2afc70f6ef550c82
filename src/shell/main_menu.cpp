#include "shell/main_menu.h"

#include <array>
#include <string>
#include <string_view>

#include "battle/battle.h"
#include "campaign/campaign_screens.h"
#include "common/backdrops.h"
#include "platform/cp866.h"
#include "shell/shell_screens.h"

namespace korv {
namespace {

constexpr std::array<PlacedText, 7> kEntries = {{
    {8, 33, "Н а ч а т ь   и г р у"_cp},
    {10, 30, "З а г р у з и т ь   и г р у"_cp},
    {12, 31, "И г р а т ь   в д в о е м"_cp},
    {14, 37, "Р е к о р д ы"_cp},
    {16, 35, "Н а с т р о й к и"_cp},
    {18, 37, "С п р а в к а"_cp},
    {20, 39, "В ы х о д"_cp},
}};

const std::string kDown{'\0', '\x50'};
const std::string kUp{'\0', '\x48'};
constexpr std::string_view kEnter = "\r";

// No colour is set here: the title shows in whatever the screen before left current.
void drawTitle(ScreenServices& s) {
    s.printAt(2, 17, "К о р в а л и д ы   V 1.11"_cp);
    s.printAt(3, 37, "А р к а д а"_cp);
    s.printAt(4, 35, "Д л я   D O S !"_cp);
    s.printAt(30, 2, "Свободная игра для всех, кто любит звезды. Удачной охоты, пилот!"_cp, false);
    s.line(0, 65, 640, 65, 15);
    s.line(0, 460, 640, 460, 15);
}

// Kept: an Enter left over from the screen before does not start a new game by itself. The
// first read that is not Enter ends the wait; a different key read here is dropped with it
// (test: ShellTest.PendingEnterDoesNotStartANewGame).
void discardPendingEnter(ScreenServices& s) {
    while (s.readKey() == kEnter) {
    }
}

struct MenuCursor {
    std::int16_t selection = 1;
    std::int16_t y = menuCursorY(1);
};

// Erases the cursor at its place (exclusive-or), moves it one entry and puts it back.
void moveCursor(Game& game, MenuCursor& cursor, int step) {
    game.screen.put(game.sprites.menuCursor, kMenuCursorX, cursor.y);
    cursor.selection = static_cast<std::int16_t>(cursor.selection + step);
    cursor.y = static_cast<std::int16_t>(cursor.y + 31 * step);
    game.screen.put(game.sprites.menuCursor, kMenuCursorX, cursor.y);
}

}  // namespace

Screen enterMainMenu(Game& game) {
    ScreenServices& s = game.screen;
    game.pilot.battleNumber = 0;
    s.clearScreen();
    drawTitle(s);
    s.randomize();
    // With battle number 0 the reset also takes the ship's weapons: a campaign that was
    // running is dropped here, whatever screen left for the menu.
    resetBattle(game);
    drawStarField(game);

    MenuCursor cursor;
    game.loadedFromSlot = 0;
    game.practiceRunning = false;
    s.put(game.sprites.menuCursor, kMenuCursorX, cursor.y);
    for (const PlacedText& entry : kEntries) s.printAt(entry);
    discardPendingEnter(s);

    for (;;) {
        const std::string key = s.readKey();
        // No wrap-around: Down stops at entry 7 (y 291), Up at entry 1 (y 105).
        if (key == kDown && cursor.y >= 105 && cursor.y < 290) {
            moveCursor(game, cursor, +1);
        } else if (key == kUp && cursor.y > 105 && cursor.y <= 300) {
            moveCursor(game, cursor, -1);
        } else if (key == kEnter) {
            switch (cursor.selection) {
                case 1:
                    return Screen::Intro;
                case 2:
                    // Escape in the load dialog comes back to this same title screen.
                    if (loadFromSlot(game)) return Screen::Hq;
                    break;
                case 3:
                    return Screen::DuelSetup;
                case 4:
                    return Screen::HighScores;
                case 5:
                    return Screen::Settings;
                case 6:
                    return Screen::Help;
                case 7:
                    return exitGame(game);
            }
        }
    }
}

Screen exitGame(Game& game) {
    ScreenServices& s = game.screen;
    s.setTextColour(7);
    s.clearScreen();
    s.printText("Спасибо за игру! Звезды будут ждать вашего возвращения, пилот."_cp);
    s.pause(2);
    return Screen::Exit;
}

}  // namespace korv
