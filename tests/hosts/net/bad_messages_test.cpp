// A peer that sends what no peer of this program sends is dropped: the host says so on its
// stderr and tells the peer why, and its own session goes on, for itself and its other
// peers, exactly as it would have without the bad one.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/net/raw_peer.h"
#include "hosts/net/session_fixture.h"

namespace korv::test {
namespace {

struct BadPeer {
    const char* what;
    std::optional<NetRole> hello;  // what it joins as first, if it says hello at all
    std::vector<std::string> messages;
    std::string reason;
};

std::vector<BadPeer> badPeers() {
    const auto mouse = [](int dx, int dy, int buttons) {
        return encodeMessage(MouseInput{static_cast<std::int16_t>(dx),
                                        static_cast<std::int16_t>(dy),
                                        static_cast<std::uint8_t>(buttons)});
    };
    return {
        {"no hello first", std::nullopt, {mouse(1, 0, 0)}, "no hello first"},
        {"a kind only a host sends",
         NetRole::Watcher,
         {encodeMessage(SessionEnd{})},
         "a message a peer does not send"},
        {"an unknown kind", NetRole::Watcher, {"Z"}, "a message of unknown kind 90"},
        {"too long", NetRole::Player, {std::string(65, 'M')}, "a message of 65 bytes (at most 64)"},
        {"motion beyond the screen",
         NetRole::Player,
         {mouse(-641, 0, 0)},
         "mouse motion beyond the screen"},
        {"a third button",
         NetRole::Player,
         {mouse(0, 0, 4)},
         "mouse buttons beyond the two the game knows"},
        {"a mouse cut short",
         NetRole::Player,
         {mouse(1, 1, 0).substr(0, 4)},
         "a message cut short"},
        {"the mouse of a watcher",
         NetRole::Watcher,
         {mouse(1, 0, 0)},
         "mouse input from a watcher"},
        {"an answer key other than 1 or 2",
         NetRole::Player,
         {encodeMessage(AnswerKey{1, '1'}).substr(0, 3) + "3"},
         "an answer key other than 1 or 2"},
        {"the answer of a watcher",
         NetRole::Watcher,
         {encodeMessage(AnswerKey{1, '1'})},
         "an answer key from a watcher"},
        {"a flood", NetRole::Player, std::vector<std::string>(1500, mouse(0, 0, 0)),
         "more than 1000 messages in a second"},
    };
}

TEST(BadMessages, DropThePeerAndTheSessionGoesOnAsScripted) {
    // The host goes to the records screen while the bad peers come and go.
    const std::string script = kToTheMenu + "wait 3\nkey Down 3\nkey Enter\nwait 1\n";
    GameDir alone, hostDir, watcherDir;
    const GameRun reference = alone.run(script, {"--last-shot", "last.png"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_NE(reference.lastText.find("П о ч е т н ы е"), std::string::npos);

    hostDir.write("host.txt", script);
    ProgramProcess host(hostDir,
                        {"--headless", "--script", "host.txt", "--host", "127.0.0.1:0",
                         "--last-text", "last.txt", "--last-shot", "last.png"},
                        "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);
    ProgramProcess watcher(watcherDir, peerArguments("--watch", port), "watcher");

    for (const BadPeer& c : badPeers()) {
        SCOPED_TRACE(c.what);
        RawPeer peer(port);
        if (c.hello) {
            peer.send(ownHello(*c.hello));
            ASSERT_TRUE(peer.welcomed());
        }
        for (const std::string& m : c.messages) peer.send(m);
        EXPECT_EQ(peer.refusal(), c.reason);
        EXPECT_TRUE(host.waitForErr("korvalidy: dropped " + peer.name() + ": " + c.reason, 5s));
    }

    ASSERT_EQ(host.finish(20s), 0) << host.err();
    EXPECT_EQ(watcher.finish(10s), 0) << watcher.err();
    EXPECT_EQ(hostDir.read("last.txt"), reference.lastText);
    EXPECT_EQ(hostDir.read("last.png"), alone.read("last.png"));
    EXPECT_EQ(watcherDir.read("last.txt"), reference.lastText);
    EXPECT_EQ(watcherDir.read("last.png"), alone.read("last.png"));
}

}  // namespace
}  // namespace korv::test
