// Whole online duels of real processes on 127.0.0.1: a headless host that sets the duel up
// and flies the bottom ship by its script, a headless player whose script's mouse lines fly
// the top ship, and watchers. Every machine must end on the very same screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "hosts/net/session_fixture.h"

namespace korv::test {
namespace {

// The top ship starts at x 320 and, at speed 8, comes to rest at the left bound 128 and
// the right bound 584.
constexpr int kStart = 320;
constexpr int kLeftBound = 128;
constexpr int kRightBound = 584;

std::vector<std::string> hostArguments() {
    return {"--headless",  "--script", "host.txt",    "--host",  "127.0.0.1:0",
            "--last-text", "last.txt", "--last-shot", "last.png"};
}

// Waits up to `limit` for `file` to be written whole (a text dump is 30 rows).
bool waitForDump(const std::filesystem::path& file, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (countOf(readFile(file), "\n") < 30) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

TEST(OnlineDuel, TheJoinedPlayerWinsAndEveryMachineEndsOnTheSameScreen) {
    GameDir hostDir, playerDir, watcherDir, lateDir;
    // The bottom ship fires all along; the top one has hull enough to take it.
    hostDir.write("host.txt", kToTheMenu + duelSetUp(10, 999) +
                                  "shot start.png\ndown Ctrl\nwait 8\ntext result.txt\nwait 2.5\n");
    // The top ship goes left to its bound, then fires its laser on the bottom ship below until
    // the host ends the session. The shot's name is relative: a peer's script writes where the
    // peer was started, not in its temporary game directory.
    playerDir.write("player.txt",
                    "wait 5\nmouse -10 0\nwait 2\nshot bound.png\n"
                    "mouse 0 0 1\nwait 60\n");
    ProgramProcess host(hostDir, hostArguments(), "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);
    ProgramProcess watcher(watcherDir, peerArguments("--watch", port), "watcher");
    ProgramProcess player(playerDir, peerArguments("--join", port, "player.txt"), "player");

    // A watcher who comes at the result screen catches up and sees it too.
    ASSERT_TRUE(waitForDump(hostDir.path() / "result.txt", 20s)) << host.err();
    ProgramProcess late(lateDir, peerArguments("--watch", port), "late");

    ASSERT_EQ(host.finish(30s), 0) << host.err();
    for (auto* peer : {&player, &watcher, &late}) {
        EXPECT_EQ(peer->finish(15s), 0) << peer->err();
        EXPECT_NE(peer->err().find("korvalidy: the host ended the session"), std::string::npos)
            << peer->err();
    }
    EXPECT_NE(host.err().find("the player joined from 127.0.0.1:"), std::string::npos);
    EXPECT_EQ(countOf(host.err(), "a watcher joined from 127.0.0.1:"), 2) << host.err();

    const std::string result = hostDir.read("result.txt");
    EXPECT_TRUE(row(result, 2).starts_with("  Счет: 0 / 1 . (Справа - верхний игрок)  ")) << result;
    EXPECT_TRUE(row(result, 3).starts_with("  Нижний игрок, хотите отыграться?  ")) << result;
    EXPECT_EQ(hostDir.read("last.txt"), result);
    for (const GameDir* peer : {&playerDir, &watcherDir, &lateDir}) {
        EXPECT_EQ(peer->read("last.txt"), result);
        EXPECT_EQ(peer->read("last.png"), hostDir.read("last.png"));
    }

    // The ship's picture starts this far from the sprite's left edge.
    const int margin = topShipColumn(hostDir.path() / "start.png") - kStart;
    EXPECT_GE(margin, 0);
    EXPECT_EQ(topShipColumn(playerDir.path() / "bound.png"), kLeftBound + margin);
}

// The player's seat stays free for a player who comes back, and the fight goes on meanwhile.
TEST(OnlineDuel, APlayerWhoLeftInAFightJoinsAgainAndFlies) {
    GameDir hostDir, firstDir, againDir;
    hostDir.write("host.txt", kToTheMenu + duelSetUp(999, 999) +
                                  "shot start.png\nwait 3.5\nshot alone.png\nwait 6.5\n");
    // Sent left, the ship goes on to its bound after its player has gone.
    firstDir.write("player.txt", "wait 5\nmouse -10 0\nwait 0.5\nquit\n");
    againDir.write("player.txt", "wait 2.5\nmouse 10 0\nwait 60\n");
    ProgramProcess host(hostDir, hostArguments(), "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);
    {
        ProgramProcess first(firstDir, peerArguments("--join", port, "player.txt"), "first");
        EXPECT_EQ(first.finish(15s), 0) << first.err();
    }
    ASSERT_TRUE(host.waitForErr("the player left (", 5s));
    ProgramProcess again(againDir, peerArguments("--join", port, "player.txt"), "again");

    ASSERT_EQ(host.finish(30s), 0) << host.err();
    EXPECT_EQ(again.finish(15s), 0) << again.err();
    const std::string err = host.err();
    EXPECT_EQ(countOf(err, "the player joined from"), 2) << err;
    EXPECT_LT(err.find("the player left ("), err.rfind("the player joined from")) << err;

    const int margin = topShipColumn(hostDir.path() / "start.png") - kStart;
    EXPECT_GE(margin, 0);
    EXPECT_EQ(topShipColumn(hostDir.path() / "alone.png"), kLeftBound + margin);
    EXPECT_EQ(topShipColumn(hostDir.path() / "last.png"), kRightBound + margin);
    EXPECT_EQ(againDir.read("last.png"), hostDir.read("last.png"));
}

}  // namespace
}  // namespace korv::test
