// A page reaches a session through the lobby's WebSocket port: it finds the session by code,
// asks for the relay, and its hello through the relay lets it in as the host's watcher, the
// host's welcome and journal coming back the same way.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/net/protocol/net_messages.h"
#include "hosts/net/raw_websocket.h"
#include "hosts/net/session_fixture.h"

namespace korv::test {
namespace {

// The next lobby message the page gets; nothing at the end.
std::optional<LobbyMessage> next(RawWebSocket& page) {
    const auto frame = page.readFrame();
    if (!frame) return std::nullopt;
    auto decoded = decodeLobbyMessage(*frame);
    return decoded.message;
}

TEST(LobbyPage, APageWatchesASessionThroughTheLobbysWebPort) {
    GameDir lobbyDir, hostDir;
    ProgramProcess lobby(lobbyDir, {"--port", "127.0.0.1:0", "--web-port", "0"}, "lobby", 0,
                         KORVALIDY_LOBBY_BINARY);
    const std::uint16_t udp = lobby.lobbyPort();
    const std::uint16_t web = lobby.lobbyWebPort();
    ASSERT_NE(web, 0) << lobby.err();
    hostDir.write("host.txt", kToTheMenu + "wait 20\n");
    ProgramProcess host(hostDir,
                        {"--headless", "--script", "host.txt", "--host", "127.0.0.1:0", "--lobby",
                         "127.0.0.1:" + std::to_string(udp)},
                        "host");
    ASSERT_TRUE(host.waitForErr("session code: ", 10s)) << host.err();
    std::smatch m;
    const std::string err = host.err();
    ASSERT_TRUE(std::regex_search(err, m, std::regex("session code: ([A-Z0-9]{6})")));
    const std::string code = m[1];

    RawWebSocket page(web);
    ASSERT_EQ(page.handshake("/", "http://example.org"), "HTTP/1.1 101 Switching Protocols");
    page.sendFrame(encodeLobbyMessage(Find{kLobbyProtocolVersion, code}));
    const auto found = next(page);
    ASSERT_TRUE(found && std::holds_alternative<Found>(*found));
    EXPECT_EQ(std::get<Found>(*found).code, code);
    EXPECT_EQ(std::get<Found>(*found).gameVersion, KORVALIDY_VERSION);
    EXPECT_EQ(std::get<Found>(*found).webPort, 0);  // the host has no web port of its own
    page.sendFrame(encodeLobbyMessage(RelayAsk{}));
    const auto ready = next(page);
    ASSERT_TRUE(ready && std::holds_alternative<RelayReady>(*ready));

    page.sendFrame(encodeLobbyMessage(
        Relayed{0,
                {encodeMessage(Hello{kNetProtocolVersion, KORVALIDY_VERSION,
                                     std::get<Found>(*found).content, NetRole::Watcher})}}));
    const auto welcomed = next(page);
    ASSERT_TRUE(welcomed && std::holds_alternative<Relayed>(*welcomed));
    const auto first = decodeMessage(std::get<Relayed>(*welcomed).messages.at(0));
    ASSERT_TRUE(first.message && std::holds_alternative<Welcome>(*first.message)) << first.error;
    EXPECT_TRUE(host.waitForErr("a watcher joined from 127.0.0.1:", 5s));
    EXPECT_NE(host.err().find("(a page) via the lobby"), std::string::npos) << host.err();
}

}  // namespace
}  // namespace korv::test
