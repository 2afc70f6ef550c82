#include "battle/status_panel.h"

#include <string_view>

#include "platform/cp866.h"

namespace korv {
namespace {

// "a / b" and a line end: the number, the slash, the number, in the platform's number form.
void printRatio(TextBlock& panel, int row, int column, long a, long b) {
    panel.at(row, column);
    panel.appendNumber(a);
    panel.append("/");
    panel.appendNumber(b);
    panel.end(true);
}

void printAt(TextBlock& panel, int row, int column, std::string_view text) {
    panel.print(row, column, text, true);
}

void printNumberAt(TextBlock& panel, int row, int column, long value) {
    panel.at(row, column);
    panel.appendNumber(value);
    panel.end(true);
}

// Rows 8 and 9: the weapon's name, 13 characters, and its ammunition below it.
// Kept: the laser needs none, so its blank row wipes the count of the weapon selected before,
// while a shorter count leaves the end of a longer one showing
// (test: Panel.OlderLongerTextsShowThroughAndTheLaserRowWipesTheCount).
void drawWeaponRows(const Game& game, TextBlock& panel) {
    const PilotRecord& p = game.pilot;
    switch (game.battle.selectedWeapon) {
        case 1:
            printAt(panel, 8, 2, "   Лазер:    "_cp);
            printAt(panel, 9, 2, "             "_cp);
            break;
        case 2:
            printAt(panel, 8, 2, "  Осколки:   "_cp);
            printNumberAt(panel, 9, 6, p.fragShells);
            break;
        case 3:
            printAt(panel, 8, 2, "   Ракеты:   "_cp);
            printNumberAt(panel, 9, 6, p.rockets);
            break;
        case 4:
            printAt(panel, 8, 2, "Дезинтегратор"_cp);
            printNumberAt(panel, 9, 6, p.charges);
            break;
        default:
            break;
    }
}

void drawCampaignPanel(Game& game, TextBlock& panel) {
    PilotRecord& p = game.pilot;
    const BattleState& b = game.battle;
    printAt(panel, 2, 7, "Вы:"_cp);
    printRatio(panel, 3, 3, p.armour, p.maxArmour);
    printAt(panel, 5, 6, "Враг:"_cp);
    // The flagship's four-digit hull starts a column further left to fit the box.
    printRatio(panel, 6, p.battleNumber == 5 ? 2 : 3, b.enemyHull, b.enemyMaxHull);
    drawWeaponRows(game, panel);
    printAt(panel, 12, 6, "Очки:"_cp);
    // Kept: missed shots may have taken the score below 0 this frame; it never stays there,
    // while a hull below 0 shows its sign
    // (test: Panel.NegativePointsAreSetBackToZeroAndNegativeArmourShowsItsSign).
    if (p.points < 0) p.points = 0;
    printNumberAt(panel, 13, 6, p.points);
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

void drawDuelPanel(const Game& game, TextBlock& panel) {
    const PilotRecord& p = game.pilot;
    const BattleState& b = game.battle;
    printAt(panel, 2, 2, "Первый игрок:"_cp);
    printRatio(panel, 3, 3, p.armour, p.maxArmour);
    if (b.selectedWeapon >= 1 && b.selectedWeapon <= 4)
        printAt(panel, 5, 2, duelWeaponLabel(b.selectedWeapon));
    printAt(panel, 8, 2, "Второй игрок:"_cp);
    printRatio(panel, 9, 3, b.enemyHull, b.enemyMaxHull);
    if (b.secondWeapon >= 1 && b.secondWeapon <= 4)
        printAt(panel, 12, 2, duelWeaponLabel(b.secondWeapon));
    printAt(panel, 15, 6, "Счет:"_cp);
    printRatio(panel, 16, 5, game.firstPlayerWins, game.secondPlayerWins);
}

}  // namespace

void drawStatusPanel(Game& game) {
    const int n = game.pilot.battleNumber;
    // Printed as one block: a frame whose panel shows what the last one left there (most
    // frames) draws nothing.
    TextBlock panel;
    if (n >= 1 && n <= 5) {
        drawCampaignPanel(game, panel);
    } else if (n == kDuelBattle) {
        drawDuelPanel(game, panel);
    }
    game.screen.printBlock(panel);
}

}  // namespace korv
