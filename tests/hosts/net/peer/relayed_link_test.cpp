// A page's session through the lobby's relay: its messages wrapped for the lobby and unwrapped
// in order, gathered until the peer flushes and cut where the lobby's bound for a page's
// message would refuse them; the lobby's refusal ends the link; the host's pings are answered
// as the socket takes them.

#include "hosts/net/peer/relayed_link.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "hosts/net/protocol/net_messages.h"
#include "support/case_names.h"

namespace korv::test {
namespace {

using namespace std::chrono_literals;

// The page's socket to the lobby: what the lobby sends, one a take, and what the page sent.
class LobbySocket final : public LinkToHost {
  public:
    LobbySocket(std::deque<std::string> in, std::vector<std::string>& out, Departure& left)
        : in_(std::move(in)), out_(out), left_(left) {}
    Event take(std::chrono::milliseconds, std::string& message) override {
        if (in_.empty()) return closeAtEnd_ ? Event::Closed : Event::None;
        message = std::move(in_.front());
        in_.pop_front();
        return Event::Message;
    }
    void send(std::string_view bytes) override { out_.emplace_back(bytes); }
    void leave(const Departure& why) override { left_ = why; }
    bool closeAtEnd_ = false;

  private:
    std::deque<std::string> in_;
    std::vector<std::string>& out_;
    Departure& left_;
};

std::string relayed(std::vector<std::string> messages) {
    return encodeLobbyMessage(Relayed{0, std::move(messages)});
}

std::vector<std::string> unwrapped(const std::string& bytes) {
    const auto decoded = decodeLobbyMessage(bytes);
    const auto* r = decoded.message ? std::get_if<Relayed>(&*decoded.message) : nullptr;
    return r ? r->messages : std::vector<std::string>{"(not relayed)"};
}

struct Fixture {
    std::vector<std::string> sent;
    Departure left{Departure::Kind::Unsaid, -1};
    std::unique_ptr<RelayedLink> link(std::deque<std::string> in) {
        return std::make_unique<RelayedLink>(
            std::make_unique<LobbySocket>(std::move(in), sent, left));
    }
};

TEST(RelayedLinkTest, GivesTheRelayedMessagesInOrderAfterConnected) {
    Fixture f;
    const std::string welcome = encodeMessage(Welcome{NetRole::Watcher, 10});
    const std::string count = encodeMessage(SessionCount{3, false});
    const std::string end = encodeMessage(SessionEnd{});
    auto link = f.link({relayed({welcome, count}), relayed({end})});
    std::string m;
    EXPECT_EQ(link->take(0ms, m), LinkToHost::Event::Connected);
    std::vector<std::string> got;
    for (int i = 0; i < 5; ++i)
        if (link->take(0ms, m) == LinkToHost::Event::Message) got.push_back(m);
    EXPECT_EQ(got, (std::vector<std::string>{welcome, count, end}));
    EXPECT_EQ(link->path(), "relayed");
}

TEST(RelayedLinkTest, GathersUntilFlushAndCutsBelowThePagesBound) {
    Fixture f;
    auto link = f.link({});
    link->flush();
    EXPECT_TRUE(f.sent.empty()) << "an empty batch sent";
    const std::string move = encodeMessage(MouseInput{3, -2, 1});
    link->send(move);
    link->send(move);
    EXPECT_TRUE(f.sent.empty()) << "sent before the flush";
    link->flush();
    ASSERT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(unwrapped(f.sent[0]), (std::vector<std::string>{move, move}));
    // Many more than one of a page's messages holds: each batch within the bound, none lost.
    f.sent.clear();
    const int many = 400;
    for (int i = 0; i < many; ++i) link->send(move);
    link->flush();
    std::size_t total = 0;
    for (const std::string& s : f.sent) {
        EXPECT_LE(s.size(), kLongestPeerBatch + 16);
        total += unwrapped(s).size();
    }
    EXPECT_GT(f.sent.size(), 1u);
    EXPECT_EQ(total, static_cast<std::size_t>(many));
}

struct EndCase {
    const char* name;
    std::string lobbySends;
    bool lobbyCloses;
    bool leavesLobby;  // the page lets the lobby's connection go itself
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class RelayedLinkEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(RelayedLinkEndTest, ClosesOnceAndSendsNoMore) {
    const EndCase& c = GetParam();
    Fixture f;
    std::deque<std::string> in;
    if (!c.lobbySends.empty()) in.push_back(c.lobbySends);
    auto socket = std::make_unique<LobbySocket>(in, f.sent, f.left);
    socket->closeAtEnd_ = c.lobbyCloses;
    RelayedLink link(std::move(socket));
    std::string m;
    ASSERT_EQ(link.take(0ms, m), LinkToHost::Event::Connected);
    EXPECT_EQ(link.take(0ms, m), LinkToHost::Event::Closed);
    EXPECT_EQ(link.take(0ms, m), LinkToHost::Event::None);
    EXPECT_EQ(f.left.turn == -1, !c.leavesLobby);
    link.send(encodeMessage(Ping{1}));
    link.flush();
    EXPECT_TRUE(f.sent.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RelayedLinkEndTest,
    ::testing::Values(
        EndCase{"LobbyClosed", "", true, false},
        EndCase{"HostLeftTheLobby",
                encodeLobbyMessage(LobbyRefusal{"the session's host left the lobby"}), false, true},
        EndCase{"NoLobbyMessage", "\x01garbage", false, true},
        EndCase{"AnotherLobbyMessage", encodeLobbyMessage(RelayReady{}), false, true}),
    PrintedCaseName());

TEST(RelayedLinkTest, LeavingSaysTheDepartureToTheLobby) {
    Fixture f;
    auto link = f.link({});
    link->send(encodeMessage(Ping{7}));
    link->leave({Departure::Kind::OutOfStep, 42});
    // What was queued goes first.
    ASSERT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(f.left.kind, Departure::Kind::OutOfStep);
    EXPECT_EQ(f.left.turn, 42);
}

struct PingCase {
    const char* name;
    std::string arrives;
    std::optional<std::vector<std::string>> reply;  // the pongs relayed back
    std::string left;                               // what the game still takes
};

void PrintTo(const PingCase& c, std::ostream* os) {
    *os << c.name;
}

class RelayedPingTest : public ::testing::TestWithParam<PingCase> {};

TEST_P(RelayedPingTest, AnswersThePingsAndLeavesTheRest) {
    const PingCase& c = GetParam();
    std::string bytes = c.arrives;
    const auto reply = answerRelayedPings(bytes);
    ASSERT_EQ(reply.has_value(), c.reply.has_value());
    if (reply) {
        EXPECT_EQ(unwrapped(*reply), *c.reply);
    }
    EXPECT_EQ(bytes, c.left);
}

const std::string kPing5 = encodeMessage(Ping{5});
const std::string kPing9 = encodeMessage(Ping{9});
const std::string kCount = encodeMessage(SessionCount{2, false});
const std::string kRefusal = encodeLobbyMessage(LobbyRefusal{"gone"});

INSTANTIATE_TEST_SUITE_P(
    Pings, RelayedPingTest,
    ::testing::Values(
        PingCase{"NoRelayed", kRefusal, std::nullopt, kRefusal},
        PingCase{"NoPing", relayed({kCount}), std::nullopt, relayed({kCount})},
        PingCase{"PingsAlone", relayed({kPing5, kPing9}),
                 std::vector<std::string>{encodeMessage(Pong{5}), encodeMessage(Pong{9})}, ""},
        PingCase{"PingAmongOthers", relayed({kCount, kPing5, kCount}),
                 std::vector<std::string>{encodeMessage(Pong{5})}, relayed({kCount, kCount})}),
    PrintedCaseName());

}  // namespace
}  // namespace korv::test
