#pragma once

#include <memory>

#include "hosts/net/net_address.h"
#include "hosts/net/peer_link.h"

namespace korv {

// Native peers: ENet's reliable channel over UDP, with its own keep-alive and time-outs.
// A FatalError when it cannot listen at `address`; `peers` is how many it takes at once.
std::unique_ptr<Transport> listenEnet(const NetAddress& address, int peers);

}  // namespace korv
