// A host refuses peers that could not follow its session or would take a seat that is taken,
// says so on its stderr, and tells the peer why; the built program as a peer prints that
// reason and exits 1. The host's own game goes on meanwhile.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/net/raw_peer.h"
#include "hosts/net/session_fixture.h"

namespace korv::test {
namespace {

struct RefusedHello {
    const char* what;
    std::string hello;  // the bytes of the first message
    std::string reason;
};

std::vector<RefusedHello> refusedHellos() {
    Hello otherProtocol = ownHello(NetRole::Watcher);
    otherProtocol.protocol = kNetProtocolVersion + 1;
    // A version to come may change everything after the protocol number.
    std::string laterLayout = encodeMessage(otherProtocol).substr(0, 7);
    laterLayout[5] = 9;
    laterLayout += "fields of a later layout";
    Hello otherGame = ownHello(NetRole::Player);
    otherGame.gameVersion = "0.9";
    // A version string is the peer's to choose: the host shows its control bytes escaped.
    Hello escapingGame = ownHello(NetRole::Watcher);
    escapingGame.gameVersion = "\x1b[2J\x1b]0;title\x07";
    Hello otherContent = ownHello(NetRole::Watcher);
    otherContent.content += 1;
    const auto protocols = [](int peer) {
        return "another protocol version (the host speaks " + std::to_string(kNetProtocolVersion) +
               ", the peer " + std::to_string(peer) + ")";
    };
    return {
        {"the next protocol", encodeMessage(otherProtocol), protocols(kNetProtocolVersion + 1)},
        {"a protocol of another layout", laterLayout, protocols(9)},
        {"another game", encodeMessage(otherGame),
         "another version of the game (the host runs " KORVALIDY_VERSION ", the peer 0.9)"},
        {"another game whose version is a terminal's escape", encodeMessage(escapingGame),
         "another version of the game (the host runs " KORVALIDY_VERSION
         ", the peer \\x1b[2J\\x1b]0;title\\x07)"},
        {"other content", encodeMessage(otherContent),
         "other content (td.dat or the ship pictures differ from the host's)"},
    };
}

TEST(SessionRefusals, EachRefusedPeerHearsWhyAndTheHostSaysIt) {
    GameDir hostDir, playerDir, secondDir, otherContentDir;
    hostDir.write("host.txt", kToTheMenu + "wait 5\n");
    ProgramProcess host(
        hostDir,
        {"--headless", "--script", "host.txt", "--host", "127.0.0.1:0", "--last-text", "last.txt"},
        "host");
    const std::uint16_t port = host.hostedPort();
    ASSERT_NE(port, 0);

    for (const RefusedHello& c : refusedHellos()) {
        SCOPED_TRACE(c.what);
        RawPeer peer(port);
        peer.send(c.hello);
        EXPECT_EQ(peer.refusal(), c.reason);
        EXPECT_TRUE(host.waitForErr("korvalidy: refused " + peer.name() + ": " + c.reason, 5s));
    }

    // The program itself, from a directory whose td.dat is not the host's.
    otherContentDir.write("td.dat", otherContentDir.read("td.dat") + "\r\n");
    ProgramProcess other(otherContentDir, peerArguments("--watch", port), "other");
    EXPECT_EQ(other.finish(15s), 1) << other.err();
    EXPECT_NE(other.err().find("korvalidy: the host refused this peer: other content (td.dat or "
                               "the ship pictures differ from the host's)\n"),
              std::string::npos)
        << other.err();

    // One player at a time.
    ProgramProcess player(playerDir, peerArguments("--join", port), "player");
    ASSERT_TRUE(host.waitForErr("the player joined from", 10s));
    ProgramProcess second(secondDir, peerArguments("--join", port), "second");
    EXPECT_EQ(second.finish(15s), 1) << second.err();
    EXPECT_NE(second.err().find("korvalidy: the host refused this peer: a player is already "
                                "joined\n"),
              std::string::npos)
        << second.err();
    EXPECT_NE(host.err().find(": a player is already joined"), std::string::npos);

    ASSERT_EQ(host.finish(20s), 0) << host.err();
    EXPECT_EQ(player.finish(10s), 0) << player.err();
    EXPECT_EQ(playerDir.read("last.txt"), hostDir.read("last.txt"));
    EXPECT_EQ(countOf(host.err(), "korvalidy: refused "), 7) << host.err();
}

}  // namespace
}  // namespace korv::test
