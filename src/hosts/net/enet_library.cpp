#include "hosts/net/enet_library.h"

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

void sendTo(ENetPeer& peer, const std::string& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(&peer, 0, packet) != 0) enet_packet_destroy(packet);
}

}  // namespace korv
