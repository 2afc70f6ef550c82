#include "hosts/net/protocol/transports/websocket_peer_transport.h"

#include <arpa/inet.h>
#include <libwebsockets.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <deque>
#include <thread>

#include "platform/fatal_error.h"

namespace korv {
namespace {

// A page that has not finished its handshake by then is let go.
constexpr unsigned kHandshakeSeconds = 5;
// Keep-alive, as ENet keeps a native peer's: a ping after this long without a word, and a
// page that answers nothing is gone after the time-out a native peer has too.
constexpr std::uint16_t kPingAfterSeconds = 3;
constexpr std::uint16_t kHangUpAfterSeconds = 10;
// What a page's handshake may carry: a browser's headers fit well within it.
constexpr unsigned short kLongestHeaders = 4096;
// The most libwebsockets writes at once; without it, what it reads at once (a peer's longest
// message), so that a piece of journal went out in bits and a page's close that came meanwhile
// was taken for a broken connection, without its reason.
constexpr std::size_t kLongestWrite = 64 * 1024;

class WebSocketPeerTransport;

class WebSocketLink final : public LinkToPeer {
  public:
    WebSocketLink(lws* wsi, std::string name) : wsi_(wsi), name_(std::move(name)) {}
    const std::string& name() const override { return name_; }
    void send(std::string_view message) override {
        if (closing_) return;
        // libwebsockets writes its frame header into the bytes before the message.
        std::string frame(LWS_PRE, '\0');
        frame += message;
        out_.push_back(std::move(frame));
        lws_callback_on_writable(wsi_);
    }
    void closeLater() override {
        if (closing_) return;
        closing_ = true;
        lws_rx_flow_control(wsi_, 0);  // nothing more is read from it
        lws_callback_on_writable(wsi_);
    }
    // libwebsockets measures none; the page asks for its own (a Ping message).
    std::uint32_t roundTripMs() const override { return 0; }

    // Writes the next message; false when the connection is to close now.
    bool writeNext() {
        if (out_.empty()) return !closing_;
        std::string& frame = out_.front();
        const std::size_t size = frame.size() - LWS_PRE;
        const int written = lws_write(
            wsi_, reinterpret_cast<unsigned char*>(frame.data()) + LWS_PRE, size, LWS_WRITE_BINARY);
        out_.pop_front();
        if (written < static_cast<int>(size)) return false;
        if (!out_.empty() || closing_) lws_callback_on_writable(wsi_);
        return true;
    }
    bool closing() const { return closing_; }

    std::string in;         // the message being received, piece by piece
    bool overlong = false;  // a message beyond the longest was reported: nothing more is read
    Departure departure;    // what the page's close said

  private:
    lws* wsi_;
    std::string name_;
    std::deque<std::string> out_;
    bool closing_ = false;
};

// The per-connection data libwebsockets keeps for us: the link of an established peer.
struct ConnectionData {
    WebSocketLink* link;
};

std::string nameOf(lws* wsi) {
    sockaddr_storage sa{};
    socklen_t length = sizeof sa;
    char ip[INET6_ADDRSTRLEN] = "?";
    char port[8] = "?";
    if (getpeername(lws_get_socket_fd(wsi), reinterpret_cast<sockaddr*>(&sa), &length) == 0)
        getnameinfo(reinterpret_cast<sockaddr*>(&sa), length, ip, sizeof ip, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV);
    std::string host = ip;
    // A dual-stack socket names an IPv4 peer in its IPv6 form.
    if (host.rfind("::ffff:", 0) == 0) host.erase(0, 7);
    return host + ":" + port;
}

std::string header(lws* wsi, lws_token_indexes token) {
    const int length = lws_hdr_total_length(wsi, token);
    if (length <= 0) return {};
    std::string value(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = lws_hdr_copy(wsi, value.data(), length + 1, token);
    value.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return value;
}

// The listening address: an IP address for libwebsockets, which names no hosts itself.
std::string numericAddress(const NetAddress& address) {
    if (address.host.empty()) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.host.c_str(), nullptr, &hints, &found) != 0 || !found)
        throw FatalError("--web-port: cannot find the host '" + address.host + "'");
    char ip[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, ip, sizeof ip);
    freeaddrinfo(found);
    return ip;
}

class WebSocketPeerTransport final : public PeerTransport {
  public:
    WebSocketPeerTransport(const NetAddress& address, std::vector<std::string> origins,
                           std::size_t longestMessage, int peers,
                           std::function<void(const std::string&)> say)
        : origins_(std::move(origins)),
          longest_(longestMessage),
          most_(peers),
          say_(std::move(say)) {
        // Its own lines would go to stderr beside the game's; its errors are ours to say.
        lws_set_log_level(0, nullptr);
        protocols_[0] = {"korvalidy",
                         &WebSocketPeerTransport::callback,
                         sizeof(ConnectionData),
                         longest_ + 1,
                         0,
                         nullptr,
                         kLongestWrite};
        protocols_[1] = {nullptr, nullptr, 0, 0, 0, nullptr, 0};
        retry_.secs_since_valid_ping = kPingAfterSeconds;
        retry_.secs_since_valid_hangup = kHangUpAfterSeconds;
        iface_ = numericAddress(address);

        lws_context_creation_info info{};
        info.port = address.port;
        info.iface = iface_.empty() ? nullptr : iface_.c_str();
        info.protocols = protocols_;
        info.user = this;
        info.timeout_secs = kHandshakeSeconds;
        info.max_http_header_data = kLongestHeaders;
        info.retry_and_idle_policy = &retry_;
        info.options = LWS_SERVER_OPTION_VALIDATE_UTF8;
        // An IPv4 address binds as one only without IPv6 (else every address is listened on).
        if (!iface_.empty()) info.options |= LWS_SERVER_OPTION_DISABLE_IPV6;
        context_ = lws_create_context(&info);
        lws_vhost* vhost = context_ ? lws_get_vhost_by_name(context_, "default") : nullptr;
        if (!vhost) {
            if (context_) lws_context_destroy(context_);
            throw FatalError("--web-port: cannot listen on " + describe(address) +
                             " (the port is taken, or the address is not this machine's)");
        }
        port_ = static_cast<std::uint16_t>(lws_get_vhost_listen_port(vhost));
    }
    ~WebSocketPeerTransport() override {
        events_ = nullptr;
        lws_context_destroy(context_);
    }

