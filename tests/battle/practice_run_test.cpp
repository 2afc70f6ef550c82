// `korvalidy --battle N` run as a player would, headless with a script: straight into the
// battle with the practice ship, and Escape back to the main menu.

#include "app/run_game.h"
#include "platform/cp866.h"

namespace korv::test {
namespace {

TEST(PracticeRun, StraightIntoTheBattleAndEscapeToTheMenu) {
    GameDir dir;
    const GameRun run = dir.run(
        "wait 9\n"
        "down Ctrl\n"
        "wait 1\n"
        "text battle.txt\n"
        "up Ctrl\n"
        "type 4\n"
        "wait 0.5\n"
        "text armed.txt\n"
        "key Escape\n"
        "wait 2\n",
        {"--battle", "5"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string battle = dir.read("battle.txt");
    EXPECT_NE(battle.find("Вы:"), std::string::npos) << battle;
    EXPECT_NE(battle.find(" 250 / 250 "), std::string::npos) << battle;
    EXPECT_NE(battle.find("Враг:"), std::string::npos) << battle;
    EXPECT_NE(battle.find("   Лазер:    "), std::string::npos) << battle;
    // Every weapon is mounted: "4" selects the disintegrator with its 60 charges.
    const std::string armed = dir.read("armed.txt");
    EXPECT_NE(armed.find("Дезинтегратор"), std::string::npos) << armed;
    EXPECT_NE(armed.find(" 60 "), std::string::npos) << armed;
    EXPECT_NE(run.lastText.find("Н а ч а т ь   и г р у"), std::string::npos) << run.lastText;
}

}  // namespace
}  // namespace korv::test
