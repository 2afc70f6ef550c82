// Taps shorter than a frame, with Ctrl held through them: a session played with a recorder
// in between ends as the same script played without one, and its replay ends the same way.
// The recorder works the latch out on a keyboard of its own, so it has to follow the game's
// reads exactly; with frames far shorter than a timer step any slip shows.

#include <gtest/gtest.h>

#include <string>

#include "app/run_game.h"
#include "platform/cp866.h"

namespace korv::test {
namespace {

// Every `key` presses and releases a millisecond apart, far inside one frame.
constexpr const char* kTaps = R"(wait 14
down Ctrl
key Right
wait 0.3
key Up
wait 0.2
key Down
key Up
wait 0.4
key Left
wait 0.6
key Up
key Right
wait 0.5
up Ctrl
wait 0.3
)";

std::string setupIni(int slowdown) {
    return utf8ToCp866("Максимальное кол-во звезд:  300\r\nЗадержка:  " + std::to_string(slowdown) +
                       "\r\n");
}

TEST(RecordedTaps, EndLikeTheUnrecordedSessionAndTheReplay) {
    for (const int slowdown : {0, 1}) {
        SCOPED_TRACE("slowdown " + std::to_string(slowdown));
        GameDir plain, recorded, replayed;
        plain.write("setup.ini", setupIni(slowdown));
        recorded.write("setup.ini", setupIni(slowdown));
        ASSERT_EQ(plain.run(kTaps, {"--battle", "1", "--last-shot", "last.png"}).status, 0);
        const GameRun recording = recorded.run(
            kTaps, {"--battle", "1", "--record", "journal.txt", "--last-shot", "last.png"});
        ASSERT_EQ(recording.status, 0) << recording.err;
        const GameRun replay = replayed.runProgram({"--headless", "--dir", ".", "--replay",
                                                    (recorded.path() / "journal.txt").string(),
                                                    "--last-shot", "last.png"});
        ASSERT_EQ(replay.status, 0) << replay.err;
        // Compared whole: a picture's bytes say nothing when printed.
        EXPECT_TRUE(recorded.read("last.png") == plain.read("last.png")) << "recorded";
        EXPECT_TRUE(replayed.read("last.png") == plain.read("last.png")) << "replayed";
    }
}

}  // namespace
}  // namespace korv::test
