#include "hosts/net/protocol/transports/websocket_peer_transport.h"

#include <arpa/inet.h>
#include <libwebsockets.h>
#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <thread>

#include "hosts/net/protocol/outside_text.h"
#include "hosts/net/protocol/transports/websocket_connection.h"
#include "hosts/net/protocol/transports/websocket_frames.h"
#include "hosts/net/protocol/transports/websocket_handshake.h"
#include "platform/fatal_error.h"

namespace korv {
namespace {

using Clock = WebSocketConnection::Clock;
using Connection = WebSocketConnection;

// A browser sends its upgrade request as soon as it has connected: a connection that has not
// by then holds a descriptor for nothing.
constexpr auto kHandshakeTime = std::chrono::seconds(3);
// Keep-alive, as ENet keeps a native peer's: a ping after this long without a word, and a
// page that answers nothing is gone after the time-out a native peer has too.
constexpr auto kPingAfter = std::chrono::seconds(3);
constexpr auto kHangUpAfter = std::chrono::seconds(10);
// What a page's handshake may carry: a browser's headers fit well within it.
constexpr std::size_t kLongestHead = 4096;
// The descriptors the web port leaves to the game at the least: the files it reads one at a
// time, its journal, ENet's socket, stdio and libwebsockets' own.
constexpr std::size_t kLeastReserve = 64;

// "a.b.c.d:port" of a socket address; nothing when it cannot be read.
std::optional<std::string> nameOf(const sockaddr* sa, socklen_t length) {
    char ip[INET6_ADDRSTRLEN] = "";
    char port[8] = "";
    if (getnameinfo(sa, length, ip, sizeof ip, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return std::nullopt;
    std::string host = ip;
    // A dual-stack socket names an IPv4 peer in its IPv6 form.
    if (host.rfind("::ffff:", 0) == 0) host.erase(0, 7);
    return host + ":" + port;
}

std::optional<std::string> nameOf(lws* wsi) {
    sockaddr_storage sa{};
    socklen_t length = sizeof sa;
    if (getpeername(lws_get_socket_fd(wsi), reinterpret_cast<sockaddr*>(&sa), &length) != 0)
        return std::nullopt;
    return nameOf(reinterpret_cast<sockaddr*>(&sa), length);
}

std::string acceptKey(std::string_view key) {
    const std::string source = acceptSource(key);
    unsigned char digest[20];
    lws_SHA1(reinterpret_cast<const unsigned char*>(source.data()), source.size(), digest);
    char encoded[40];
    lws_b64_encode_string(reinterpret_cast<const char*>(digest), sizeof digest, encoded,
                          sizeof encoded);
    return encoded;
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

std::size_t processDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(limit.rlim_cur);
}

class WebSocketPeerTransport final : public PeerTransport {
  public:
    WebSocketPeerTransport(const NetAddress& address, std::vector<std::string> origins,
                           std::size_t longestMessage, int peers, RefusalLog& refusals)
        : origins_(std::move(origins)),
          longest_(longestMessage),
          most_(peers),
          cap_(webConnectionCap(processDescriptorLimit())),
          refusals_(refusals) {
        // Its own lines would go to stderr beside the game's; its errors are ours to say.
        lws_set_log_level(0, nullptr);
        protocols_[0] = {"korvalidy", &WebSocketPeerTransport::callback, 0, 0, 0, nullptr, 0};
        protocols_[1] = {nullptr, nullptr, 0, 0, 0, nullptr, 0};
        iface_ = numericAddress(address);

        lws_context_creation_info info{};
        info.port = address.port;
        info.iface = iface_.empty() ? nullptr : iface_.c_str();
        info.protocols = protocols_;
        info.user = this;
        // libwebsockets accepts and moves the bytes; the handshake and the frames are read
        // here, held to what a browser sends.
        info.options = LWS_SERVER_OPTION_ADOPT_APPLY_LISTEN_ACCEPT_CONFIG;
        info.listen_accept_role = "raw-skt";
        info.listen_accept_protocol = "korvalidy";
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
        sweep(Clock::now());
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
        switch (reason) {
            case LWS_CALLBACK_FILTER_NETWORK_CONNECTION:
                return self->admit(*static_cast<lws_filter_network_conn_args*>(user)) ? 0 : 1;
            case LWS_CALLBACK_RAW_ADOPT:
                self->adopt(wsi);
                return 0;
            case LWS_CALLBACK_RAW_RX:
                if (Connection* c = self->find(wsi))
                    self->take(*c, std::string_view(static_cast<const char*>(in), len));
                return 0;
            case LWS_CALLBACK_RAW_WRITEABLE:
                if (Connection* c = self->find(wsi)) return c->writeNext(Clock::now()) ? 0 : -1;
                return 0;
            case LWS_CALLBACK_RAW_CLOSE:
                self->forget(wsi);
                return 0;
            default:
                return 0;
        }
    }

    Connection* find(lws* wsi) {
        const auto found = connections_.find(wsi);
        return found == connections_.end() ? nullptr : found->second.get();
    }

    void refuse(std::string_view address, std::string_view kind, const std::string& line) {
        refusals_.refuse(address, kind, line);
    }

    // At accept, before anything is read: within the cap, and of an address that can be said.
    bool admit(const lws_filter_network_conn_args& args) {
        const auto name = nameOf(reinterpret_cast<const sockaddr*>(&args.cli_addr), args.clilen);
        if (!name) {
            refuse("?", "address", "refused a connection whose address cannot be read");
            return false;
        }
        if (connections_.size() >= cap_) {
            refuse(addressOfName(*name), "cap",
                   "refused " + *name + ": more connections at once than the web port takes (" +
                       std::to_string(cap_) + ")");
            return false;
        }
        return true;
    }

    void adopt(lws* wsi) {
        auto name = nameOf(wsi);
        auto connection = std::make_unique<Connection>(wsi, name.value_or(std::string()), longest_);
        // Gone between its accept and now: closed without a word.
        if (!name) connection->killNow();
        connections_.emplace(wsi, std::move(connection));
    }

    void forget(lws* wsi) {
        const auto found = connections_.find(wsi);
        if (found == connections_.end()) return;
        Connection& c = *found->second;
        if (c.link) {
            if (events_) events_->disconnected(*c.link, c.departure);
            --links_;
        }
        connections_.erase(found);
    }

    void take(Connection& c, std::string_view bytes) {
        switch (c.state) {
            case Connection::State::Handshake:
                return takeHead(c, bytes);
            case Connection::State::Open:
                return takeFrames(c, bytes);
            default:
                return;  // closing: nothing more is read
        }
    }

    void takeHead(Connection& c, std::string_view bytes) {
        // One read adds what libwebsockets reads at once: the head never grows far past its
        // bound before it is refused.
        c.head.append(bytes);
        const auto end = c.head.find("\r\n\r\n");
        if (end == std::string::npos ? c.head.size() > kLongestHead : end + 4 > kLongestHead)
            return refuseHandshake(
                c, HandshakeRefusal{
                       431, "head",
                       "a request head beyond " + std::to_string(kLongestHead) + " bytes"});
        if (end == std::string::npos) return;
        // A client sends nothing more before the answer; what it did send is its first frames.
        const std::string rest = c.head.substr(end + 4);
        const ReadRequest read = readUpgradeRequest(std::string_view(c.head).substr(0, end + 4));
        if (!read.request) return refuseHandshake(c, read.refusal);
        if (!origins_.empty() &&
            std::find(origins_.begin(), origins_.end(), read.request->origin) == origins_.end())
            return refuseHandshake(
                c, HandshakeRefusal{
                       403, "origin",
                       "a page from " +
                           (read.request->origin.empty()
                                ? std::string("no origin")
                                : "the origin " + shownOutsideText(read.request->origin)) +
                           ", which --web-origins does not let in"});
        if (links_ >= most_)
            return refuseHandshake(c, HandshakeRefusal{503, "full",
                                                       "more connections than the session takes "
                                                       "(at most " +
                                                           std::to_string(most_) + ")"});
        c.queue(upgradeAnswer(*read.request, acceptKey(read.request->key)));
        c.state = Connection::State::Open;
        c.heard = Clock::now();
        c.head.clear();
        c.link = std::make_unique<WebSocketLink>(c, c.name);
        ++links_;
        if (events_) events_->connected(*c.link);
        if (!rest.empty()) takeFrames(c, rest);
    }

    void refuseHandshake(Connection& c, const HandshakeRefusal& refusal) {
        refuse(addressOfName(c.name), refusal.kind, "refused " + c.name + ": " + refusal.reason);
        c.closeAfter(refusalAnswer(refusal), Clock::now());
    }

    void takeFrames(Connection& c, std::string_view bytes) {
        for (WebSocketEvent& e : c.reader.take(bytes)) {
            c.heard = Clock::now();
            c.pinged = false;
            switch (e.kind) {
                case WebSocketEvent::Kind::Message:
                    if (events_ && c.state == Connection::State::Open)
                        events_->received(*c.link, e.data);
                    break;
                case WebSocketEvent::Kind::Ping:
                    c.queue(webSocketFrame(WebSocketOpcode::Pong, e.data));
                    break;
                case WebSocketEvent::Kind::Pong:
                    break;
                case WebSocketEvent::Kind::Close:
                    // The close's payload: its code, two bytes in network order, its reason.
                    if (e.data.size() >= 2)
                        c.departure = departureOfClose(
                            static_cast<std::uint16_t>(static_cast<unsigned char>(e.data[0]) << 8 |
                                                       static_cast<unsigned char>(e.data[1])),
                            std::string_view(e.data).substr(2));
                    c.closeAfter(webSocketClose(kCloseNormal), c.heard);
                    break;
                case WebSocketEvent::Kind::TooLong:
                    // The session says why and lets the peer go.
                    if (events_) events_->tooLong(*c.link, e.bytes);
                    c.closeAfter(webSocketClose(e.closeCode, "message too long"), c.heard);
                    break;
                case WebSocketEvent::Kind::Broken:
                    refuse(addressOfName(c.name), "frame", "dropped " + c.name + ": " + e.data);
                    c.closeAfter(webSocketClose(e.closeCode, e.data), c.heard);
                    break;
            }
        }
    }

    // What time decides: handshakes not finished, pages gone silent, closes not answered.
    void sweep(Clock::time_point now) {
        for (auto& [wsi, connection] : connections_) {
            Connection& c = *connection;
            switch (c.state) {
                case Connection::State::Handshake:
                    if (now - c.accepted > kHandshakeTime)
                        refuseHandshake(
                            c, HandshakeRefusal{408, "handshake time",
                                                "no WebSocket handshake within " +
                                                    std::to_string(kHandshakeTime.count()) + " s"});
                    break;
                case Connection::State::Open:
                    if (now - c.heard > kHangUpAfter) {
                        c.killNow();
                    } else if (now - c.heard > kPingAfter && !c.pinged) {
                        c.queue(webSocketFrame(WebSocketOpcode::Ping, {}));
                        c.pinged = true;
                    }
                    break;
                case Connection::State::Closing:
                    if (now - c.closingSince > kHangUpAfter) c.killNow();
                    break;
                case Connection::State::Lingering:
                    if (now - c.closingSince > Connection::kLingerTime) c.killNow();
                    break;
            }
        }
    }

    std::vector<std::string> origins_;
    std::size_t longest_;
    int most_;
    std::size_t cap_;  // connections of every state at once
    int links_ = 0;    // open connections
    RefusalLog& refusals_;
    std::map<lws*, std::unique_ptr<Connection>> connections_;
    lws_protocols protocols_[2]{};
    std::string iface_;
    lws_context* context_ = nullptr;
    LinkToPeerEvents* events_ = nullptr;
    std::uint16_t port_ = 0;
};

}  // namespace

std::size_t webConnectionCap(std::size_t limit) {
    const std::size_t reserve = std::max(kLeastReserve, limit / 2);
    if (limit <= reserve) return 1;
    return std::min(kMostWebConnections, limit - reserve);
}

std::unique_ptr<PeerTransport> listenWebSocket(const NetAddress& address,
                                               const std::vector<std::string>& origins,
                                               std::size_t longestMessage, int peers,
                                               RefusalLog& refusals) {
    return std::make_unique<WebSocketPeerTransport>(address, origins, longestMessage, peers,
                                                    refusals);
}

}  // namespace korv
