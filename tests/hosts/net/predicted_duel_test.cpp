// A whole online duel whose joined player is shown the fights run on ahead of the journal:
// however much the player's guesses miss (the host's keys change under them, the player's
// mouse turns and clicks), the journal stays the one truth. No check departs, and the host,
// the player and a watcher end on the very same screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/net/session_fixture.h"

namespace korv::test {
namespace {

TEST(PredictedDuel, AFightFlownAheadOfTheJournalEndsOnTheSameScreenEverywhere) {
    GameDir hostDir, playerDir, watcherDir;
    // The bottom ship stays where it starts, firing all along and cycling its weapons, which
    // changes the latch the player's prediction goes by.
    std::string host = kToTheMenu + duelSetUp(10, 999) + "down Ctrl\n";
    for (int i = 0; i < 12; ++i) host += "wait 0.4\nkey Up\n";
    host += "wait 14\ntext result.txt\nwait 2.5\n";
    hostDir.write("host.txt", host);
    // The top ship turns about, fires and changes weapons, then goes to its left bound above
    // the bottom ship and fires its laser there until it wins.
    std::string player = "wait 4.5\n";
    for (int i = 0; i < 6; ++i)
        player +=
            "mouse -3 0\nwait 0.3\nmouse 5 0 1\nwait 0.2\nmouse 0 0\nwait 0.25\n"
            "mouse -1 0 2\nwait 0.1\nmouse 0 0\n";
    // Two more weapon changes make eight: the laser again.
    player += "mouse -10 0\nwait 3.5\nmouse 0 0 2\nwait 0.1\nmouse 0 0\nwait 0.5\n";
    player += "mouse 0 0 2\nwait 0.1\nmouse 0 0\nwait 0.5\nmouse 0 0 1\nwait 60\n";
    playerDir.write("player.txt", player);

    ProgramProcess hostRun(hostDir,
                           {"--headless", "--script", "host.txt", "--host", "127.0.0.1:0",
                            "--last-text", "last.txt", "--last-shot", "last.png"},
                           "host");
    const std::uint16_t port = hostRun.hostedPort();
    ASSERT_NE(port, 0);
    ProgramProcess watcher(watcherDir, peerArguments("--watch", port), "watcher");
    ProgramProcess playerRun(playerDir, peerArguments("--join", port, "player.txt"), "player");

    ASSERT_EQ(hostRun.finish(40s), 0) << hostRun.err();
    for (auto* peer : {&playerRun, &watcher}) {
        EXPECT_EQ(peer->finish(15s), 0) << peer->err();
        EXPECT_EQ(peer->err().find("out of step"), std::string::npos) << peer->err();
    }
    const std::string result = hostDir.read("result.txt");
    EXPECT_TRUE(row(result, 2).starts_with("  Счет: 0 / 1 . (Справа - верхний игрок)  ")) << result;
    EXPECT_EQ(hostDir.read("last.txt"), result);
    for (const GameDir* peer : {&playerDir, &watcherDir}) {
        EXPECT_EQ(peer->read("last.txt"), result);
        EXPECT_EQ(peer->read("last.png"), hostDir.read("last.png"));
    }
}

}  // namespace
}  // namespace korv::test
