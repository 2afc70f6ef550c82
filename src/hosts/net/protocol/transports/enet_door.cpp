#include "hosts/net/protocol/transports/enet_door.h"

namespace korv {

EnetDoor::Clock::time_point EnetDoor::since(const ENetPeer& peer, std::size_t slot,
                                            Clock::time_point now) {
    Handshake& h = handshakes_[slot];
    if (!h.known || h.connectID != peer.connectID || h.address.host != peer.address.host ||
        h.address.port != peer.address.port)
        h = Handshake{true, peer.connectID, peer.address, now};
    return h.since;
}

void EnetDoor::letGo(ENetPeer& peer, std::size_t slot) {
    // No event follows: the application never saw this peer.
    enet_peer_reset(&peer);
    handshakes_[slot].known = false;
}

void EnetDoor::makeRoom(ENetHost& host, const ENetAddress& from, enet_uint32 connectID,
                        Clock::time_point now) {
    bool free = false;
    int fromThere = 0;
    ENetPeer* oldest = nullptr;       // of every handshake
    ENetPeer* oldestThere = nullptr;  // of those from `from`
    Clock::time_point oldestSince, oldestThereSince;
    for (std::size_t i = 0; i < host.peerCount && i < handshakes_.size(); ++i) {
        ENetPeer& peer = host.peers[i];
        if (peer.state == ENET_PEER_STATE_DISCONNECTED) free = true;
        if (!inHandshake(peer)) continue;
        const auto began = since(peer, i, now);
        if (!oldest || began < oldestSince) oldest = &peer, oldestSince = began;
        if (peer.address.host != from.host) continue;
        if (peer.address.port == from.port && peer.connectID == connectID) return;
        ++fromThere;
        if (!oldestThere || began < oldestThereSince) oldestThere = &peer, oldestThereSince = began;
    }
    if (fromThere >= kMostHandshakesPerAddress)
        letGo(*oldestThere, static_cast<std::size_t>(oldestThere - host.peers));
    else if (!free && oldest)
        letGo(*oldest, static_cast<std::size_t>(oldest - host.peers));
}

void EnetDoor::sweep(ENetHost& host, Clock::time_point now) {
    for (std::size_t i = 0; i < host.peerCount && i < handshakes_.size(); ++i) {
        ENetPeer& peer = host.peers[i];
        if (!inHandshake(peer)) {
            handshakes_[i].known = false;
            continue;
        }
        if (now - since(peer, i, now) > kHandshakeTime) letGo(peer, i);
    }
}

}  // namespace korv
