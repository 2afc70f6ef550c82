#include "battle/status_panel.h"

#include <string_view>

#include "platform/cp866.h"

namespace korv {
namespace {

// "a / b" and a line end: the number, the slash, the number, in the platform's number form.
void printRatio(ScreenServices& s, int row, int column, long a, long b) {
    s.locate(row, column);
    s.printNumber(a, false);
    s.printText("/", false);
    s.printNumber(b, true);
}

void printAt(ScreenServices& s, int row, int column, std::string_view text) {
    s.locate(row, column);
    s.printText(text, true);
}

void printNumberAt(ScreenServices& s, int row, int column, long value) {
    s.locate(row, column);
    s.printNumber(value, true);
}

// Rows 8 and 9: the weapon's name, 13 characters, and its ammunition below it.
// Kept: the laser needs none, so its blank row wipes the count of the weapon selected before,
// while a shorter count leaves the end of a longer one showing
// (test: Panel.OlderLongerTextsShowThroughAndTheLaserRowWipesTheCount).
void drawWeaponRows(Game& game) {
    ScreenServices& s = game.screen;
    const PilotRecord& p = game.pilot;
    switch (game.battle.selectedWeapon) {
        case 1:
            printAt(s, 8, 2, "   Лазер:    "_cp);
            printAt(s, 9, 2, "             "_cp);
            break;
        case 2:
            printAt(s, 8, 2, "  Осколки:   "_cp);
            printNumberAt(s, 9, 6, p.fragShells);
            break;
        case 3:
            printAt(s, 8, 2, "   Ракеты:   "_cp);
            printNumberAt(s, 9, 6, p.rockets);
            break;
        case 4:
            printAt(s, 8, 2, "Дезинтегратор"_cp);
            printNumberAt(s, 9, 6, p.charges);
            break;
        default:
            break;
    }
}

void drawCampaignPanel(Game& game) {
    ScreenServices& s = game.screen;
    PilotRecord& p = game.pilot;
    const BattleState& b = game.battle;
    printAt(s, 2, 7, "Вы:"_cp);
    printRatio(s, 3, 3, p.armour, p.maxArmour);
    printAt(s, 5, 6, "Враг:"_cp);
    // The flagship's four-digit hull starts a column further left to fit the box.
    printRatio(s, 6, p.battleNumber == 5 ? 2 : 3, b.enemyHull, b.enemyMaxHull);
    drawWeaponRows(game);
    printAt(s, 12, 6, "Очки:"_cp);
    // Kept: missed shots may have taken the score below 0 this frame; it never stays there,
    // while a hull below 0 shows its sign
    // (test: Panel.NegativePointsAreSetBackToZeroAndNegativeArmourShowsItsSign).
    if (p.points < 0) p.points = 0;
    printNumberAt(s, 13, 6, p.points);
}

std::string_view duelWeaponLabel(int weapon) {
    switch (weapon) {
        case 1:
            return "    Лазер    "_cp;
        case 2:
            return "Оскол. пушка"_cp;
        case 3:
            return "  Ракетомет  "_cp;
        case 4:
            return "Дезинтегратор"_cp;
        default:
            return {};
    }
}

void drawDuelPanel(Game& game) {
    ScreenServices& s = game.screen;
    const PilotRecord& p = game.pilot;
    const BattleState& b = game.battle;
    printAt(s, 2, 2, "Первый игрок:"_cp);
    printRatio(s, 3, 3, p.armour, p.maxArmour);
    if (b.selectedWeapon >= 1 && b.selectedWeapon <= 4)
        printAt(s, 5, 2, duelWeaponLabel(b.selectedWeapon));
    printAt(s, 8, 2, "Второй игрок:"_cp);
    printRatio(s, 9, 3, b.enemyHull, b.enemyMaxHull);
    if (b.secondWeapon >= 1 && b.secondWeapon <= 4)
        printAt(s, 12, 2, duelWeaponLabel(b.secondWeapon));
    printAt(s, 15, 6, "Счет:"_cp);
    printRatio(s, 16, 5, game.firstPlayerWins, game.secondPlayerWins);
}

}  // namespace

void drawStatusPanel(Game& game) {
    const int n = game.pilot.battleNumber;
    if (n >= 1 && n <= 5) {
        drawCampaignPanel(game);
    } else if (n == kDuelBattle) {
        drawDuelPanel(game);
    }
}

}  // namespace korv
