#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "hosts/net/protocol/link_to_peer.h"
#include "hosts/net/protocol/net_address.h"
#include "hosts/net/protocol/refusal_log.h"

namespace korv {

// Page peers: a browser speaks no UDP, so they come over a WebSocket, carrying the same
// messages as the native peers, one a binary WebSocket message. It serves nothing else: no
// files, no other path than "/", a plain HTTP request gets 404, and the handshake and frames
// are held to what a browser sends (websocket_handshake.h, websocket_frames.h). When `origins`
// is not empty, only pages from those origins ("http://example.org:8000") are let in. A
// message longer than `longestMessage` is not read whole; beyond `peers` connections at once a
// page is turned away before it is a peer, as ENet turns away a native one. Connections of
// every state are bounded from their accept, well below the process's descriptors, and one
// that has not finished its handshake within a few seconds is closed. Each connection turned
// away is said through `refusals`. A FatalError when it cannot listen at `address`.
std::unique_ptr<PeerTransport> listenWebSocket(const NetAddress& address,
                                               const std::vector<std::string>& origins,
                                               std::size_t longestMessage, int peers,
                                               RefusalLog& refusals);

// The most connections the web port holds at once with the process's descriptor limit
// `limit`: at most kMostWebConnections, and never more than leaves half the limit (at least
// 64) to the game.
std::size_t webConnectionCap(std::size_t limit);
inline constexpr std::size_t kMostWebConnections = 128;

}  // namespace korv
