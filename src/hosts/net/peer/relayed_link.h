#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/net/protocol/link_to_host.h"

namespace korv {

// A peer's link to its host through the lobby's relay, over the peer's own connection to the
// lobby once the lobby said RelayReady: the session's messages go out wrapped in Relayed and
// come back unwrapped, in order. The lobby's refusal (the host left it) or anything else the
// lobby sends ends the link, as a closed connection to the host would.
class RelayedLink final : public LinkToHost {
  public:
    explicit RelayedLink(std::unique_ptr<LinkToHost> lobby) : lobby_(std::move(lobby)) {}

    Event take(std::chrono::milliseconds wait, std::string& message) override;
    // Gathered until flush(): the peer flushes after each message it means to go at once.
    void send(std::string_view message) override;
    void flush() override;
    std::chrono::steady_clock::time_point arrival() const override { return arrival_; }
    void leave(const Departure& why) override;
    std::string_view path() const override { return "relayed"; }

  private:
    bool popWaiting(std::string& message);

    std::unique_ptr<LinkToHost> lobby_;
    bool connectedSaid_ = false;
    bool closed_ = false;
    std::deque<std::string> waiting_;
    std::chrono::steady_clock::time_point arrival_{};
    Relayed batch_{0, {}};
    std::size_t batchBytes_ = 0;
};

// The bytes of one Relayed a page sends at most: the lobby reads a page's messages up to
// 4 KiB, and a peer's session messages are a few dozen bytes each, so half of that leaves
// room for the lengths.
inline constexpr std::size_t kLongestPeerBatch = 2048;

// What a socket to the lobby answers as a message arrives, before the game takes it: the
// host's pings inside a Relayed, so that the host times the round trip and not the page's
// turn. Returns the Relayed of their pongs, and leaves in `bytes` the Relayed of the other
// messages (empty when none is left); nothing, and `bytes` as it was, when there is no ping.
std::optional<std::string> answerRelayedPings(std::string& bytes);

}  // namespace korv
