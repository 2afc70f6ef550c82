#include "hosts/net/protocol/transports/enet_link_to_host.h"

#include <thread>

#include <enet/time.h>

#include "hosts/net/protocol/transports/enet_library.h"
#include "platform/fatal_error.h"

namespace korv {
namespace {

class EnetLinkToHost final : public LinkToHost {
  public:
    EnetLinkToHost(const NetAddress& address, const char* what) {
        startEnet();
        const ENetAddress target = enetAddress(address, what);
        host_ = enet_host_create(nullptr, 1, 1, 0, 0);
        if (!host_) throw FatalError(std::string(what) + ": cannot open a network socket");
        peer_ = enet_host_connect(host_, &target, 1, 0);
        if (!peer_) throw FatalError(std::string(what) + ": cannot connect");
        setLinkTimeouts(*peer_);
    }
    ~EnetLinkToHost() override { enet_host_destroy(host_); }

    Event take(std::chrono::milliseconds wait, std::string& message) override {
        ENetEvent event;
        const int got = enet_host_service(host_, &event, static_cast<enet_uint32>(wait.count()));
        if (got < 0) {
            // The socket refused a send (a firewall here that drops some of what this machine
            // sends, a route gone for a moment): that is no lost connection. ENet sends again
            // what the host has not acknowledged, and its time-out says when the host is gone.
            std::this_thread::sleep_for(wait);
            return Event::None;
        }
        if (got == 0) return Event::None;
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                return Event::Connected;
            case ENET_EVENT_TYPE_RECEIVE:
                message.assign(reinterpret_cast<const char*>(event.packet->data),
                               event.packet->dataLength);
                enet_packet_destroy(event.packet);
                return Event::Message;
            case ENET_EVENT_TYPE_DISCONNECT:
                return Event::Closed;
            default:
                return Event::None;
        }
    }
    void send(std::string_view message) override { sendTo(*peer_, std::string(message)); }
    void flush() override { enet_host_flush(host_); }
    // ENet notes the time of every acknowledgement the host sends back: of the player's
    // motion, of ENet's own pings while nothing else goes out.
    std::optional<std::chrono::steady_clock::time_point> answered() const override {
        if (peer_->state != ENET_PEER_STATE_CONNECTED) return std::nullopt;
        const enet_uint32 ago = ENET_TIME_DIFFERENCE(enet_time_get(), peer_->lastReceiveTime);
        return std::chrono::steady_clock::now() - std::chrono::milliseconds(ago);
    }
    void leave(const Departure& why) override {
        enet_peer_disconnect(peer_, departureWord(why));
        ENetEvent event;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < until &&
               enet_host_service(host_, &event, 10) >= 0)
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
    }

  private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

}  // namespace

std::unique_ptr<LinkToHost> connectEnet(const NetAddress& address, const char* what) {
    return std::make_unique<EnetLinkToHost>(address, what);
}

}  // namespace korv