    void service(LinkToPeerEvents& events) override {
        events_ = &events;
        // -1: only what is ready now; libwebsockets waits for its next timer with any other.
        lws_service(context_, -1);
        events_ = nullptr;
    }
    void serviceFor(LinkToPeerEvents& events, std::chrono::milliseconds wait) override {
        service(events);
        std::this_thread::sleep_for(wait);
    }
    std::uint16_t port() const override { return port_; }

  private:
    static int callback(lws* wsi, lws_callback_reasons reason, void* user, void* in,
                        std::size_t len) {
        auto* self = static_cast<WebSocketPeerTransport*>(lws_context_user(lws_get_context(wsi)));
        auto* data = static_cast<ConnectionData*>(user);
        switch (reason) {
            case LWS_CALLBACK_HTTP:
                // No files, no pages: the game's messages only.
                lws_return_http_status(wsi, HTTP_STATUS_NOT_FOUND, nullptr);
                return -1;
            case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
                return self->admit(wsi) ? 0 : 1;
            case LWS_CALLBACK_ESTABLISHED:
                ++self->links_;
                data->link = new WebSocketLink(wsi, nameOf(wsi));
                if (self->events_) self->events_->connected(*data->link);
                return 0;
            case LWS_CALLBACK_RECEIVE:
                if (data && data->link) self->take(wsi, *data->link, in, len);
                return 0;
            case LWS_CALLBACK_SERVER_WRITEABLE:
                if (data && data->link && !data->link->writeNext()) {
                    lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
                    return -1;
                }
                return 0;
            case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
                // The close's payload: its code, two bytes in network order, and its reason.
                if (data && data->link && len >= 2) {
                    const auto* bytes = static_cast<const unsigned char*>(in);
                    data->link->departure = departureOfClose(
                        static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]),
                        std::string_view(static_cast<const char*>(in) + 2, len - 2));
                }
                return 0;
            case LWS_CALLBACK_CLOSED:
                if (data && data->link) {
                    if (self->events_)
                        self->events_->disconnected(*data->link, data->link->departure);
                    delete data->link;
                    data->link = nullptr;
                    --self->links_;
                }
                return 0;
            default:
                return lws_callback_http_dummy(wsi, reason, user, in, len);
        }
    }

    // The upgrade's path and origin, before the connection is a peer.
    bool admit(lws* wsi) {
        const std::string path = header(wsi, WSI_TOKEN_GET_URI);
        if (path != "/") {
            say_("refused " + nameOf(wsi) + ": a WebSocket for the path '" + path +
                 "' (the game's is /)");
            return false;
        }
        if (links_ >= most_) {
            say_("refused " + nameOf(wsi) + ": more connections than the session takes (at most " +
                 std::to_string(most_) + ")");
            return false;
        }
        if (origins_.empty()) return true;
        const std::string origin = header(wsi, WSI_TOKEN_ORIGIN);
        if (std::find(origins_.begin(), origins_.end(), origin) != origins_.end()) return true;
        say_("refused " + nameOf(wsi) + ": a page from " +
             (origin.empty() ? std::string("no origin") : "the origin " + origin) +
             ", which --web-origins does not let in");
        return false;
    }

    // Pieces of one message (the frames of one, and libwebsockets' reads of a frame) are
    // joined; one longer than the longest is reported as soon as its size shows.
    void take(lws* wsi, WebSocketLink& link, void* in, std::size_t len) {
        if (link.closing() || link.overlong) return;
        const std::size_t known = link.in.size() + len + lws_remaining_packet_payload(wsi);
        if (known > longest_) {
            link.overlong = true;
            link.in.clear();
            lws_rx_flow_control(wsi, 0);
            if (events_) events_->tooLong(link, known);
            return;
        }
        link.in.append(static_cast<const char*>(in), len);
        if (!lws_is_final_fragment(wsi) || lws_remaining_packet_payload(wsi) != 0) return;
        const std::string message = std::move(link.in);
        link.in.clear();
        if (events_) events_->received(link, message);
    }

    std::vector<std::string> origins_;
    std::size_t longest_;
    int most_;
    int links_ = 0;  // established connections
    std::function<void(const std::string&)> say_;
    lws_protocols protocols_[2]{};
    lws_retry_bo_t retry_{};
    std::string iface_;
    lws_context* context_ = nullptr;
    LinkToPeerEvents* events_ = nullptr;
    std::uint16_t port_ = 0;
};

}  // namespace

std::unique_ptr<PeerTransport> listenWebSocket(const NetAddress& address,
                                               const std::vector<std::string>& origins,
                                               std::size_t longestMessage, int peers,
                                               std::function<void(const std::string&)> say) {
    return std::make_unique<WebSocketPeerTransport>(address, origins, longestMessage, peers,
                                                    std::move(say));
}

}  // namespace korv
