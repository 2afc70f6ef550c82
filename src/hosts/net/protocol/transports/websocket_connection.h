#pragma once

#include <libwebsockets.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "hosts/net/protocol/link_to_peer.h"
#include "hosts/net/protocol/transports/websocket_frames.h"

namespace korv {

class WebSocketConnection;

// A page peer as the session sees it: its messages go out as binary frames.
class WebSocketLink final : public LinkToPeer {
  public:
    WebSocketLink(WebSocketConnection& connection, std::string name)
        : connection_(connection), name_(std::move(name)) {}
    const std::string& name() const override { return name_; }
    void send(std::string_view message) override;
    void closeLater() override;

  private:
    WebSocketConnection& connection_;
    std::string name_;
};

// One accepted connection of the web port, from its accept to its close: its state, what it
// has sent of its request, and the bytes waiting to be written to it. It closes in two steps:
// once what is queued is written the host ends its side, then reads and drops what still
// comes for a moment, so that closing does not reset what the page has yet to read (a
// refusal's reason, the session's end).
class WebSocketConnection {
  public:
    using Clock = std::chrono::steady_clock;
    enum class State { Handshake, Open, Closing, Lingering };
    static constexpr auto kLingerTime = std::chrono::seconds(2);

    WebSocketConnection(lws* wsi, std::string name, std::size_t longestMessage)
        : wsi(wsi), name(std::move(name)), reader(longestMessage) {}

    // Queues bytes to write; none once closing.
    void queue(std::string_view bytes);
    // Sends what is queued and `last`, then closes.
    void closeAfter(std::string_view last, Clock::time_point now);
    // Closes it on libwebsockets' next service, whatever is queued.
    void killNow();
    // Writes the next bytes; false when the connection is to close now.
    bool writeNext(Clock::time_point now);

    lws* wsi;
    std::string name;  // "a.b.c.d:port"
    State state = State::Handshake;
    Clock::time_point accepted = Clock::now();
    Clock::time_point heard = accepted;  // its last frame
    Clock::time_point closingSince;
    bool pinged = false;  // since it was last heard
    std::string head;     // the request so far
    WebSocketReader reader;
    std::unique_ptr<WebSocketLink> link;  // once open
    Departure departure;                  // what the page's close said of why it left

  private:
    std::deque<std::string> out_;
};

}  // namespace korv
