// The panel's texts, positions and the score that never stays negative.

#include <string>

#include "battle/status_panel.h"
#include "battle_fixture.h"
#include "platform/cp866.h"

namespace korv::test {
namespace {

class Panel : public BattleTest {
  protected:
    // `length` CP866 characters of `row` from `column`.
    std::string at(int row, int column, std::size_t length) {
        // CP866 keeps one byte per character, so the bytes read from the cells can be compared
        // directly with a `_cp` text.
        std::string s;
        for (std::size_t i = 0; i < length; ++i)
            s += services.textGrid().cell(row, column + static_cast<int>(i));
        return s;
    }
    // Only the length of `expected` is used. Nothing is compared here, so the caller still has to
    // check the result.
    std::string at(int row, int column, std::string_view expected) {
        return at(row, column, expected.size());
    }
};

TEST_F(Panel, CampaignLayout) {
    struct Case {
        int battle, weapon;
        int row, column;
        std::string_view text;
    };
    // Both hull texts are centred on column 8: " 130 / 140 " fills columns 3 to 13, " 1130 / 1140
    // " columns 2 to 14. The weapon labels are padded to 13 characters, so a new one covers the
    // old one whole.
    const Case cases[] = {
        {1, 1, 2, 7, "Вы:"_cp},           {1, 1, 3, 3, " 95 / 250 "_cp},
        {1, 1, 5, 6, "Враг:"_cp},         {1, 1, 6, 3, " 130 / 140 "_cp},
        {5, 1, 6, 2, " 1130 / 1140 "_cp},  // the flagship's hull starts a column further left
        {1, 1, 8, 2, "   Лазер:    "_cp}, {1, 1, 9, 2, "             "_cp},
        {1, 2, 8, 2, "  Осколки:   "_cp}, {1, 2, 9, 6, " 12 "_cp},
        {1, 3, 8, 2, "   Ракеты:   "_cp}, {1, 3, 9, 6, " 7 "_cp},
        {1, 4, 8, 2, "Дезинтегратор"_cp}, {1, 4, 9, 6, " 33 "_cp},
        {1, 1, 12, 6, "Очки:"_cp},        {1, 1, 13, 6, " 42 "_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(cp866ToUtf8(c.text));
        // The panel leaves old text standing, so without this a text from the case before could
        // satisfy the next one.
        services.clearScreen();
        p.battleNumber = static_cast<std::int16_t>(c.battle);
        p.armour = 95, p.maxArmour = 250, p.points = 42;
        // Three different counts, so a row that printed another weapon's ammunition would fail.
        p.fragShells = 12, p.rockets = 7, p.charges = 33;
        b.enemyHull = c.battle == 5 ? 1130 : 130;
        b.enemyMaxHull = c.battle == 5 ? 1140 : 140;
        b.selectedWeapon = static_cast<std::int16_t>(c.weapon);
        drawStatusPanel(game);
        EXPECT_EQ(at(c.row, c.column, c.text), std::string(c.text));
    }
}

TEST_F(Panel, NegativePointsAreSetBackToZeroAndNegativeArmourShowsItsSign) {
    p.battleNumber = 1;
    p.points = -3;
    p.armour = -12, p.maxArmour = 250;
    b.selectedWeapon = 1;
    drawStatusPanel(game);
    // Drawing writes to the pilot record: the points are corrected there, not just on the screen.
    EXPECT_EQ(p.points, 0);
    EXPECT_EQ(at(13, 6, 3), " 0 ");
    // Armour is not raised to zero, and its sign takes the cell that is blank before a positive
    // number.
    EXPECT_EQ(at(3, 3, 9), "-12 / 250");
}

TEST_F(Panel, OlderLongerTextsShowThroughAndTheLaserRowWipesTheCount) {
    p.battleNumber = 1;
    p.points = 100;
    p.fragShells = 123;
    b.selectedWeapon = 2;
    drawStatusPanel(game);
    p.points = 5;
    p.fragShells = 9;
    drawStatusPanel(game);
    // " 100 " filled columns 6 to 10 and " 5 " covers 6 to 8, so the last "0" and its blank
    // remain.
    EXPECT_EQ(at(13, 6, 5), " 5 0 ");  // never cleared: the end of " 100 " stays
    EXPECT_EQ(at(9, 6, 5), " 9 3 ");
    b.selectedWeapon = 1;
    drawStatusPanel(game);
    // The laser has no count. Its 13 blanks run from column 2 to 14 and so cover whatever an
    // earlier count left from column 6 on.
    EXPECT_EQ(at(9, 2, 13), std::string(13, ' '));
}

TEST_F(Panel, DuelLayout) {
    p.battleNumber = 6;
    p.armour = 80, p.maxArmour = 100;
    // In the duel the enemy's hull fields hold the second player's ship, shown on row 9.
    b.enemyHull = 60, b.enemyMaxHull = 120;
    b.selectedWeapon = 2, b.secondWeapon = 3;
    game.firstPlayerWins = 2, game.secondPlayerWins = 1;
    drawStatusPanel(game);
    EXPECT_EQ(at(2, 2, "Первый игрок:"_cp), std::string("Первый игрок:"_cp));
    EXPECT_EQ(at(3, 3, 9), " 80 / 100");
    EXPECT_EQ(at(5, 2, "Оскол. пушка"_cp), std::string("Оскол. пушка"_cp));
    EXPECT_EQ(at(8, 2, "Второй игрок:"_cp), std::string("Второй игрок:"_cp));
    EXPECT_EQ(at(9, 3, 9), " 60 / 120");
    EXPECT_EQ(at(12, 2, "  Ракетомет  "_cp), std::string("  Ракетомет  "_cp));
    EXPECT_EQ(at(15, 6, "Счет:"_cp), std::string("Счет:"_cp));
    EXPECT_EQ(at(16, 5, 7), " 2 / 1 ");
    EXPECT_EQ(at(13, 6, 3), "   ");  // no score points in the duel
}

TEST_F(Panel, DuelWeaponLabelsForBothPlayers) {
    // Exactly as long as shown: the cannon's 12 characters leave the 13th cell as it was.
    const std::string_view labels[] = {"    Лазер    "_cp, "Оскол. пушка"_cp, "  Ракетомет  "_cp,
                                       "Дезинтегратор"_cp};
    p.battleNumber = 6;
    for (int w = 1; w <= 4; ++w) {
        SCOPED_TRACE(w);
        services.clearScreen();
        for (int row : {5, 12}) {
            services.locate(row, 2);
            // The filler shows where a label ends: a 13-character label leaves one x of the 14,
            // the cannon's 12 characters leave two.
            services.printText(std::string(14, 'x'));
        }
        b.selectedWeapon = static_cast<std::int16_t>(w);
        // Pairs 1 with 4 and 2 with 3, so both places show all four labels. Weapon 5 - w has index
        // 4 - w in `labels`.
        b.secondWeapon = static_cast<std::int16_t>(5 - w);
        drawStatusPanel(game);
        const std::string first(labels[w - 1]), second(labels[4 - w]);
        EXPECT_EQ(at(5, 2, 14), first + std::string(14 - first.size(), 'x'));
        EXPECT_EQ(at(12, 2, 14), second + std::string(14 - second.size(), 'x'));
    }
}

// The panel is printed every frame: a shot drawn over it is wiped at the next frame, and so is
// the picture that the shot's erasing put then leaves on the fresh panel.
TEST_F(Panel, AShotOverThePanelAndItsEraseAreBothWipedByTheNextFrame) {
    giveSpritesPictures(game);
    p.battleNumber = 1;
    p.armour = 95, p.maxArmour = 250;
    b.selectedWeapon = 1;
    drawStatusPanel(game);
    const Framebuffer clean = services.framebuffer();
    const auto sameCells = [&] {
        // Rows 2 to 3 of the text grid: "Вы:" and the hull's numbers.
        for (int y = 16; y < 48; ++y)
            for (int x = 0; x < 120; ++x)
                if (services.framebuffer().at(x, y) != clean.at(x, y)) return false;
        return true;
    };
    const SpriteBuffer& shot = game.sprites.enemyShotSprite;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        services.put(shot, 50, 20);  // the shot drawn, then erased
        EXPECT_FALSE(sameCells());
        drawStatusPanel(game);
        EXPECT_TRUE(sameCells());
    }
}

TEST_F(Panel, OtherBattleNumbersPrintNothing) {
    p.battleNumber = 0;
    drawStatusPanel(game);
    // Row 2 holds the first heading in the campaign layout and in the duel's, so blanks there mean
    // that neither was chosen.
    EXPECT_EQ(at(2, 1, 15), std::string(15, ' '));
}

}  // namespace
}  // namespace korv::test
