#include "hosts/net/protocol/transports/enet_library.h"

#include <cstdlib>

#include "platform/fatal_error.h"

namespace korv {

void startEnet() {
    static const bool started = [] {
        if (enet_initialize() != 0) throw FatalError("network: cannot start ENet");
        std::atexit(enet_deinitialize);
        return true;
    }();
    (void)started;
}

ENetAddress enetAddress(const NetAddress& address, const char* what) {
    ENetAddress a{};
    a.host = ENET_HOST_ANY;
    a.port = address.port;
    if (!address.host.empty() && enet_address_set_host(&a, address.host.c_str()) != 0)
        throw FatalError(std::string(what) + ": cannot find the host '" + address.host + "'");
    return a;
}

std::string peerName(const ENetPeer& peer) {
    char ip[64] = "?";
    enet_address_get_host_ip(&peer.address, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(peer.address.port);
}

// ENet gives a peer up when one packet has gone unanswered through resends at twice the
// interval each time, until 2^(n-1) reaches the limit, or for the maximum: with 32 and 10 s a
// live peer on a link of 300 ms that loses 10 % each way was dropped after 6 lost tries of
// one packet, once in a few dozen minutes; 128 and 30 s (ENet's own maximum) need 8.
void setLinkTimeouts(ENetPeer& peer) {
    constexpr enet_uint32 kTimeoutLimit = 128;
    constexpr enet_uint32 kTimeoutMinimum = 5000;
    constexpr enet_uint32 kTimeoutMaximum = 30000;
    enet_peer_timeout(&peer, kTimeoutLimit, kTimeoutMinimum, kTimeoutMaximum);
}

void sendTo(ENetPeer& peer, const std::string& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(&peer, 0, packet) != 0) enet_packet_destroy(packet);
}

}  // namespace korv
