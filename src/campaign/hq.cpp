#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "campaign/campaign_screens.h"
#include "campaign/hq_briefings.h"
#include "campaign/status_strip.h"
#include "common/backdrops.h"
#include "common/text_blocks.h"
#include "platform/cp866.h"

namespace korv {
namespace {

constexpr PlacedText kMissionLine{17, 28, "1 - Выполнять задание..."_cp};
constexpr PlacedText kShopLine{18, 28, "2 - В пиратский магазин"_cp};
// Only a ship with a disintegrator has a spread to set.
// Kept: the line's spelling is the game's own, letter for letter
// (test: HqTest.SpreadLineOnlyWithADisintegrator).
constexpr PlacedText kSpreadLine{19, 28, "3 - Настороить дезинтегратор"_cp};
constexpr std::array<PlacedText, 3> kLowerLines = {{
    {20, 28, "________________________"_cp},
    {21, 32, "0 - Сохраниться"_cp},
    {22, 34, "ESC - Выйти"_cp},
}};

// Printed over the first three menu lines. The last one carries ten trailing blanks that
// cover the rest of the longer spread line beneath it.
constexpr std::array<PlacedText, 3> kSpreadChoices = {{
    {17, 28, "1 - Высокий разброс дроби"_cp},
    {18, 28, "2 - Низкий разброс дроби"_cp},
    {19, 28, "3 - Без разброса дроби          "_cp},
}};

constexpr std::string_view kEscape = "\x1b";

void drawHq(Game& game) {
    ScreenServices& s = game.screen;
    game.dividerFlag = 1;  // parts the HQ text (rows 2-15) from the menu (rows 17-22)
    s.clearScreen();
    drawFramedScreen(game);
    drawStatusStrip(game);
    game.textRow = 1;
    printTextBlock(game, "shtab text");
    s.printAt(kMissionLine);
    s.printAt(kShopLine);
    if (game.pilot.hasDisintegrator == 1) s.printAt(kSpreadLine);
    for (const PlacedText& line : kLowerLines) s.printAt(line);
}

// "1" is the widest spread (2 pixels a frame), "3" none.
constexpr std::array<std::pair<std::string_view, std::int16_t>, 3> kSpreadKeys = {{
    {"1", 2},
    {"2", 1},
    {"3", 0},
}};

// Once open, only a choice leaves it: Escape included, every other key is dropped.
Screen setSpread(Game& game) {
    ScreenServices& s = game.screen;
    // Mend: a hand-edited slot's 2 or -1 opens the spread menu as 1 does (a test against 1 left
    // such a ship without its menu), though only 1 shows its line; only 0 redraws the HQ
    // (test: LoadedDisintegrator.OpensTheSpreadMenuUnlessItIsZero).
    if (game.pilot.hasDisintegrator == 0) return Screen::ShowHq;
    for (const PlacedText& line : kSpreadChoices) s.printAt(line);
    for (;;) {
        const std::string key = s.readKey();
        for (const auto& [choice, mode] : kSpreadKeys) {
            if (key != choice) continue;
            game.pilot.spreadMode = mode;
            return Screen::ShowHq;
        }
    }
}

}  // namespace

Screen enterHq(Game& game) {
    // A campaign under way, or one just loaded (even at battle 0), keeps its record.
    if (game.loadedFromSlot == 0 && game.pilot.battleNumber == 0) {
        PilotRecord& p = game.pilot;
        p.money = 2000;
        p.speed = 4;
        p.maxArmour = 250;
        p.armour = p.maxArmour;
        p.freeSpace = 90;
        p.points = 0;
    }
    return Screen::ShowHq;
}

Screen showHq(Game& game) {
    drawHq(game);
    ScreenServices& s = game.screen;
    for (;;) {
        // Extended keys are two characters long and match none of these.
        const std::string key = s.readKey();
        if (key == "1") return startMission(game);
        if (key == "2") return Screen::Shop;
        if (key == "3") return setSpread(game);
        // The dialog's last message stays on the screen: the HQ goes on without a redraw.
        if (key == "0") {
            saveToSlot(game);
        } else if (key == kEscape) {
            return Screen::MainMenu;  // the title menu drops the campaign
        }
    }
}

}  // namespace korv
