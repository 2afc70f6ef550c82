// A page's way to a session by code: the lobby's answers lead it to the host's web port when
// that answers, else through the lobby's relay; a lobby that is silent, refuses or names a
// session of another make ends the run with the reason, escaped.

#include "hosts/net/peer/lobby_find.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "support/case_names.h"

namespace korv::test {
namespace {

constexpr std::uint64_t kContent = 0x1234;
const NetAddress kLobby{"127.0.0.1", 31869};

// The lobby's end of the page's socket: it answers a Find with `found` and a RelayAsk with
// `relayAnswer`, and notes what the page sent and whether it left.
struct FakeLobby {
    bool answers = true;
    LobbyMessage found;
    LobbyMessage relayAnswer = RelayReady{};
    std::vector<std::string> sent;  // lobby messages, by kind letter
    bool left = false;
};

class LobbyLink final : public LinkToHost {
  public:
    explicit LobbyLink(FakeLobby& lobby) : lobby_(lobby) {
        events_.push_back({lobby.answers ? Event::Connected : Event::Closed, {}});
    }
    Event take(std::chrono::milliseconds, std::string& message) override {
        if (events_.empty()) return Event::None;
        auto [event, bytes] = events_.front();
        events_.pop_front();
        message = bytes;
        return event;
    }
    void send(std::string_view bytes) override {
        lobby_.sent.emplace_back(bytes.substr(0, 1));
        const auto decoded = decodeLobbyMessage(bytes);
        ASSERT_TRUE(decoded.message) << decoded.error;
        if (std::holds_alternative<Find>(*decoded.message))
            events_.push_back({Event::Message, encodeLobbyMessage(lobby_.found)});
        if (std::holds_alternative<RelayAsk>(*decoded.message))
            events_.push_back({Event::Message, encodeLobbyMessage(lobby_.relayAnswer)});
    }
    void leave(const Departure&) override { lobby_.left = true; }

  private:
    FakeLobby& lobby_;
    std::deque<std::pair<Event, std::string>> events_;
};

// A host's web port that takes the connection or refuses it at once.
class HostLink final : public LinkToHost {
  public:
    explicit HostLink(bool answers) : answers_(answers) {}
    Event take(std::chrono::milliseconds, std::string&) override {
        return answers_ ? Event::Connected : Event::Closed;
    }
    void send(std::string_view) override {}
    void leave(const Departure&) override {}

  private:
    bool answers_;
};

Found foundSession(std::uint16_t webPort) {
    return Found{"K7Q2MX", {0x7F000001, 40001}, 0, webPort, "1.0", kContent, {0x7F000001, 5}};
}

LobbyJoin joinOf(bool relayOnly = false) {
    return LobbyJoin{kLobby, "K7Q2MX", false, "1.0", kContent, relayOnly};
}

struct PathCase {
    const char* name;
    std::uint16_t webPort;
    bool hostAnswers;
    bool relayOnly;
    const char* path;
    NetAddress host;
    std::vector<std::string> sent;         // by the page to the lobby
    std::vector<std::uint16_t> connected;  // the ports the page opened, in order
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class LobbyPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(LobbyPathTest, TakesTheHostsWebPortOrTheRelay) {
    const PathCase& c = GetParam();
    FakeLobby lobby;
    lobby.found = foundSession(c.webPort);
    std::vector<std::uint16_t> connected;
    std::string said;
    LobbyPath path = findThroughLobby(
        joinOf(c.relayOnly), "--watch", [&](const std::string& s) { said = s; },
        [&](const NetAddress& a) -> std::unique_ptr<LinkToHost> {
            connected.push_back(a.port);
            if (a.port == kLobby.port) return std::make_unique<LobbyLink>(lobby);
            EXPECT_EQ(a.host, "127.0.0.1");
            return std::make_unique<HostLink>(c.hostAnswers);
        });
    EXPECT_EQ(path.link->path(), c.path);
    EXPECT_EQ(describe(path.host), describe(c.host));
    EXPECT_EQ(lobby.sent, c.sent);
    EXPECT_EQ(connected, c.connected);
    // Only a direct path lets the lobby go; the relay goes on over its connection.
    EXPECT_EQ(lobby.left, std::string(c.path) == "direct");
    EXPECT_NE(said.find(c.path), std::string::npos) << said;
    // The peer hears its link connect, whichever it is.
    std::string message;
    EXPECT_EQ(path.link->take(std::chrono::milliseconds(0), message), LinkToHost::Event::Connected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LobbyPathTest,
    ::testing::Values(
        PathCase{"WebPortAnswers",
                 40002,
                 true,
                 false,
                 "direct",
                 {"127.0.0.1", 40002},
                 {"f"},
                 {31869, 40002}},
        PathCase{"WebPortRefuses",
                 40002,
                 false,
                 false,
                 "relayed",
                 {"127.0.0.1", 40001},
                 {"f", "a"},
                 {31869, 40002}},
        PathCase{"NoWebPort", 0, true, false, "relayed", {"127.0.0.1", 40001}, {"f", "a"}, {31869}},
        PathCase{
            "RelayOnly", 40002, true, true, "relayed", {"127.0.0.1", 40001}, {"f", "a"}, {31869}}),
    PrintedCaseName());

struct RefusalCase {
    const char* name;
    bool lobbyAnswers;
    LobbyMessage found;
    LobbyMessage relayAnswer;
    const char* says;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class LobbyRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LobbyRefusalTest, EndsTheRunWithTheReason) {
    const RefusalCase& c = GetParam();
    FakeLobby lobby;
    lobby.answers = c.lobbyAnswers;
    lobby.found = c.found;
    lobby.relayAnswer = c.relayAnswer;
    try {
        findThroughLobby(
            joinOf(), "--join", [](const std::string&) {},
            [&](const NetAddress&) { return std::make_unique<LobbyLink>(lobby); });
        FAIL() << "no error";
    } catch (const FatalError& e) {
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
    }
}

Found withVersion(std::string version) {
    Found f = foundSession(0);
    f.gameVersion = std::move(version);
    return f;
}

Found withContent(std::uint64_t content) {
    Found f = foundSession(0);
    f.content = content;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, LobbyRefusalTest,
    ::testing::Values(
        RefusalCase{"SilentLobby", false, foundSession(0), RelayReady{},
                    "--join: the lobby at 127.0.0.1:31869 does not answer"},
        RefusalCase{"UnknownCode", true, LobbyRefusal{"no session has the code <b>\nX"},
                    RelayReady{}, "says: no session has the code <b>\\x0aX"},
        RefusalCase{"OtherVersion", true, withVersion("9.9\t"), RelayReady{},
                    "runs another version of the game (the host runs 9.9\\x09, this program 1.0)"},
        RefusalCase{"OtherContent", true, withContent(kContent + 1), RelayReady{},
                    "has other content"},
        RefusalCase{"NoList", true, SessionList{}, RelayReady{},
                    "answered with something else than the session"},
        RefusalCase{"NoRelay", true, foundSession(0), RelayAsk{}, "did not start the relay"},
        RefusalCase{"RelayRefused", true, foundSession(0),
                    LobbyRefusal{"the session relays as many peers as it can (17)"},
                    "says: the session relays as many peers as it can (17)"}),
    PrintedCaseName());

}  // namespace
}  // namespace korv::test
