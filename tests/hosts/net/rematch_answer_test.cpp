// The duel's rematch question online: the joined player answers it with their own 1 or 2, and
// only it. The host's game takes the answer as a key of its own, so that the host, the player
// and a watcher go on to the same screen; an answer sent where nothing asks for one changes
// nothing on the host.

#include <gtest/gtest.h>

#include <string>

#include "hosts/net/raw_peer.h"
#include "hosts/net/session_fixture.h"

namespace korv::test {
namespace {

std::vector<std::string> hostArguments() {
    return {"--headless",  "--script", "host.txt",    "--host",  "127.0.0.1:0",
            "--last-text", "last.txt", "--last-shot", "last.png"};
}

struct Answer {
    const char* name;
    char key;
};

class RematchAnswer : public ::testing::TestWithParam<Answer> {};

// The bottom ship fires all along and the top one, sent left over it, has little hull: the
// top player loses and is asked. The host's keyboard then says nothing for 12 s; the player
// answers 5 s after the question came and presses the key twice more, which on the screen
// that follows is the player's own business.
TEST_P(RematchAnswer, ThePlayersKeyAnswersOnEveryMachine) {
    const Answer& a = GetParam();
    GameDir hostDir, playerDir, watcherDir, menuDir;
    hostDir.write("host.txt", kToTheMenu + duelSetUp(999, 10) +
                                  "down Ctrl\nwait 10\nup Ctrl\ntext result.txt\nwait 12\n");
    const std::string key = std::string("key ") + a.key + "\n";
    playerDir.write("player.txt", "wait 5\nmouse -10 0\nwait 14\n" + key + "wait 1\n" + key +
                                      "wait 1\n" + key + "wait 60\n");
    ProgramProcess host(hostDir, hostArguments(), "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);
    ProgramProcess watcher(watcherDir, peerArguments("--watch", port), "watcher");
    ProgramProcess player(playerDir, peerArguments("--join", port, "player.txt"), "player");

    ASSERT_EQ(host.finish(40s), 0) << host.err();
    for (auto* peer : {&player, &watcher}) EXPECT_EQ(peer->finish(15s), 0) << peer->err();
    const std::string result = hostDir.read("result.txt");
    ASSERT_TRUE(row(result, 3).starts_with("  Верхний игрок, хотите отыграться?  ")) << result;

    const std::string last = hostDir.read("last.txt");
    if (a.key == '1') {
        EXPECT_TRUE(row(last, 2).starts_with(" Первый игрок:")) << last;
    } else {
        const GameRun menu = menuDir.run(kToTheMenu);
        ASSERT_EQ(menu.status, 0) << menu.err;
        EXPECT_EQ(last, menu.lastText);
    }
    for (const GameDir* peer : {&playerDir, &watcherDir}) {
        EXPECT_EQ(peer->read("last.txt"), last);
        EXPECT_EQ(peer->read("last.png"), hostDir.read("last.png"));
    }
    // The presses after the answer reached no question: the player's game sent none of them.
    EXPECT_EQ(countOf(host.err(), "ignored an answer key"), 0) << host.err();
}

INSTANTIATE_TEST_SUITE_P(Answers, RematchAnswer,
                         ::testing::Values(Answer{"Rematch", '1'}, Answer{"TitleMenu", '2'}),
                         [](const auto& info) { return std::string(info.param.name); });

// A player's answers while the host goes from the title menu into the duel's set-up, where a
// typed 1 or 2 would change the hulls: the host's screens are those of the same keys without
// a peer, the player stays, and the host says once that it ignored them.
TEST(RematchAnswerOutsideTheQuestion, ChangesNothingAndIsSaidOnce) {
    const std::string script = kToTheMenu + "key Down 2\nkey Enter\nwait 0.5\ntype 30\n" +
                               "key Enter\ntype 20\nkey Enter\nwait 1\n";
    GameDir alone, hostDir;
    const GameRun reference = alone.run(script, {"--last-shot", "last.png"});
    ASSERT_EQ(reference.status, 0) << reference.err;

    hostDir.write("host.txt", script);
    ProgramProcess host(hostDir, hostArguments(), "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);
    RawPeer player(port);
    player.send(ownHello(NetRole::Player));
    ASSERT_TRUE(player.welcomed());
    // Question 0 is the one a host would hold open if it counted from nothing, question 1 the
    // first one it will ask; 50 answers a second stay far below the flood bound.
    std::vector<NetMessage> heard;
    for (int i = 0; i < 400 && heard.empty(); ++i) {
        player.send(AnswerKey{static_cast<std::uint16_t>(i % 2), i % 3 == 0 ? '2' : '1'});
        for (const NetMessage& m : player.receive(std::chrono::milliseconds(20)))
            if (std::holds_alternative<Refusal>(m) || std::holds_alternative<SessionEnd>(m))
                heard.push_back(m);
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<SessionEnd>(heard[0]));
    player.receive(std::chrono::seconds(5));  // until the host lets it go

    ASSERT_EQ(host.finish(20s), 0) << host.err();
    EXPECT_EQ(hostDir.read("last.txt"), reference.lastText);
    EXPECT_EQ(hostDir.read("last.png"), alone.read("last.png"));
    EXPECT_EQ(countOf(host.err(), "korvalidy: ignored an answer key from " + player.name() +
                                      ": the top player is asked nothing now"),
              1)
        << host.err();
    EXPECT_EQ(countOf(host.err(), "ignored"), 1) << host.err();
}

}  // namespace
}  // namespace korv::test
