#include "hosts/net/protocol/transports/enet_peer_transport.h"

#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "hosts/net/protocol/transports/enet_datagram.h"
#include "hosts/net/protocol/transports/enet_door.h"
#include "hosts/net/protocol/transports/enet_library.h"
#include "platform/fatal_error.h"

namespace korv {
namespace {

// ENet refuses to send or store a message beyond this: twice the longest piece of journal the
// host sends. A peer's own messages are far shorter; one beyond its longest is refused from
// its first fragment, before ENet would store the rest.
constexpr std::size_t kLongestPacket = 64 * 1024;
// What ENet stores of one peer's messages that are not yet whole or in order: a thousand of a
// peer's longest, a second of the most it may send. ENet's own 32 MiB let 17 connections that
// started messages of 64 KiB and never finished them take half a gigabyte.
constexpr std::size_t kMostWaitingData = 64 * 1024;
// Slots beyond the session's peers: as many again for peers that are saying hello or being
// refused (each hears why it is not let in), and twice as many for handshakes under way.
constexpr std::size_t kSlotsPerPeer = 4;
// Events taken in one service: a flood of them waits for the next turn, the game goes on.
constexpr int kMostEventsATurn = 256;

class EnetLink final : public LinkToPeer {
  public:
    explicit EnetLink(ENetPeer& peer) : peer_(peer), name_(peerName(peer)) {}
    const std::string& name() const override { return name_; }
    void send(std::string_view message) override { sendTo(peer_, std::string(message)); }
    void closeLater() override {
        closing_ = true;
        enet_peer_disconnect_later(&peer_, 0);
    }
    bool closing() const { return closing_; }

    // The longest message this peer has started beyond the longest it may send, until the
    // session is told.
    std::size_t overlong = 0;
    bool overlongTold = false;

  private:
    ENetPeer& peer_;
    std::string name_;
    bool closing_ = false;
};

class EnetPeerTransport;

// A connection out from the host's socket: its events, as the socket's service takes them.
class OutboundLink final : public LinkToHost {
  public:
    OutboundLink(EnetPeerTransport& socket, ENetPeer& peer) : socket_(&socket), peer_(&peer) {}
    ~OutboundLink() override;
    Event take(std::chrono::milliseconds, std::string& message) override {
        if (events_.empty()) return Event::None;
        auto [event, bytes] = std::move(events_.front());
        events_.pop_front();
        message = std::move(bytes);
        return event;
    }
    void send(std::string_view message) override {
        if (peer_) sendTo(*peer_, std::string(message));
    }
    void leave(const Departure& why) override {
        if (peer_) enet_peer_disconnect_later(peer_, departureWord(why));
    }
    void arrived(Event event, std::string bytes = {}) {
        events_.emplace_back(event, std::move(bytes));
        if (event == Event::Closed) peer_ = nullptr;
    }

  private:
    EnetPeerTransport* socket_;
    ENetPeer* peer_;
    std::deque<std::pair<Event, std::string>> events_;
};

class EnetPeerTransport final : public EnetSocket {
  public:
    EnetPeerTransport(const NetAddress& address, int peers, std::size_t longestMessage,
                      const char* what)
        : longest_(longestMessage), door_(static_cast<std::size_t>(peers) * kSlotsPerPeer) {
        startEnet();
        const ENetAddress listen = enetAddress(address, what);
        host_ = enet_host_create(&listen, static_cast<std::size_t>(peers) * kSlotsPerPeer, 1, 0, 0);
        if (!host_)
            throw FatalError(std::string(what) + ": cannot listen on " + describe(address) +
                             " (the port is taken, or the address is not this machine's)");
        host_->maximumPacketSize = kLongestPacket;
        host_->maximumWaitingData = kMostWaitingData;
        host_->intercept = &EnetPeerTransport::intercept;
        port_ = address.port;
        if (ENetAddress bound{}; enet_socket_get_address(host_->socket, &bound) == 0)
            port_ = bound.port;
    }
    ~EnetPeerTransport() override {
        // The links go with their peers.
        for (std::size_t i = 0; i < host_->peerCount; ++i)
            delete static_cast<EnetLink*>(host_->peers[i].data);
        enet_host_destroy(host_);
    }

    void service(LinkToPeerEvents& events) override {
        const Screening screening(this);
        enet_host_flush(host_);
        ENetEvent event;
        for (int n = 0; n < kMostEventsATurn && enet_host_service(host_, &event, 0) > 0; ++n)
            handle(events, event);
        afterService(events);
        enet_host_flush(host_);
    }
    void serviceFor(LinkToPeerEvents& events, std::chrono::milliseconds wait) override {
        const Screening screening(this);
        ENetEvent event;
        if (enet_host_service(host_, &event, static_cast<enet_uint32>(wait.count())) > 0)
            handle(events, event);
        afterService(events);
    }
    std::uint16_t port() const override { return port_; }

