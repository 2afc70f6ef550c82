// The lobby's rules over a transport of the test's own: registration and its code, finding a
// session, the relay both ways and only within its session, and the caps on what one address
// or everyone may hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/net/lobby/fake_transport.h"
#include "hosts/net/lobby/lobby_server.h"
#include "hosts/net/protocol/net_messages.h"
#include "hosts/net/protocol/transports/system_random.h"

namespace korv::test {
namespace {

using namespace std::chrono_literals;

struct LobbyFixture : ::testing::Test {
    explicit LobbyFixture(LobbyLimits limits = {}) : lobby(limits, say(), systemRandomBytes()) {
        auto t = std::make_unique<FakeTransport>();
        windows = t.get();
        lobby.listen(std::move(t), false);
        auto p = std::make_unique<FakeTransport>();
        pages = p.get();
        lobby.listen(std::move(p), true);
    }
    std::function<void(const std::string&)> say() {
        return [this](const std::string& line) { log += line + "\n"; };
    }
    void serve() { lobby.service(0ms); }
    // A host listed, and its code.
    std::string host(FakeLink& link) {
        windows->receive(link, Register{kLobbyProtocolVersion, "1.11", 42, true, 0, 0, 0});
        serve();
        const auto registered = link.all<Registered>();
        return registered.empty() ? "" : registered.back().code;
    }
    FakeLink& relayed(FakeTransport& t, const std::string& name, const std::string& code) {
        FakeLink& peer = t.connect(name);
        t.receive(peer, Find{kLobbyProtocolVersion, code});
        t.receive(peer, RelayAsk{});
        serve();
        return peer;
    }
    std::string log;
    LobbyServer lobby;
    FakeTransport* windows = nullptr;
    FakeTransport* pages = nullptr;
};

struct LobbyRules : LobbyFixture {};

TEST_F(LobbyRules, AHostIsListedUnderItsCodeUntilItGoes) {
    FakeLink& h = windows->connect("203.0.113.5:40000");
    const std::string code = host(h);
    ASSERT_TRUE(isSessionCode(code)) << log;
    EXPECT_EQ(h.all<Registered>().back().seen, (Endpoint{0xCB007105, 40000}));
    windows->receive(h, Update{false, 3, 40001});
    FakeLink& looker = windows->connect("198.51.100.7:5000");
    windows->receive(looker, ListAsk{});
    serve();
    ASSERT_EQ(looker.all<SessionList>().size(), 1u);
    EXPECT_EQ(looker.all<SessionList>()[0].sessions,
              (std::vector<ListedSession>{{code, false, 3, "1.11"}}));
    // The router's forwarding the host was told of goes to the peers that find it.
    windows->receive(looker, Find{kLobbyProtocolVersion, code});
    serve();
    ASSERT_EQ(looker.all<Found>().size(), 1u);
    EXPECT_EQ(looker.all<Found>()[0].mappedPort, 40001);
    windows->close(h, {Departure::Kind::Left});
    windows->receive(looker, ListAsk{});
    serve();
    EXPECT_TRUE(looker.all<SessionList>()[1].sessions.empty());
    EXPECT_EQ(lobby.sessions(), 0);
}

TEST_F(LobbyRules, AFindTellsThePeerWhereTheHostIsAndTheHostWhereThePeerIs) {
    FakeLink& h = windows->connect("203.0.113.5:40000");
    const std::string code = host(h);
    FakeLink& peer = windows->connect("198.51.100.7:5000");
    // Typed in lower case, the code is the same.
    std::string typed = code;
    for (char& c : typed) c = static_cast<char>(std::tolower(c));
    windows->receive(peer, Find{kLobbyProtocolVersion, typed});
    serve();
    ASSERT_EQ(peer.all<Found>().size(), 1u) << log;
    const Found f = peer.all<Found>()[0];
    EXPECT_EQ(f.host, (Endpoint{0xCB007105, 40000}));
    EXPECT_EQ(f.you, (Endpoint{0xC6336407, 5000}));
    EXPECT_EQ(f.gameVersion, "1.11");
    EXPECT_EQ(f.content, 42u);
    ASSERT_EQ(h.all<PeerComing>().size(), 1u);
    EXPECT_EQ(h.all<PeerComing>()[0].peer, f.you);
    // A page cannot send first: the host is not told to.
    FakeLink& page = pages->connect("198.51.100.8:6000");
    pages->receive(page, Find{kLobbyProtocolVersion, code});
    serve();
    EXPECT_EQ(page.all<Found>().size(), 1u);
    EXPECT_EQ(h.all<PeerComing>().size(), 1u);
}

TEST_F(LobbyRules, FirstMessagesThatAreNoneAreRefusedWithAReason) {
    FakeLink& h = windows->connect("203.0.113.5:40000");
    host(h);
    struct Case {
        const char* what;
        std::string bytes;
        bool page;
        const char* reason;
    };
    std::string otherProtocol = encodeLobbyMessage(ListAsk{});
    otherProtocol[1] = 9;
    const std::vector<Case> cases = {
        {"an unknown code", encodeLobbyMessage(Find{kLobbyProtocolVersion, "222222"}), false,
         "no session has the code 222222"},
        {"a code of look-alikes", encodeLobbyMessage(Find{kLobbyProtocolVersion, "O0O0O0"}), false,
         "no session has the code O0O0O0"},
        {"a code with control bytes, shown escaped",
         encodeLobbyMessage(Find{kLobbyProtocolVersion, "\x1b[2J"}), false,
         "no session has the code \\x1b[2J"},
        {"another protocol", otherProtocol, false,
         "another lobby protocol (the lobby speaks 1, this program 9)"},
        {"a relayed message first", encodeLobbyMessage(Relayed{0, {"x"}}), false,
         "no register, list or find first"},
        {"a relay asked before a find", encodeLobbyMessage(RelayAsk{}), false,
         "no register, list or find first"},
        {"a page that would host",
         encodeLobbyMessage(Register{kLobbyProtocolVersion, "1.11", 42, true, 0, 0, 0}), true,
         "a page hosts no session"},
        {"bytes of nothing", "\x01\x02", false, "a lobby message of unknown kind 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTransport& t = c.page ? *pages : *windows;
        FakeLink& link = t.connect("198.51.100.9:7000");
        t.receiveBytes(link, c.bytes);
        serve();
        ASSERT_EQ(link.all<LobbyRefusal>().size(), 1u) << log;
        // A refusal may name the code, which is not a code then: the reason is checked whole.
        EXPECT_EQ(link.all<LobbyRefusal>()[0].reason, c.reason);
        EXPECT_TRUE(link.closing);
        t.close(link);
        serve();
    }
    EXPECT_EQ(lobby.sessions(), 1);
}

TEST_F(LobbyRules, TheRelayCarriesMessagesBothWaysWithinItsSessionAlone) {
    FakeLink& hostA = windows->connect("203.0.113.5:40000");
    FakeLink& hostB = windows->connect("203.0.113.6:40000");
    const std::string a = host(hostA);
    const std::string b = host(hostB);
    FakeLink& peerA = relayed(*windows, "198.51.100.7:5000", a);
    FakeLink& firstB = relayed(*pages, "198.51.100.8:6000", b);
    FakeLink& secondB = relayed(*pages, "198.51.100.9:6000", b);
    ASSERT_EQ(peerA.all<RelayReady>().size(), 1u) << log;
    ASSERT_EQ(hostA.all<RelayOpen>().size(), 1u);
    ASSERT_EQ(hostB.all<RelayOpen>().size(), 2u);
    const std::uint16_t relayA = hostA.all<RelayOpen>()[0].relay;
    const std::uint16_t secondRelayB = hostB.all<RelayOpen>()[1].relay;
    // Numbers are each session's own: B's second is a number A has none of.
    ASSERT_NE(secondRelayB, relayA);
    EXPECT_TRUE(hostB.all<RelayOpen>()[0].page);

    windows->receive(peerA, Relayed{0, {"Pabcd"}});
    windows->receive(hostA, Relayed{relayA, {"Jjournal", "Ewhole"}});
    // Host A names a number of B's session, and one of none.
    windows->receive(hostA, Relayed{secondRelayB, {"Jstranger"}});
    windows->receive(hostA, Relayed{static_cast<std::uint16_t>(secondRelayB + 100), {"Jnone"}});
    serve();
    ASSERT_EQ(hostA.all<Relayed>().size(), 1u);
    EXPECT_EQ(hostA.all<Relayed>()[0].relay, relayA);
    EXPECT_EQ(hostA.all<Relayed>()[0].messages, std::vector<std::string>{"Pabcd"});
    ASSERT_EQ(peerA.all<Relayed>().size(), 1u);
    EXPECT_EQ(peerA.all<Relayed>()[0].messages, (std::vector<std::string>{"Jjournal", "Ewhole"}));
    EXPECT_TRUE(hostB.all<Relayed>().empty());
    EXPECT_TRUE(firstB.all<Relayed>().empty());
    EXPECT_TRUE(secondB.all<Relayed>().empty());

    // A peer that names a relay is let go; its host hears it, and no other.
    windows->receive(peerA, Relayed{secondRelayB, {"Pabcd"}});
    serve();
    EXPECT_EQ(peerA.all<LobbyRefusal>().back().reason, "a relayed peer that names a relay");
    ASSERT_EQ(hostA.all<RelayClosed>().size(), 1u);
    EXPECT_EQ(hostA.all<RelayClosed>()[0].relay, relayA);
    EXPECT_TRUE(hostB.all<RelayClosed>().empty());
    EXPECT_TRUE(hostB.all<Relayed>().empty());

    // A host that goes takes its relayed peers with it, and only its own.
    windows->close(hostB, {Departure::Kind::Left});
    serve();
    EXPECT_EQ(firstB.all<LobbyRefusal>().back().reason, "the session's host left the lobby");
    EXPECT_TRUE(secondB.closing);
    EXPECT_EQ(lobby.sessions(), 1);
}

TEST_F(LobbyRules, ARelayedPeersGoodbyeReachesItsHostWithItsWord) {
    FakeLink& h = windows->connect("203.0.113.5:40000");
    FakeLink& peer = relayed(*windows, "198.51.100.7:5000", host(h));
    const Departure out{Departure::Kind::OutOfStep, 1234};
    windows->close(peer, out);
    serve();
    ASSERT_EQ(h.all<RelayClosed>().size(), 1u);
    EXPECT_EQ(h.all<RelayClosed>()[0].departure, departureWord(out));
    EXPECT_EQ(lobby.relayed(), 0);
}

TEST_F(LobbyRules, AHostsCloseOfItsRelayedPeerClosesIt) {
    FakeLink& h = windows->connect("203.0.113.5:40000");
    FakeLink& peer = relayed(*windows, "198.51.100.7:5000", host(h));
    const std::uint16_t relay = h.all<RelayOpen>()[0].relay;
    windows->receive(h, Relayed{relay, {"Rbye"}});
    windows->receive(h, RelayClose{relay});
    serve();
    EXPECT_EQ(peer.all<Relayed>().back().messages, std::vector<std::string>{"Rbye"});
    EXPECT_TRUE(peer.closing);
    EXPECT_EQ(lobby.relayed(), 0);
}

struct SmallLobby : LobbyFixture {
    static LobbyLimits limits() {
        LobbyLimits l;
        l.mostConnections = 6;
        l.mostConnectionsPerAddress = 3;
        l.mostSessions = 3;
        l.mostSessionsPerAddress = 2;
        l.mostRelayedPerSession = 2;
        l.mostRelayed = 3;
        l.mostFindsPerAddressPerMinute = 4;
        l.relayBytesPerSecond = 1000;
        l.relayBurst = 2000;
        l.peerBytesPerSecond = 100;
        l.peerBurst = 200;
        return l;
    }
    SmallLobby() : LobbyFixture(limits()) {}
};

TEST_F(SmallLobby, ConnectionsAndSessionsAreCappedPerAddressAndInAll) {
    FakeLink& a1 = windows->connect("203.0.113.5:1");
    FakeLink& a2 = windows->connect("203.0.113.5:2");
    FakeLink& a3 = windows->connect("203.0.113.5:3");
    FakeLink& a4 = windows->connect("203.0.113.5:4");
    serve();
    EXPECT_EQ(a4.all<LobbyRefusal>().at(0).reason,
              "too many connections from one address (at most 3)");
    EXPECT_FALSE(host(a1).empty());
    EXPECT_FALSE(host(a2).empty());
    EXPECT_TRUE(host(a3).empty());
    EXPECT_EQ(a3.all<LobbyRefusal>().at(0).reason,
              "too many sessions from one address (at most 2)");
    FakeLink& b = windows->connect("203.0.113.6:1");
    EXPECT_FALSE(host(b).empty());
    FakeLink& c1 = windows->connect("203.0.113.7:1");
    EXPECT_TRUE(host(c1).empty());
    EXPECT_EQ(c1.all<LobbyRefusal>().at(0).reason,
              "the lobby lists as many sessions as it can (3)");
    FakeLink& d = windows->connect("203.0.113.8:1");
    serve();
    EXPECT_EQ(d.all<LobbyRefusal>().at(0).reason, "the lobby is full (at most 6 connections)");
    // What went frees its place.
    windows->close(a4);
    windows->close(d);
    windows->close(a2);
    serve();
    FakeLink& a5 = windows->connect("203.0.113.5:5");
    EXPECT_FALSE(host(a5).empty()) << log;
}

TEST_F(SmallLobby, RelayedPeersAreCappedPerSessionAndInAll) {
    FakeLink& h1 = windows->connect("203.0.113.5:1");
    FakeLink& h2 = windows->connect("203.0.113.6:1");
    const std::string one = host(h1);
    const std::string two = host(h2);
    FakeLink& p1 = relayed(*pages, "198.51.100.1:1", one);
    relayed(*pages, "198.51.100.2:1", one);
    FakeLink& p3 = relayed(*pages, "198.51.100.3:1", one);
    EXPECT_EQ(p1.all<RelayReady>().size(), 1u);
    EXPECT_EQ(p3.all<LobbyRefusal>().at(0).reason,
              "the session relays as many peers as it can (2)");
    pages->close(p3);
    relayed(*pages, "198.51.100.4:1", two);
    FakeLink& p5 = relayed(*pages, "198.51.100.5:1", two);
    EXPECT_EQ(p5.all<LobbyRefusal>().at(0).reason, "the lobby relays as many peers as it can (3)");
}

TEST_F(SmallLobby, LookUpsOfCodesAreBoundedPerAddress) {
    FakeLink& h = windows->connect("203.0.113.5:1");
    const std::string code = host(h);
    std::vector<std::string> reasons;
    for (int i = 0; i < 5; ++i) {
        FakeLink& guess = pages->connect("198.51.100.1:" + std::to_string(i + 1));
        pages->receive(guess, Find{kLobbyProtocolVersion, i == 4 ? code : "222222"});
        serve();
        reasons.push_back(guess.all<LobbyRefusal>().empty() ? "found"
                                                            : guess.all<LobbyRefusal>()[0].reason);
        pages->close(guess);
        serve();
    }
    EXPECT_EQ(reasons.back(), "more than 4 look-ups of codes in a minute from one address");
}

TEST_F(SmallLobby, ARelaysBytesAreBoundedEachWay) {
    FakeLink& h = windows->connect("203.0.113.5:1");
    const std::string code = host(h);
    FakeLink& p = relayed(*windows, "198.51.100.1:1", code);
    const std::uint16_t relay = h.all<RelayOpen>()[0].relay;
    // The peer's burst of 200 bytes: a few messages of 64 pass, then it is let go.
    for (int i = 0; i < 4; ++i) windows->receive(p, Relayed{0, {std::string(60, 'M')}});
    serve();
    EXPECT_EQ(h.all<Relayed>().size(), 3u);
    EXPECT_EQ(p.all<LobbyRefusal>().at(0).reason, "relayed more than 0 KiB a second");
    // The host's burst of 2000 bytes toward its peers: beyond it the session is closed.
    FakeLink& q = relayed(*windows, "198.51.100.2:1", code);
    const std::uint16_t relayQ = h.all<RelayOpen>().back().relay;
    (void)relay;
    windows->receive(h, Relayed{relayQ, {std::string(1500, 'J')}});
    windows->receive(h, Relayed{relayQ, {std::string(1500, 'J')}});
    serve();
    EXPECT_EQ(q.all<Relayed>().size(), 1u);
    EXPECT_EQ(lobby.sessions(), 0);
    EXPECT_EQ(h.all<LobbyRefusal>().at(0).reason, "relayed more than 0 KiB a second");
}

TEST_F(SmallLobby, APeerMessageLongerThanAPeerSendsIsNotRelayed) {
    FakeLink& h = windows->connect("203.0.113.5:1");
    FakeLink& p = relayed(*windows, "198.51.100.1:1", host(h));
    windows->receive(p, Relayed{0, {std::string(kLongestPeerMessage + 1, 'M')}});
    serve();
    EXPECT_TRUE(h.all<Relayed>().empty());
    EXPECT_EQ(p.all<LobbyRefusal>().at(0).reason, "a relayed message of 65 bytes (at most 64)");
}

}  // namespace
}  // namespace korv::test
