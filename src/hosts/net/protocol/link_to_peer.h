#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/net/protocol/departure.h"

namespace korv {

// One peer of a session as the host sees it, whatever carries its messages (ENet for a
// window, a WebSocket for a page). The session host's rules sit above it and are the same for
// every kind of peer; a link only moves whole messages.
class LinkToPeer {
  public:
    virtual ~LinkToPeer() = default;
    // "a.b.c.d:port", for messages.
    virtual const std::string& name() const = 0;
    // Queues one message, sent reliably and in order.
    virtual void send(std::string_view message) = 0;
    // Sends what is queued, then closes; what the peer sends meanwhile is not handed on.
    virtual void closeLater() = 0;
};

// What a transport reports from its service. A link lives from its connected() to its
// disconnected(), after which the transport forgets it.
class LinkToPeerEvents {
  public:
    virtual void connected(LinkToPeer& link) = 0;
    virtual void received(LinkToPeer& link, std::string_view message) = 0;
    // A message of at least `bytes` bytes, beyond what the transport buffers; the transport
    // has not read it whole and reads nothing more from that link.
    virtual void tooLong(LinkToPeer& link, std::size_t bytes) = 0;
    // The link is gone, with what the peer said of why (nothing when the link died, or the
    // host closed it).
    virtual void disconnected(LinkToPeer& link, const Departure& why) = 0;

  protected:
    ~LinkToPeerEvents() = default;
};

// A listening socket of one kind with its peers.
class PeerTransport {
  public:
    virtual ~PeerTransport() = default;
    // Takes what came and sends what is queued, without waiting: the host's game never
    // stalls for its peers.
    virtual void service(LinkToPeerEvents& events) = 0;
    // The same, waiting up to `wait` for something to happen (only while the session ends).
    virtual void serviceFor(LinkToPeerEvents& events, std::chrono::milliseconds wait) = 0;
    // The port it listens on (the one the system chose for port 0).
    virtual std::uint16_t port() const = 0;
};

}  // namespace korv
