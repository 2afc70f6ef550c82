#pragma once

#include <cstddef>
#include <memory>

#include "hosts/net/protocol/link_to_peer.h"
#include "hosts/net/protocol/net_address.h"

namespace korv {

// Native peers: ENet's reliable channel over UDP, with its own keep-alive and time-outs.
// A FatalError when it cannot listen at `address`. `peers` is how many the session takes; the
// transport keeps slots beyond them, so that one too many connects and hears why it is not
// let in, and for handshakes under way, each of which holds its slot a few seconds at most. A
// message longer than `longestMessage` is reported from its first fragment, not read whole.
std::unique_ptr<PeerTransport> listenEnet(const NetAddress& address, int peers,
                                          std::size_t longestMessage);

}  // namespace korv
