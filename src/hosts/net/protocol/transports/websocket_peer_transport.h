#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/net/protocol/link_to_peer.h"
#include "hosts/net/protocol/net_address.h"

namespace korv {

// Page peers: a browser speaks no UDP, so they come over a WebSocket, carrying the same
// messages as the native peers, one a binary WebSocket message. It serves nothing else: no
// files, no other path than "/", a plain HTTP request gets 404. When `origins` is not empty,
// only pages from those origins ("http://example.org:8000") are let in. A message longer than
// `longestMessage` is not read whole; beyond `peers` connections at once a page is turned
// away before it is a peer, as ENet turns away a native one. `say` gets a line for each
// connection turned away. A FatalError when it cannot listen at `address`.
std::unique_ptr<PeerTransport> listenWebSocket(const NetAddress& address,
                                               const std::vector<std::string>& origins,
                                               std::size_t longestMessage, int peers,
                                               std::function<void(const std::string&)> say);

}  // namespace korv
