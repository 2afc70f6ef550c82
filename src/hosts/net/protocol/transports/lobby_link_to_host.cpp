#include "hosts/net/protocol/transports/lobby_link_to_host.h"

#include <enet/enet.h>

#include <deque>
#include <optional>
#include <thread>

#include "hosts/net/protocol/net_messages.h"
#include "hosts/net/protocol/outside_text.h"
#include "hosts/net/protocol/transports/enet_library.h"
#include "platform/fatal_error.h"

namespace korv {
namespace {

using Clock = std::chrono::steady_clock;
// The lobby answers in a round trip; beyond this it is not there.
constexpr auto kLobbyAnswerTime = std::chrono::seconds(5);

// One socket, two connections: to the lobby, and to the host from the same port, so that
// the host's sends toward the port the lobby saw open this side's router too.
class LobbySocket {
  public:
    explicit LobbySocket(const char* what) : what_(what) {
        startEnet();
        host_ = enet_host_create(nullptr, 2, 1, 0, 0);
        if (!host_) throw FatalError(std::string(what) + ": cannot open a network socket");
    }
    ~LobbySocket() {
        if (host_) enet_host_destroy(host_);
    }
    LobbySocket(const LobbySocket&) = delete;
    LobbySocket& operator=(const LobbySocket&) = delete;

    ENetPeer* connect(const ENetAddress& to) {
        ENetPeer* peer = enet_host_connect(host_, &to, 1, 0);
        if (!peer) throw FatalError(std::string(what_) + ": cannot connect");
        setLinkTimeouts(*peer);
        return peer;
    }
    // The next event within `wait`; false when none came.
    bool next(ENetEvent& event, std::chrono::milliseconds wait) {
        const int got = enet_host_service(host_, &event, static_cast<enet_uint32>(wait.count()));
        if (got < 0) std::this_thread::sleep_for(wait);
        return got > 0;
    }
    void punch(const ENetAddress& to) {
        const char byte = 0;
        ENetBuffer buffer{const_cast<char*>(&byte), 1};
        enet_socket_send(host_->socket, &to, &buffer, 1);
    }
    ENetHost& host() { return *host_; }
    const char* what() const { return what_; }

  private:
    const char* what_;
    ENetHost* host_ = nullptr;
};

std::string bytesOf(const ENetEvent& event) {
    return std::string(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength);
}

// Waits for the lobby's connection, then for its answer to what was sent.
class LobbyAsk {
  public:
    LobbyAsk(LobbySocket& socket, const NetAddress& lobby,
             std::chrono::milliseconds wait = kLobbyAnswerTime)
        : socket_(socket),
          lobby_(lobby),
          peer_(socket.connect(enetAddress(lobby, socket.what()))),
          wait_(wait) {
        const auto until = Clock::now() + wait_;
        ENetEvent event;
        while (Clock::now() < until)
            if (socket_.next(event, std::chrono::milliseconds(20)) && event.peer == peer_) {
                if (event.type == ENET_EVENT_TYPE_CONNECT) return;
                if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            }
        throw FatalError(std::string(socket_.what()) + ": the lobby at " + describe(lobby_) +
                         " does not answer (in " + std::to_string(wait_.count()) + " ms)");
    }
    void send(const LobbyMessage& m) {
        sendTo(*peer_, encodeLobbyMessage(m));
        enet_host_flush(&socket_.host());
    }
    // The lobby's next message; a FatalError with its reason when it refuses.
    LobbyMessage answer() {
        const auto until = Clock::now() + wait_;
        ENetEvent event;
        while (Clock::now() < until) {
            if (!socket_.next(event, std::chrono::milliseconds(20)) || event.peer != peer_) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE && event.peer != peer_)
                    enet_packet_destroy(event.packet);
                continue;
            }
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            const std::string bytes = bytesOf(event);
            enet_packet_destroy(event.packet);
            return read(bytes);
        }
        throw FatalError(std::string(socket_.what()) + ": the lobby at " + describe(lobby_) +
                         " did not answer");
    }
    LobbyMessage read(const std::string& bytes) const {
        DecodedLobbyMessage d = decodeLobbyMessage(bytes);
        if (!d.message)
            throw FatalError(std::string(socket_.what()) + ": the lobby at " + describe(lobby_) +
                             " sent what this program cannot read: " + d.error);
        if (const auto* n = std::get_if<LobbyRefusal>(&*d.message))
            throw FatalError(std::string(socket_.what()) + ": the lobby at " + describe(lobby_) +
                             " says: " + shownOutsideText(n->reason, kLongestLobbyReason));
        return std::move(*d.message);
    }
    ENetPeer* peer() const { return peer_; }
    void leave() {
        enet_peer_disconnect_later(peer_, departureWord({Departure::Kind::Left}));
        enet_host_flush(&socket_.host());
    }

