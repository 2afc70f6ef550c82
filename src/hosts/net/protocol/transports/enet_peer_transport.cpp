#include "hosts/net/protocol/transports/enet_peer_transport.h"

#include <memory>

#include "hosts/net/protocol/transports/enet_library.h"
#include "platform/fatal_error.h"

namespace korv {
namespace {

// ENet itself refuses packets beyond this: far more than any message of a peer, so that the
// host sees a too-long one and says so before it would have to store a flood of fragments.
constexpr std::size_t kLongestPacket = 64 * 1024;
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
    std::uint32_t roundTripMs() const override { return peer_.roundTripTime; }
    bool closing() const { return closing_; }

  private:
    ENetPeer& peer_;
    std::string name_;
    bool closing_ = false;
};

class EnetPeerTransport final : public PeerTransport {
  public:
    EnetPeerTransport(const NetAddress& address, int peers) {
        startEnet();
        const ENetAddress listen = enetAddress(address, "--host");
        host_ = enet_host_create(&listen, static_cast<std::size_t>(peers), 1, 0, 0);
        if (!host_)
            throw FatalError("--host: cannot listen on " + describe(address) +
                             " (the port is taken, or the address is not this machine's)");
        host_->maximumPacketSize = kLongestPacket;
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
        enet_host_flush(host_);
        ENetEvent event;
        for (int n = 0; n < kMostEventsATurn && enet_host_service(host_, &event, 0) > 0; ++n)
            handle(events, event);
        enet_host_flush(host_);
    }
    void serviceFor(LinkToPeerEvents& events, std::chrono::milliseconds wait) override {
        ENetEvent event;
        if (enet_host_service(host_, &event, static_cast<enet_uint32>(wait.count())) > 0)
            handle(events, event);
    }
    std::uint16_t port() const override { return port_; }

  private:
    void handle(LinkToPeerEvents& events, ENetEvent& event) {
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
                if (link && !link->closing())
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

    ENetHost* host_ = nullptr;
    std::uint16_t port_ = 0;
};

}  // namespace

std::unique_ptr<PeerTransport> listenEnet(const NetAddress& address, int peers) {
    return std::make_unique<EnetPeerTransport>(address, peers);
}

}  // namespace korv
