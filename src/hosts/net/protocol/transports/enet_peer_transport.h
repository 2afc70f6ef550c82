#pragma once

#include <cstddef>
#include <memory>

#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/net/protocol/link_to_host.h"
#include "hosts/net/protocol/link_to_peer.h"
#include "hosts/net/protocol/net_address.h"

namespace korv {

// Native peers: ENet's reliable channel over UDP, with its own keep-alive and time-outs.
// A FatalError when it cannot listen at `address`. `peers` is how many the session takes; the
// transport keeps slots beyond them, so that one too many connects and hears why it is not
// let in, and for handshakes under way, each of which holds its slot a few seconds at most. A
// message longer than `longestMessage` is reported from its first fragment, not read whole.
// `what` names the option in messages.
//
// From the same socket the host keeps its connection to a lobby, so that the lobby sees the
// address and port a peer's packets must go to, as the host's router maps them, and sends
// toward a peer that is about to connect, so that the router lets the peer's packets in.
class EnetSocket : public PeerTransport {
  public:
    // Connects out from this socket. The link's events are found by this socket's service and
    // wait in the link for take(), which never waits itself; the link goes before its socket.
    virtual std::unique_ptr<LinkToHost> dial(const NetAddress& address, const char* what) = 0;
    // A datagram toward `to` that its ENet drops unread (one byte, shorter than any header).
    virtual void punch(const Endpoint& to) = 0;
};
std::unique_ptr<EnetSocket> listenEnet(const NetAddress& address, int peers,
                                       std::size_t longestMessage, const char* what = "--host");

}  // namespace korv
