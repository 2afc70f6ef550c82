// A lobby under attack keeps its other sessions going: while half-open handshakes, unfinished
// fragments, floods of registrations and of look-ups come at it, a host lists its session, a
// player joins it by code and a watcher on the relay follows it, --list still shows it, and
// every machine ends on the host's last screen.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <regex>
#include <string>

#include "hosts/net/attackers.h"
#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/net/session_fixture.h"

namespace korv::test {
namespace {

// Every second a connection that registers a session, then a hundred more at once.
Attack registrationFloods(std::uint16_t port) {
    auto id = std::make_shared<std::uint32_t>(0x51000000);
    return {"registration floods", "registrations", std::chrono::seconds(1), [=](const auto&) {
                RawEnetConnection c(port, (*id)++);
                if (!c.connected()) return 0L;
                for (int n = 0; n < 100; ++n)
                    c.sendMessage(encodeLobbyMessage(Register{.gameVersion = "x", .content = 1}));
                return 100L;
            }};
}

// Every second a connection that asks for five hundred codes, mostly unknown.
Attack findFloods(std::uint16_t port) {
    auto id = std::make_shared<std::uint32_t>(0x52000000);
    return {"look-up floods", "look-ups", std::chrono::seconds(1), [=](const auto&) {
                RawEnetConnection c(port, (*id)++);
                if (!c.connected()) return 0L;
                for (int n = 0; n < 500; ++n)
                    c.sendMessage(encodeLobbyMessage(Find{.code = "QWERTY"}));
                return 500L;
            }};
}

std::string codeOf(ProgramProcess& host) {
    if (!host.waitForErr("session code: ", 15s)) return "";
    std::smatch m;
    const std::string err = host.err();
    return std::regex_search(err, m, std::regex("session code: ([A-Z0-9]{6})")) ? m[1].str() : "";
}

TEST(LobbyUnderAttack, KeepsASessionGoingAndListed) {
    GameDir lobbyDir;
    ProgramProcess lobby(lobbyDir, {"--port", "127.0.0.1:0", "--web-port", "0"}, "lobby", 0,
                         KORVALIDY_LOBBY_BINARY);
    const std::uint16_t port = lobby.lobbyPort();
    ASSERT_NE(port, 0) << lobby.err();
    const std::string at = "127.0.0.1:" + std::to_string(port);
    Attackers attackers({halfOpenHandshakes(port), unfinishedFragments(port),
                         registrationFloods(port), findFloods(port)});

    GameDir hostDir, playerDir, watcherDir, listDir;
    hostDir.write("host.txt", kToTheMenu + duelSetUp(10, 999) +
                                  "down Ctrl\nwait 6\ntext result.txt\nwait 2.5\n");
    playerDir.write("player.txt", "wait 4\nmouse -10 0\nwait 1\nmouse 0 0 1\nwait 60\n");
    ProgramProcess host(hostDir,
                        {"--headless", "--script", "host.txt", "--host", "127.0.0.1:0", "--lobby",
                         at, "--last-text", "last.txt"},
                        "host");
    const std::string code = codeOf(host);
    ASSERT_FALSE(code.empty()) << host.err();
    ProgramProcess player(playerDir,
                          {"--headless", "--join", code, "--lobby", at, "--script", "player.txt",
                           "--last-text", "last.txt"},
                          "player");
    ::setenv("KORVALIDY_TEST_RELAY_ONLY", "1", 1);
    ProgramProcess watcher(
        watcherDir, {"--headless", "--watch", code, "--lobby", at, "--last-text", "last.txt"},
        "watcher");
    ::unsetenv("KORVALIDY_TEST_RELAY_ONLY");
    ProgramProcess list(listDir, {"--list", "--lobby", at}, "list");
    EXPECT_EQ(list.finish(15s), 0) << list.err();
    EXPECT_NE(list.out().find(code), std::string::npos) << list.out();

    ASSERT_EQ(host.finish(60s), 0) << host.err();
    EXPECT_EQ(player.finish(20s), 0) << player.err();
    EXPECT_EQ(watcher.finish(20s), 0) << watcher.err();
    attackers.stop();
    const std::string last = hostDir.read("last.txt");
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(playerDir.read("last.txt"), last);
    EXPECT_EQ(watcherDir.read("last.txt"), last);
    EXPECT_NE(watcher.err().find("(relayed)"), std::string::npos) << watcher.err();
    lobby.signal(SIGTERM);
    EXPECT_EQ(lobby.finish(10s), 0) << lobby.err() << attackers.counts();
}

}  // namespace
}  // namespace korv::test
