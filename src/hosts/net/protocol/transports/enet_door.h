#pragma once

#include <enet/enet.h>

#include <chrono>
#include <cstddef>
#include <vector>

namespace korv {

// The host's ENet connections in their handshake. ENet answers a CONNECT with a slot and keeps
// the slot for its own time-out of some 30 s, waiting for an answer that one who never meant to
// connect, or who sent from another's address, never gives: 17 such datagrams kept every real
// peer out. Here a handshake holds its slot a few seconds at most, one address holds a few
// at a time, and a CONNECT that finds no free slot takes the one of the oldest handshake, so
// that only a flood faster than a real peer's round trip keeps a real one from its slot.
class EnetDoor {
  public:
    using Clock = std::chrono::steady_clock;
    // Three sends of the host's answer (ENet sends it again after 0.5 s, then 1 s more) and
    // the peer's acknowledgement of the last over a slow link: a real peer is through by then.
    static constexpr std::chrono::seconds kHandshakeTime{3};
    // Peers behind one router come from one address; they connect one by one, each in a
    // round trip. A newer handshake from an address with this many takes its oldest's place.
    static constexpr int kMostHandshakesPerAddress = 4;

    explicit EnetDoor(std::size_t slots) : handshakes_(slots) {}

    // Before ENet reads a CONNECT of `connectID` from `from`: frees a slot for it when it needs
    // one (a CONNECT sent again for a handshake under way needs none: ENet ignores it).
    void makeRoom(ENetHost& host, const ENetAddress& from, enet_uint32 connectID,
                  Clock::time_point now);
    // Lets go of handshakes older than kHandshakeTime.
    void sweep(ENetHost& host, Clock::time_point now);

  private:
    struct Handshake {
        bool known = false;
        enet_uint32 connectID = 0;
        ENetAddress address{};
        Clock::time_point since;
    };
    // When the handshake in `slot` began (now for one that began in this service).
    Clock::time_point since(const ENetPeer& peer, std::size_t slot, Clock::time_point now);
    void letGo(ENetPeer& peer, std::size_t slot);

    std::vector<Handshake> handshakes_;  // by slot
};

// A peer the host has answered but that has not yet acknowledged the answer.
inline bool inHandshake(const ENetPeer& peer) {
    return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT;
}

}  // namespace korv
