// A peer answers the host's ping as soon as it takes it, so that the round trip the host shows
// for the player is the network's, not the peer's frame.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "hosts/net/peer/session_peer.h"

namespace korv {
namespace {

// A host that lets the peer in at once and then sends what the test queues; what the peer sends
// is kept, with whether it was flushed.
class ScriptedHost : public LinkToHost {
  public:
    std::deque<std::string> toPeer;
    std::vector<std::string> sent;
    bool flushed = false;

    Event take(std::chrono::milliseconds, std::string& message) override {
        if (step_ == 0) return ++step_, Event::Connected;
        if (step_ == 1) {
            ++step_;
            message = encodeMessage(Welcome{NetRole::Player, 0});
            return Event::Message;
        }
        if (toPeer.empty()) return Event::None;
        message = toPeer.front();
        toPeer.pop_front();
        return Event::Message;
    }
    void send(std::string_view message) override {
        sent.emplace_back(message);
        flushed = false;
    }
    void flush() override { flushed = true; }
    void leave(const Departure&) override {}

  private:
    int step_ = 0;
};

std::unique_ptr<SessionPeer> joined(std::unique_ptr<ScriptedHost> link) {
    std::string error;
    return std::make_unique<SessionPeer>(
        *parsePeerAddress("127.0.0.1", error), NetRole::Player, SessionPeer::Identity{"test", 1},
        [](const std::string&) {}, std::move(link));
}

TEST(PeerPing, TheHostsPingIsAnsweredAtOnce) {
    auto link = std::make_unique<ScriptedHost>();
    ScriptedHost& host = *link;
    auto peer = joined(std::move(link));
    host.sent.clear();
    host.toPeer.push_back(encodeMessage(Ping{31337}));
    peer->poll(std::chrono::milliseconds(0));
    std::vector<std::string> pongs;
    for (const std::string& m : host.sent)
        if (m == encodeMessage(Pong{31337})) pongs.push_back(m);
    EXPECT_EQ(pongs.size(), 1u);
    EXPECT_TRUE(host.flushed) << "the answer waits in the link";
}

}  // namespace
}  // namespace korv
