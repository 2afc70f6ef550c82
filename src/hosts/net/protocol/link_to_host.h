#pragma once

#include <chrono>
#include <cstdint>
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
    // The round trip as the transport measures it; nothing when it does not (the peer then
    // asks the host itself).
    virtual bool measuresRoundTrip() const = 0;
    virtual std::uint32_t roundTripMs() const { return 0; }
    // Says goodbye and why, waiting a moment for the host to hear it.
    virtual void leave(const Departure& why) = 0;
};

}  // namespace korv
