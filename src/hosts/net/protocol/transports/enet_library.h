#pragma once

#include <enet/enet.h>

#include <string>

#include "hosts/net/protocol/net_address.h"

namespace korv {

// ENet's global set-up, once for the program's life: the first session starts it.
void startEnet();

// Resolves `address` (a name through the system's resolver); a FatalError naming `what` when
// it cannot.
ENetAddress enetAddress(const NetAddress& address, const char* what);

// "a.b.c.d:port" of a peer, for messages.
std::string peerName(const ENetPeer& peer);

// How long ENet resends to `peer` before it gives the peer up: through the resends a link
// that loses a packet in ten needs, for half a minute at most once nothing comes back.
void setLinkTimeouts(ENetPeer& peer);

// Sends `bytes` to `peer` on the one channel, reliably and in order.
void sendTo(ENetPeer& peer, const std::string& bytes);

}  // namespace korv
