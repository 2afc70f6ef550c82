/*
 * Plays parsed scripts through a ScriptInput into a HeadlessBackend and checks what reaches the
 * keyboard, the mouse and the disk. The fixture's start() hooks the script up, and each turn then
 * moves the clock on by 1 ms and lets due commands act on the devices behind view_. A script that
 * is used up, or reaches quit, ends the run with a QuitRequest thrown out of turn().
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "hosts/headless/headless_backend.h"
#include "hosts/headless/script.h"
#include "platform/fatal_error.h"
#include "support/host_view_parts.h"

namespace korv {
namespace {

// A script played into bare devices, one backend turn at a time, as the game's polls would.
class Playback : public ::testing::Test, protected test::HostViewParts {
  protected:
    // input_ keeps the ScriptInput alive, since the backend is handed only a raw pointer to it.
    void start(const std::string& script) {
        input_ = std::make_unique<ScriptInput>(parseScript(script, "s.txt"), dir_, "s.txt");
        backend_.setInput(input_.get());
    }
    // Turns until the script ends the run; the number of turns it took.
    int turnsUntilQuit(int limit = 1000000) {
        for (int n = 1; n <= limit; ++n) {
            try {
                backend_.turn(view_, false);
            } catch (const QuitRequest&) {
                return n;
            }
        }
        // No test expects -1, so a script that never quits fails its check instead of looping
        // forever.
        return -1;
    }
    void turn() { backend_.turn(view_, false); }

    // The process id keeps test processes running side by side out of each other's files.
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("korv_playback_" + std::to_string(::getpid()));
    HeadlessBackend backend_;
    std::unique_ptr<ScriptInput> input_;
};

TEST_F(Playback, AKeyPressAndItsReleaseTakeTurnsOfTheirOwn) {
    start("key Enter 2\n");
    std::vector<int> latch;
    for (int i = 0; i < 4; ++i) {
        turn();
        latch.push_back(keyboard_.readScanCode());  // read as a battle frame does
    }
    // A release shows as the press code plus 128, so Enter gives 28, then 156.
    EXPECT_EQ(latch, (std::vector<int>{28, 28 + 128, 28, 28 + 128}));
    EXPECT_EQ(keyboard_.readKey(), "\r");
    EXPECT_EQ(keyboard_.readKey(), "\r");
    EXPECT_EQ(keyboard_.readKey(), "");
    EXPECT_THROW(turn(), QuitRequest);  // used up: the next poll ends the run
}

TEST_F(Playback, AHeldKeyStaysInTheLatchUntilItsRelease) {
    start("down Ctrl\nwait 0.5\nup Ctrl\nwait 1\n");
    turn();
    EXPECT_EQ(keyboard_.scanCode(), 29);
    // With the turn above this makes 401 ms, short of the 0.5 s wait; the 200 turns below pass it
    // but stay within the last wait, so no QuitRequest comes.
    for (int i = 0; i < 400; ++i) turn();
    EXPECT_EQ(keyboard_.scanCode(), 29);
    EXPECT_EQ(keyboard_.readKey(), "");  // Ctrl types nothing
    for (int i = 0; i < 200; ++i) turn();
    EXPECT_EQ(keyboard_.scanCode(), 29 + 128);
}

TEST_F(Playback, TypedTextArrivesOneCharacterPerTurn) {
    start("type Аб1\n");
    turn();
    EXPECT_EQ(keyboard_.readKey(), "\x80");
    turn();
    turn();
    EXPECT_EQ(keyboard_.readKey(), "\xA1");
    EXPECT_EQ(keyboard_.readKey(), "1");
}

TEST_F(Playback, MouseMovesAreClampedLikeADriver) {
    start("mouse 100 -50 1\nmouse 1000 1000\n");
    turn();
    // From 320, 240 the first move gives 420, 190; the second would give 1420, 1190 and stops at
    // the edges, 639 and 479.
    EXPECT_EQ(mouse_.read().x, 420);
    EXPECT_EQ(mouse_.read().y, 190);
    EXPECT_EQ(mouse_.read().buttons, 1);
    turn();
    EXPECT_EQ(mouse_.read().x, 639);
    EXPECT_EQ(mouse_.read().y, 479);
    EXPECT_EQ(mouse_.read().buttons, 0);
}

TEST_F(Playback, TheRunEndsOnlyAfterTheLastWaitHasPassed) {
    start("wait 2\n");
    // 2 s of 1 ms turns, then the poll after them.
    EXPECT_EQ(turnsUntilQuit(), 2001);
}

TEST_F(Playback, QuitEndsTheRunAtOnceAndLaterLinesAreNotRun) {
    start("wait 0.01\nquit\nkey Enter\n");
    EXPECT_EQ(turnsUntilQuit(), 11);  // the wait starts on the first turn
    EXPECT_EQ(keyboard_.readKey(), "");
}

TEST_F(Playback, TheClockStartsWhereAskedAndWrapsAtMidnight) {
    HeadlessBackend late(86399.9995);
    EXPECT_DOUBLE_EQ(late.secondsSinceMidnight(), 86399.9995);
    late.turn(view_, false);
    // 86399.9995 + 0.001 is 86400.0005, which wraps to 0.0005, give or take a rounding error.
    EXPECT_NEAR(late.secondsSinceMidnight(), 0.0005, 1e-9);
}

TEST_F(Playback, TextAndShotFilesLandInTheWorkingDirectory) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    text_.print("Hi", true);
    start("text dump.txt\nshot pic.png\n");
    EXPECT_EQ(turnsUntilQuit(), 2);  // writing a file takes no turn
    std::ifstream in(dir_ / "dump.txt", std::ios::binary);
    std::stringstream dump;
    dump << in.rdbuf();
    EXPECT_EQ(dump.str(), text_.dumpUtf8());
    EXPECT_TRUE(dump.str().starts_with("Hi "));
    std::ifstream png(dir_ / "pic.png", std::ios::binary);
    char magic[8] = {};
    // If the file is missing, magic stays zeroed and the comparison fails.
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(Playback, AFileThatCannotBeWrittenNamesTheScriptLine) {
    start("wait 0\n\ntext no/such/dir/dump.txt\n");
    try {
        turn();
        FAIL() << "no error";
    } catch (const FatalError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("s.txt:3: ")) << e.what();
    }
}

}  // namespace
}  // namespace korv