    std::unique_ptr<LinkToHost> dial(const NetAddress& address, const char* what) override {
        const ENetAddress target = enetAddress(address, what);
        ENetPeer* peer = enet_host_connect(host_, &target, 1, 0);
        if (!peer) throw FatalError(std::string(what) + ": cannot connect");
        setLinkTimeouts(*peer);
        auto link = std::make_unique<OutboundLink>(*this, *peer);
        outbound_[peer] = link.get();
        return link;
    }
    void punch(const Endpoint& to) override {
        ENetAddress address{};
        address.host = ENET_HOST_TO_NET_32(to.ip);
        address.port = to.port;
        const char byte = 0;
        ENetBuffer buffer{};
        buffer.data = const_cast<char*>(&byte);
        buffer.dataLength = 1;
        enet_socket_send(host_->socket, &address, &buffer, 1);
    }
    // The link let go of its connection.
    void forget(ENetPeer* peer) {
        if (outbound_.erase(peer)) {
            enet_peer_disconnect_now(peer, departureWord({Departure::Kind::Left}));
            enet_host_flush(host_);
        }
    }

  private:
    // ENet's intercept takes no pointer of ours: the transport whose service is running.
    static inline thread_local EnetPeerTransport* screening_ = nullptr;
    struct Screening {
        explicit Screening(EnetPeerTransport* t) { screening_ = t; }
        ~Screening() { screening_ = nullptr; }
    };
    // Every datagram, before ENet reads it; 0: ENet reads it as usual.
    static int ENET_CALLBACK intercept(ENetHost* host, ENetEvent*) {
        if (screening_ && screening_->host_ == host) screening_->screen();
        return 0;
    }
    void screen() {
        const DatagramLook look = lookAtDatagram(host_->receivedData, host_->receivedDataLength);
        if (look.opensConnection)
            return door_.makeRoom(*host_, host_->receivedAddress, look.connectID,
                                  EnetDoor::Clock::now());
        if (look.longestMessage <= longest_ || look.peer >= host_->peerCount) return;
        ENetPeer& peer = host_->peers[look.peer];
        // ENet reads a datagram only from its peer's own address.
        if (peer.address.host != host_->receivedAddress.host ||
            peer.address.port != host_->receivedAddress.port)
            return;
        if (auto* link = static_cast<EnetLink*>(peer.data))
            link->overlong = std::max(link->overlong, look.longestMessage);
    }

    void afterService(LinkToPeerEvents& events) {
        door_.sweep(*host_, EnetDoor::Clock::now());
        for (std::size_t i = 0; i < host_->peerCount; ++i) {
            auto* link = static_cast<EnetLink*>(host_->peers[i].data);
            if (!link || !link->overlong || link->overlongTold || link->closing()) continue;
            link->overlongTold = true;
            events.tooLong(*link, link->overlong);
        }
    }

    // An event of a connection out: for its link, not the peers'.
    bool handleOutbound(ENetEvent& event) {
        const auto out = outbound_.find(event.peer);
        if (out == outbound_.end()) return false;
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                out->second->arrived(LinkToHost::Event::Connected);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                out->second->arrived(LinkToHost::Event::Message,
                                     std::string(reinterpret_cast<const char*>(event.packet->data),
                                                 event.packet->dataLength));
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                out->second->arrived(LinkToHost::Event::Closed);
                outbound_.erase(out);
                break;
            default:
                break;
        }
        return true;
    }

    void handle(LinkToPeerEvents& events, ENetEvent& event) {
        if (handleOutbound(event)) return;
        auto* link = static_cast<EnetLink*>(event.peer->data);
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                link = new EnetLink(*event.peer);
                event.peer->data = link;
                setLinkTimeouts(*event.peer);
                events.connected(*link);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE:
                if (link && !link->closing() && !link->overlong)
                    events.received(
                        *link, std::string_view(reinterpret_cast<const char*>(event.packet->data),
                                                event.packet->dataLength));
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (link) {
                    events.disconnected(*link, departureOfWord(event.data));
                    delete link;
                    event.peer->data = nullptr;
                }
                break;
            default:
                break;
        }
    }

    std::size_t longest_;
    EnetDoor door_;
    std::map<ENetPeer*, OutboundLink*> outbound_;
    ENetHost* host_ = nullptr;
    std::uint16_t port_ = 0;
};

OutboundLink::~OutboundLink() {
    if (peer_) socket_->forget(peer_);
}

}  // namespace

std::unique_ptr<EnetSocket> listenEnet(const NetAddress& address, int peers,
                                       std::size_t longestMessage, const char* what) {
    return std::make_unique<EnetPeerTransport>(address, peers, longestMessage, what);
}

}  // namespace korv
