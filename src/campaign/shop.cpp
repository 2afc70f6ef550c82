#include <array>
#include <string>
#include <string_view>

#include "campaign/campaign_screens.h"
#include "campaign/shop_purchases.h"
#include "campaign/status_strip.h"
#include "campaign/text_page.h"
#include "common/backdrops.h"
#include "common/text_blocks.h"
#include "platform/cp866.h"

namespace korv {
namespace {

constexpr std::array<PlacedText, 6> kUpperMenu = {{
    {17, 31, "1 - Купить второй лазер"_cp},
    {18, 24, "2 - Набыть осколочную пушку / снаряды"_cp},
    {19, 26, "3 - Приобрести ракетомет / ракеты"_cp},
    {20, 22, "4 - Отовариться дезинтегратором / зарядами"_cp},
    {21, 30, "5 - Укрепить броню"_cp},
    {22, 30, "6 - Улучшить движок"_cp},
}};
// Only a damaged hull has a repair to offer; its price follows the words.
constexpr PlacedText kRepairLine{23, 24, "7 - Отремонтировать корабль за"_cp};
constexpr PlacedText kLeaveLine{24, 31, "8 - Выйти из магазина"_cp};

void printMenu(Game& game) {
    ScreenServices& s = game.screen;
    for (const PlacedText& line : kUpperMenu) s.printAt(line);
    if (game.pilot.maxArmour - game.pilot.armour > 0) {
        s.printAt(kRepairLine, false);
        s.printNumber(repairPrice(game.pilot), false);
        s.printText("cr");
    }
    s.printAt(kLeaveLine);
}

// The first visit of the run: the welcome page, still with the divider of the HQ it came
// from, then the shop screen with the newcomer's header and no divider.
void drawFirstVisit(Game& game) {
    ScreenServices& s = game.screen;
    s.clearScreen();
    drawFramedScreen(game);
    game.textRow = 1;
    printTextBlock(game, "magaz text1");
    game.shopVisited = 1;
    enterPause(game);

    game.dividerFlag = 0;
    s.clearScreen();
    drawFramedScreen(game);
    drawStatusStrip(game);
    game.textRow = 1;
    printTextBlock(game, "magaz text3");
}

// Later visits and every return from a purchase page.
// Kept: the frame is drawn before the flag is cleared, so the screen drawn straight after the
// HQ still carries the HQ's divider (test: ShopTest.WelcomeOncePerRunAndTheDividerOfTheHq).
void drawLaterVisit(Game& game) {
    ScreenServices& s = game.screen;
    s.clearScreen();
    drawFramedScreen(game);
    drawStatusStrip(game);
    game.dividerFlag = 0;
    game.textRow = 1;
    printTextBlock(game, "magaz text2");
}

void drawPriceListAndMenu(Game& game) {
    game.textRow = 4;  // the price list starts on row 5, under the header
    printTextBlock(game, "magaz tabl");
    printMenu(game);
}

void carryOut(Game& game, const Purchase& purchase) {
    showTextPage(game, purchase.page);
    purchase.carryOut(game.pilot);
    enterPause(game);
}

}  // namespace

Screen runShop(Game& game) {
    if (game.shopVisited == 0) {
        drawFirstVisit(game);
    } else {
        drawLaterVisit(game);
    }
    drawPriceListAndMenu(game);

    ScreenServices& s = game.screen;
    for (;;) {
        // A key that buys nothing now is dropped without a word, and the screen stays.
        const std::string key = s.readKey();
        if (const Purchase* purchase = findPurchase(game.pilot, key)) {
            carryOut(game, *purchase);
            drawLaterVisit(game);
            drawPriceListAndMenu(game);
        } else if (key == "8") {
            return Screen::ShowHq;
        }
    }
}

}  // namespace korv
