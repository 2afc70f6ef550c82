#include "hosts/web/page_socket.h"

#include <emscripten/websocket.h>

#include <deque>
#include <string>

#include "hosts/net/protocol/net_messages.h"
#include "hosts/web/page_bridge.h"
#include "platform/fatal_error.h"

namespace korv {
namespace {

class PageSocket final : public LinkToHost {
  public:
    PageSocket(const NetAddress& address, PageSocketAnswer answer) : answer_(std::move(answer)) {
        const std::string url = "ws://" + address.host + ":" + std::to_string(address.port) + "/";
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        attributes.url = url.c_str();
        // The host takes no other: a browser that asks for none is answered the same way.
        attributes.protocols = "korvalidy";
        attributes.createOnMainThread = EM_TRUE;
        socket_ = emscripten_websocket_new(&attributes);
        if (socket_ <= 0) throw FatalError("cannot open a WebSocket to " + url);
        emscripten_websocket_set_onopen_callback(socket_, this, &PageSocket::opened);
        emscripten_websocket_set_onmessage_callback(socket_, this, &PageSocket::arrived);
        emscripten_websocket_set_onclose_callback(socket_, this, &PageSocket::closed);
        emscripten_websocket_set_onerror_callback(socket_, this, &PageSocket::failed);
    }
    ~PageSocket() override {
        if (!gone_) emscripten_websocket_close(socket_, 1000, "");
        emscripten_websocket_delete(socket_);
    }

    Event take(std::chrono::milliseconds wait, std::string& message) override {
        const double until = pageNowMs() + static_cast<double>(wait.count());
        while (events_.empty()) {
            const double left = until - pageNowMs();
            if (left <= 0) return Event::None;
            // Back early when the socket has news: its callbacks wake the page's wait.
            pageWait(left, false);
        }
        Incoming next = std::move(events_.front());
        events_.pop_front();
        message = std::move(next.bytes);
        arrival_ = next.at;
        return next.event;
    }
    void send(std::string_view message) override {
        if (gone_) return;
        emscripten_websocket_send_binary(socket_, const_cast<char*>(message.data()),
                                         static_cast<std::uint32_t>(message.size()));
    }
    std::chrono::steady_clock::time_point arrival() const override { return arrival_; }
    void leave(const Departure& why) override {
        if (gone_) return;
        gone_ = true;
        emscripten_websocket_close(socket_, departureCloseCode(why),
                                   departureCloseReason(why).c_str());
    }

  private:
    struct Incoming {
        Event event;
        std::string bytes;
        std::chrono::steady_clock::time_point at;
    };
    void push(Event event, std::string bytes = {}) {
        events_.push_back({event, std::move(bytes), std::chrono::steady_clock::now()});
        pageWake();
    }
    // Whether the answer took the whole message.
    bool answered(std::string& bytes) {
        const std::optional<std::string> reply = answer_(bytes);
        if (!reply) return false;
        send(*reply);
        return bytes.empty();
    }
    static EM_BOOL opened(int, const EmscriptenWebSocketOpenEvent*, void* self) {
        static_cast<PageSocket*>(self)->push(Event::Connected);
        return EM_TRUE;
    }
    static EM_BOOL arrived(int, const EmscriptenWebSocketMessageEvent* e, void* self) {
        // A text message is none of the host's: the peer's reader says so.
        auto* socket = static_cast<PageSocket*>(self);
        std::string bytes(reinterpret_cast<const char*>(e->data), e->numBytes);
        if (!socket->answered(bytes)) socket->push(Event::Message, std::move(bytes));
        return EM_TRUE;
    }
    static EM_BOOL closed(int, const EmscriptenWebSocketCloseEvent*, void* self) {
        auto* socket = static_cast<PageSocket*>(self);
        socket->gone_ = true;
        socket->push(Event::Closed);
        return EM_TRUE;
    }
    static EM_BOOL failed(int, const EmscriptenWebSocketErrorEvent*, void* self) {
        static_cast<PageSocket*>(self)->push(Event::Closed);
        return EM_TRUE;
    }

    PageSocketAnswer answer_;
    EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
    std::deque<Incoming> events_;
    std::chrono::steady_clock::time_point arrival_{};
    bool gone_ = false;
};

// The host times the player's round trip: its ping is answered as it arrives, not when the
// game next takes its messages (after an animation frame, say).
std::optional<std::string> answerPing(std::string& bytes) {
    const DecodedMessage decoded = decodeMessage(bytes);
    const auto* ping = decoded.message ? std::get_if<Ping>(&*decoded.message) : nullptr;
    if (!ping) return std::nullopt;
    std::string pong = encodeMessage(Pong{ping->stamp});
    bytes.clear();
    return pong;
}

}  // namespace

std::unique_ptr<LinkToHost> connectPageSocket(const NetAddress& address) {
    return std::make_unique<PageSocket>(address, answerPing);
}

std::unique_ptr<LinkToHost> connectPageSocket(const NetAddress& address, PageSocketAnswer answer) {
    return std::make_unique<PageSocket>(address, std::move(answer));
}

}  // namespace korv
