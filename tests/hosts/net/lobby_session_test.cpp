// Whole sessions through a lobby, of real processes on 127.0.0.1: a host lists its session and
// prints its code, --list shows it, a player joins by code on a direct path and a watcher on
// the lobby's relay, and every machine ends on the host's last screen; a host that goes leaves
// the list; a code the lobby does not know and a lobby that does not answer are said so.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <regex>
#include <string>
#include <thread>

#include "hosts/net/session_fixture.h"

namespace korv::test {
namespace {

// The lobby on a free port of the loopback, for the test's life.
struct Lobby {
    GameDir dir;
    ProgramProcess process{
        dir, {"--port", "127.0.0.1:0", "--web-port", "0"}, "lobby", 0, KORVALIDY_LOBBY_BINARY};
    std::string address() { return "127.0.0.1:" + std::to_string(process.lobbyPort()); }
};

// The code a host printed ("session code: K7Q2MX"), once it has.
std::string codeOf(ProgramProcess& host) {
    if (!host.waitForErr("session code: ", 10s)) return "";
    std::smatch m;
    const std::string err = host.err();
    return std::regex_search(err, m, std::regex("session code: ([A-Z0-9]{6})")) ? m[1].str() : "";
}

// What --list prints of the lobby, and its exit status.
std::pair<int, std::string> listed(const std::string& lobby) {
    GameDir dir;
    ProgramProcess list(dir, {"--list", "--lobby", lobby}, "list");
    const int status = list.finish(15s);
    return {status, list.out()};
}

std::vector<std::string> byCode(const char* role, const std::string& code, const std::string& lobby,
                                const std::string& script = "") {
    std::vector<std::string> args = {"--headless", role,          code,      "--lobby",
                                     lobby,        "--last-text", "last.txt"};
    if (!script.empty()) args.insert(args.end(), {"--script", script});
    return args;
}

// A peer started with the relay forced, as if no direct path answered.
struct RelayedOnly {
    RelayedOnly() { ::setenv("KORVALIDY_TEST_RELAY_ONLY", "1", 1); }
    ~RelayedOnly() { ::unsetenv("KORVALIDY_TEST_RELAY_ONLY"); }
};

TEST(LobbySession, APlayerByCodeAndARelayedWatcherEndOnTheHostsLastScreen) {
    Lobby lobby;
    ASSERT_NE(lobby.process.lobbyPort(), 0) << lobby.process.err();
    GameDir hostDir, playerDir, watcherDir;
    hostDir.write("host.txt", kToTheMenu + duelSetUp(10, 999) +
                                  "down Ctrl\nwait 6\ntext result.txt\nwait 2.5\n");
    playerDir.write("player.txt", "wait 4\nmouse -10 0\nwait 1\nmouse 0 0 1\nwait 60\n");
    ProgramProcess host(hostDir,
                        {"--headless", "--script", "host.txt", "--host", "127.0.0.1:0", "--lobby",
                         lobby.address(), "--last-text", "last.txt"},
                        "host");
    const std::string code = codeOf(host);
    ASSERT_FALSE(code.empty()) << host.err();

    const auto [listStatus, list] = listed(lobby.address());
    EXPECT_EQ(listStatus, 0);
    EXPECT_NE(list.find(code + "  seat free  0 peers  " KORVALIDY_VERSION "\n"), std::string::npos)
        << list;

    ProgramProcess player(playerDir, byCode("--join", code, lobby.address(), "player.txt"),
                          "player");
    std::optional<ProgramProcess> watcher;
    {
        const RelayedOnly relayed;
        // Typed in lower case, the code is the same.
        std::string typed = code;
        for (char& c : typed) c = static_cast<char>(std::tolower(c));
        watcher.emplace(watcherDir, byCode("--watch", typed, lobby.address()), "watcher");
    }
    ASSERT_TRUE(player.waitForErr("joined the session", 15s)) << player.err();
    ASSERT_TRUE(watcher->waitForErr("watching the session", 15s)) << watcher->err();
    // A taken seat shows in the list within a service or two of the host.
    std::this_thread::sleep_for(500ms);
    EXPECT_NE(listed(lobby.address()).second.find(code + "  seat taken  2 peers"),
              std::string::npos);

    ASSERT_EQ(host.finish(40s), 0) << host.err();
    EXPECT_EQ(player.finish(15s), 0) << player.err();
    EXPECT_EQ(watcher->finish(15s), 0) << watcher->err();
    // On the loopback no router stands between: the host's address as the lobby saw it answers.
    EXPECT_NE(player.err().find("(punched)"), std::string::npos) << player.err();
    EXPECT_NE(watcher->err().find("(relayed)"), std::string::npos) << watcher->err();
    EXPECT_NE(host.err().find("a watcher joined from 127.0.0.1:"), std::string::npos);
    const std::string last = hostDir.read("last.txt");
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(playerDir.read("last.txt"), last);
    EXPECT_EQ(watcherDir.read("last.txt"), last);

    // The host is gone: so is its session.
    EXPECT_EQ(listed(lobby.address()).second.find(code), std::string::npos);
    EXPECT_NE(lobby.process.err().find("session " + code + " closed: its host left"),
              std::string::npos)
        << lobby.process.err();
    // The lobby ends cleanly on SIGTERM.
    lobby.process.signal(SIGTERM);
    EXPECT_EQ(lobby.process.finish(10s), 0) << lobby.process.err();
    EXPECT_NE(lobby.process.err().find("korvalidy-lobby: closing"), std::string::npos);
}

TEST(LobbySession, AHostThatIsKilledLeavesTheListWhenItsLinkTimesOut) {
    Lobby lobby;
    GameDir hostDir;
    hostDir.write("host.txt", kToTheMenu + "wait 60\n");
    ProgramProcess host(
        hostDir,
        {"--headless", "--script", "host.txt", "--host", "127.0.0.1:0", "--lobby", lobby.address()},
        "host");
    const std::string code = codeOf(host);
    ASSERT_FALSE(code.empty()) << host.err();
    host.kill();
    EXPECT_TRUE(lobby.process.waitForErr("session " + code + " closed: its host went silent", 40s))
        << lobby.process.err();
    EXPECT_EQ(listed(lobby.address()).second.find(code), std::string::npos);
}

TEST(LobbySession, AnUnknownCodeAndASilentLobbyAreSaidSo) {
    Lobby lobby;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string said;
    };
    // A port of the loopback nobody listens on: the lobby's own, once it is gone, is not
    // known, so one the system hands out and takes back stands in.
    const std::vector<Case> cases = {
        {"an unknown code", byCode("--watch", "222222", lobby.address()),
         "the lobby at " + lobby.address() + " says: no session has the code 222222"},
        {"no lobby there", {"--list", "--lobby", "127.0.0.1:9"}, "does not answer"},
        {"a code of look-alikes", byCode("--join", "K0O1IL", lobby.address()),
         "--join with --lobby takes a session's code of six characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        ProgramProcess peer(dir, c.args, "peer");
        EXPECT_NE(peer.finish(20s), 0);
        EXPECT_NE(peer.err().find(c.said), std::string::npos) << peer.err();
    }
}

}  // namespace
}  // namespace korv::test