  private:
    LobbySocket& socket_;
    NetAddress lobby_;
    ENetPeer* peer_;
    std::chrono::milliseconds wait_;
};

ENetAddress enetOf(const Endpoint& e) {
    ENetAddress a{};
    a.host = ENET_HOST_TO_NET_32(e.ip);
    a.port = e.port;
    return a;
}

// The link once a path is found: straight to the host's connection, or wrapped in the lobby's
// relay over the lobby's.
class LobbyPathLink final : public LinkToHost {
  public:
    LobbyPathLink(std::unique_ptr<LobbySocket> socket, ENetPeer* host, ENetPeer* lobby,
                  bool relayed, std::string path)
        : socket_(std::move(socket)),
          host_(host),
          lobby_(lobby),
          relayed_(relayed),
          path_(std::move(path)) {}

    Event take(std::chrono::milliseconds wait, std::string& message) override {
        if (!connectedSaid_) {
            connectedSaid_ = true;
            return Event::Connected;
        }
        flush();
        if (!waiting_.empty()) {
            message = std::move(waiting_.front());
            waiting_.pop_front();
            return Event::Message;
        }
        if (closed_) return Event::None;
        ENetEvent event;
        if (!socket_->next(event, wait)) return Event::None;
        ENetPeer* active = relayed_ ? lobby_ : host_;
        if (event.peer != active) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            return Event::None;
        }
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            closed_ = true;
            return Event::Closed;
        }
        if (event.type != ENET_EVENT_TYPE_RECEIVE) return Event::None;
        std::string bytes = bytesOf(event);
        enet_packet_destroy(event.packet);
        if (!relayed_) {
            message = std::move(bytes);
            return Event::Message;
        }
        return unwrap(bytes, message);
    }
    void send(std::string_view message) override {
        if (closed_) return;
        if (!relayed_) return sendTo(*host_, std::string(message));
        batch_.messages.emplace_back(message);
        if (batch_.messages.size() == kMostRelayedMessages) flush();
    }
    void flush() override {
        if (relayed_ && !batch_.messages.empty() && !closed_) {
            sendTo(*lobby_, encodeLobbyMessage(batch_));
            batch_.messages.clear();
        }
        enet_host_flush(&socket_->host());
    }
    void leave(const Departure& why) override {
        flush();
        if (closed_) return;
        ENetPeer* active = relayed_ ? lobby_ : host_;
        enet_peer_disconnect(active, departureWord(why));
        ENetEvent event;
        const auto until = Clock::now() + std::chrono::milliseconds(500);
        while (Clock::now() < until)
            if (socket_->next(event, std::chrono::milliseconds(10))) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
                if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == active) break;
            }
        closed_ = true;
    }
    std::string_view path() const override { return path_; }

  private:
    // A lobby message on the relayed path: the session's messages it carries, one by one.
    Event unwrap(const std::string& bytes, std::string& message) {
        DecodedLobbyMessage d = decodeLobbyMessage(bytes);
        if (d.message)
            if (auto* r = std::get_if<Relayed>(&*d.message)) {
                for (std::string& m : r->messages) waiting_.push_back(std::move(m));
                if (waiting_.empty()) return Event::None;
                message = std::move(waiting_.front());
                waiting_.pop_front();
                return Event::Message;
            }
        // The lobby's refusal (the host went) or what it never sends: the relay is over, as a
        // closed link is to the session.
        closed_ = true;
        enet_peer_reset(lobby_);
        return Event::Closed;
    }

    std::unique_ptr<LobbySocket> socket_;
    ENetPeer* host_;
    ENetPeer* lobby_;
    bool relayed_;
    std::string path_;
    bool connectedSaid_ = false;
    bool closed_ = false;
    std::deque<std::string> waiting_;
    Relayed batch_{0, {}};
};

