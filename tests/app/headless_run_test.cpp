#include <gtest/gtest.h>

#include "app/run_game.h"

namespace korv::test {
namespace {

// Long enough for the banner, its pause and the loading screen: the title menu stands.
constexpr const char* kToTheMenu = "wait 15\n";

int countLines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

TEST(HeadlessRun, TheSameScriptAlwaysGivesTheSameScreens) {
    const std::string script = std::string(kToTheMenu) +
                               "shot menu.png\n"
                               "key Down 2\n"
                               "wait 0.5\n"
                               "shot moved.png\n"
                               "text moved.txt\n";
    GameDir first, second;
    const GameRun a = first.run(script);
    const GameRun b = second.run(script);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_FALSE(first.read("menu.png").empty());
    EXPECT_EQ(first.read("menu.png"), second.read("menu.png"));
    EXPECT_EQ(first.read("moved.png"), second.read("moved.png"));
    EXPECT_NE(first.read("menu.png"), first.read("moved.png"));  // the cursor moved
    EXPECT_EQ(first.read("moved.txt"), second.read("moved.txt"));
    EXPECT_EQ(a.lastText, first.read("moved.txt"));
}

TEST(HeadlessRun, AnotherClockDrawsOtherStars) {
    const std::string script = std::string(kToTheMenu) + "shot menu.png\n";
    GameDir noon, evening;
    ASSERT_EQ(noon.run(script).status, 0);
    ASSERT_EQ(evening.run(script, {"--clock", "70000.5"}).status, 0);
    EXPECT_NE(noon.read("menu.png"), evening.read("menu.png"));
}

TEST(HeadlessRun, TheLastTextIsWrittenHoweverTheRunEnds) {
    struct Case {
        const char* what;
        std::string script;
        const char* setupIni;  // nullptr: none, the game makes it
        int status;
        const char* shownAtTheEnd;  // UTF-8, somewhere in the last text
        const char* goneAtTheEnd;   // UTF-8, nowhere in it ("": no check)
    };
    const Case cases[] = {
        {"the script runs out", std::string(kToTheMenu), nullptr, 0, "В ы х о д", ""},
        {"quit", std::string(kToTheMenu) + "quit\nkey Down\n", nullptr, 0, "Н а ч а т ь", ""},
        {"the game's own exit", std::string(kToTheMenu) + "key Down 6\nkey Enter\nwait 10\n",
         nullptr, 0, "", "В ы х о д"},
        {"a fatal error", "wait 5\n", "1234567\r\n", 1, "", ""},
        {"a script error", "wait 1\n\nfly away\n", nullptr, 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        if (c.setupIni) dir.write("setup.ini", c.setupIni);
        const GameRun run = dir.run(c.script);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(countLines(run.lastText), 30);
        EXPECT_NE(run.lastText.find(c.shownAtTheEnd), std::string::npos) << run.lastText;
        if (*c.goneAtTheEnd) {
            EXPECT_EQ(run.lastText.find(c.goneAtTheEnd), std::string::npos);
        }
        if (c.status != 0) {
            EXPECT_FALSE(run.err.empty());
        }
    }
}

// With no script there is nothing to wait for: the run ends at the game's first poll (the
// banner's first step) instead of spinning on the virtual clock for ever.
TEST(HeadlessRun, WithoutAScriptTheRunEndsAtOnce) {
    GameDir dir;
    const GameRun run = dir.runProgram({"--headless", "--last-text", "last.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(countLines(run.lastText), 30);
    EXPECT_TRUE(dir.exists("setup.ini"));
}

TEST(HeadlessRun, TheLastShotIsWrittenToo) {
    GameDir dir;
    const GameRun run = dir.run("wait 1\n", {"--last-shot", "end.png"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(dir.read("end.png").starts_with("\x89PNG"));
}

TEST(HeadlessRun, AScriptErrorNamesItsLineAndNothingRuns) {
    GameDir dir;
    const GameRun run = dir.run("# start\nwait 1\nkey Enterr\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("script.txt:3: unknown key name 'Enterr'"), std::string::npos)
        << run.err;
    EXPECT_FALSE(dir.exists("setup.ini"));  // the game did not start
}

TEST(HeadlessRun, AFatalErrorIsAMessageOnStderr) {
    GameDir dir;
    dir.write("setup.ini", "1234567\r\n");  // one line: the second read runs past the end
    const GameRun run = dir.run("wait 5\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("korvalidy: ")) << run.err;
    EXPECT_NE(run.err.find("setup.ini"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace korv::test
