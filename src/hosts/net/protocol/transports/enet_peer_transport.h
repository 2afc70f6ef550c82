#pragma once

#include <memory>

#include "hosts/net/protocol/link_to_peer.h"
#include "hosts/net/protocol/net_address.h"

namespace korv {

// Native peers: ENet's reliable channel over UDP, with its own keep-alive and time-outs.
// A FatalError when it cannot listen at `address`; `peers` is how many it takes at once.
std::unique_ptr<PeerTransport> listenEnet(const NetAddress& address, int peers);

}  // namespace korv
