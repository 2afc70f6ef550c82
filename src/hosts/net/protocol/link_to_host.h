#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/net/protocol/departure.h"

namespace korv {

// A peer's connection to its session's host, whatever carries it (ENet from a window, a
// WebSocket from a page). The peer's rules sit above it; a link only moves whole messages.
class LinkToHost {
  public:
    enum class Event { None, Connected, Message, Closed };
    virtual ~LinkToHost() = default;
    // Waits up to `wait` for the next event (a page gives the browser its turn meanwhile);
    // a Message's bytes go to `message`.
    virtual Event take(std::chrono::milliseconds wait, std::string& message) = 0;
    // Queues one message, sent reliably and in order.
    virtual void send(std::string_view message) = 0;
    // Sends what is queued now.
    virtual void flush() {}
    // When the message take() gave last came in: a link that reads messages as they come (a
    // page's socket, between the game's turns) knows it; one that reads them in take() got it
    // just now.
    virtual std::chrono::steady_clock::time_point arrival() const {
        return std::chrono::steady_clock::now();
    }
    // When the link last heard the host's end answer at all, its acknowledgements included,
    // if it can tell: a reliable stream held up behind one message lost a few times over still
    // shows a host that is there. None: only its messages tell.
    virtual std::optional<std::chrono::steady_clock::time_point> answered() const {
        return std::nullopt;
    }
    // Says goodbye and why, waiting a moment for the host to hear it.
    virtual void leave(const Departure& why) = 0;
    // The way to the host, as the peer's status says it: empty for a link straight to the
    // address given; "direct", "punched" or "relayed" for one a lobby found.
    virtual std::string_view path() const { return {}; }
};

}  // namespace korv
