// A duel played by the built program from a headless script: the keyboard player wins the
// first fight, the mouse player the rematch, and the players leave for the title menu.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/run_game.h"

namespace korv::test {
namespace {

// The 1-based text row of a UTF-8 dump.
std::string row(const std::string& dump, int n) {
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) start = dump.find('\n', start) + 1;
    return dump.substr(start, dump.find('\n', start) - start);
}

// As many bytes of the row as `expected` has.
std::string begin(const std::string& dump, int n, std::string_view expected) {
    return row(dump, n).substr(0, expected.size());
}

TEST(DuelScript, AFightARematchAndBackToTheMenu) {
    const std::string script =
        "wait 15\n"  // banner and loading screen
        "key Down 2\nkey Enter\nwait 0.5\n"
        "type 30\nkey Enter\ntype 20\nkey Enter\ntype 8\nkey Enter\nwait 0.5\n"
        "text fight.txt\n"
        // The top ship flies left over the bottom one, whose beams keep coming.
        "down Ctrl\nmouse -5 0\nwait 12\nup Ctrl\n"
        "text first.txt\n"
        // The rematch: now the top ship fires on the way and over the bottom one.
        "key 1\nwait 0.5\nmouse -5 0 1\nwait 12\nmouse 0 0 0\n"
        "text second.txt\n"
        "key 2\nwait 1\n";
    GameDir dir;
    const GameRun run = dir.run(script);
    ASSERT_EQ(run.status, 0) << run.err;

    const std::string fight = dir.read("fight.txt");
    EXPECT_EQ(begin(fight, 2, " Первый игрок:"), " Первый игрок:");
    EXPECT_EQ(begin(fight, 3, "   30 / 30 "), "   30 / 30 ");
    EXPECT_EQ(begin(fight, 9, "   20 / 20 "), "   20 / 20 ");

    const std::string first = dir.read("first.txt");
    EXPECT_EQ(begin(first, 2, "  Счет: 1 / 0 . (Справа - верхний игрок)  "),
              "  Счет: 1 / 0 . (Справа - верхний игрок)  ");
    EXPECT_EQ(begin(first, 3, "  Верхний игрок, хотите отыграться?  "),
              "  Верхний игрок, хотите отыграться?  ");
    EXPECT_EQ(begin(first, 4, "  1 - Конечно!  "), "  1 - Конечно!  ");
    EXPECT_EQ(begin(first, 5, "  2 - Да-ну...  "), "  2 - Да-ну...  ");

    const std::string second = dir.read("second.txt");
    EXPECT_EQ(begin(second, 2, "  Счет: 1 / 1 . (Справа - верхний игрок)  "),
              "  Счет: 1 / 1 . (Справа - верхний игрок)  ");
    EXPECT_EQ(begin(second, 3, "  Может еще битву?  "), "  Может еще битву?  ");

    EXPECT_NE(row(run.lastText, 12).find("И г р а т ь   в д в о е м"), std::string::npos)
        << run.lastText;
}

// The window's mouse speed: 1-8, refused otherwise with the usage status.
TEST(DuelScript, TheMouseSpeedOptionTakesOneToEight) {
    struct Case {
        const char* value;
        int status;
    };
    const Case cases[] = {{"1", 0}, {"8", 0}, {"0", 2}, {"9", 2}, {"2x", 2}, {"", 2}};
    GameDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const GameRun run = dir.run("", {"--mouse-speed", c.value});
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status != 0) {
            EXPECT_NE(run.err.find("--mouse-speed wants a whole number from 1 to 8"),
                      std::string::npos)
                << run.err;
        }
    }
}

}  // namespace
}  // namespace korv::test