// Connects to the host straight: the mapped port when there is one (a direct path), else the
// address the lobby saw, toward which the host sends too (a punched one). The connection's
// peer, or nothing when neither answered in time.
ENetPeer* tryDirect(LobbySocket& socket, const Found& found, ENetPeer* lobby) {
    const Endpoint target =
        found.mappedPort ? Endpoint{found.host.ip, found.mappedPort} : found.host;
    const ENetAddress to = enetOf(target);
    ENetPeer* peer = socket.connect(to);
    const auto until = Clock::now() + kDirectPathTime;
    auto punched = Clock::now();
    socket.punch(to);
    ENetEvent event;
    while (Clock::now() < until) {
        if (Clock::now() - punched > std::chrono::milliseconds(100)) {
            punched = Clock::now();
            socket.punch(to);
        }
        if (!socket.next(event, std::chrono::milliseconds(10))) continue;
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        if (event.peer == peer && event.type == ENET_EVENT_TYPE_CONNECT) return peer;
        if (event.peer == lobby && event.type == ENET_EVENT_TYPE_DISCONNECT)
            throw FatalError(std::string(socket.what()) + ": the lobby closed the connection");
    }
    enet_peer_reset(peer);
    return nullptr;
}

}  // namespace

LobbyPath joinByCode(const LobbyJoin& join, const char* what,
                     const std::function<void(const std::string&)>& say) {
    auto socket = std::make_unique<LobbySocket>(what);
    LobbyAsk ask(*socket, join.lobby);
    ask.send(Find{kLobbyProtocolVersion, join.code});
    const LobbyMessage answer = ask.answer();
    const auto* found = std::get_if<Found>(&answer);
    if (!found)
        throw FatalError(std::string(what) + ": the lobby at " + describe(join.lobby) +
                         " answered with something else than the session");
    const std::string session = "the session " + found->code;
    if (found->gameVersion != join.gameVersion)
        throw FatalError(std::string(what) + ": " + session +
                         " runs another version of the game (the host runs " +
                         shownOutsideText(found->gameVersion) + ", this program " +
                         join.gameVersion + ")");
    if (found->content != join.content)
        throw FatalError(std::string(what) + ": " + session +
                         " has other content (td.dat or the ship pictures differ from the host's)");
    char ip[64] = "?";
    const ENetAddress seen = enetOf(found->host);
    enet_address_get_host_ip(&seen, ip, sizeof ip);
    NetAddress host{ip, found->mappedPort ? found->mappedPort : found->host.port};
    if (!join.relayOnly)
        if (ENetPeer* direct = tryDirect(*socket, *found, ask.peer())) {
            ask.leave();
            const char* path = found->mappedPort ? "direct" : "punched";
            say("path to the host of " + found->code + ": " + path);
            return {
                std::make_unique<LobbyPathLink>(std::move(socket), direct, ask.peer(), false, path),
                host};
        }
    ask.send(RelayAsk{});
    const LobbyMessage ready = ask.answer();
    if (!std::holds_alternative<RelayReady>(ready))
        throw FatalError(std::string(what) + ": the lobby at " + describe(join.lobby) +
                         " did not start the relay");
    say("path to the host of " + found->code + ": relayed (through the lobby at " +
        describe(join.lobby) + ")");
    return {
        std::make_unique<LobbyPathLink>(std::move(socket), nullptr, ask.peer(), true, "relayed"),
        host};
}

std::vector<ListedSession> listSessions(const NetAddress& lobby, std::chrono::milliseconds wait) {
    LobbySocket socket("--list");
    LobbyAsk ask(socket, lobby, wait);
    ask.send(ListAsk{});
    LobbyMessage answer = ask.answer();
    auto* list = std::get_if<SessionList>(&answer);
    if (!list)
        throw FatalError("--list: the lobby at " + describe(lobby) +
                         " answered with something else than a list");
    ask.leave();
    ENetEvent event;
    const auto until = Clock::now() + std::chrono::milliseconds(200);
    while (Clock::now() < until)
        if (socket.next(event, std::chrono::milliseconds(10)) &&
            event.type == ENET_EVENT_TYPE_DISCONNECT)
            break;
    return std::move(list->sessions);
}

}  // namespace korv
