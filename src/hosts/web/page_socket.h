#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hosts/net/protocol/link_to_host.h"
#include "hosts/net/protocol/net_address.h"

namespace korv {

// What the socket answers as a message arrives, before the game takes it (a ping, so that the
// other side times the round trip, not the page's turn): the reply to send, with `bytes` left
// as what the game is still to take (empty: nothing).
using PageSocketAnswer = std::function<std::optional<std::string>(std::string& bytes)>;

// The page's link to a session's host: a WebSocket to ws://HOST:PORT/, the port being the
// host's --web-port. Waiting for it gives the browser its turn. The host's pings are answered
// as they arrive.
std::unique_ptr<LinkToHost> connectPageSocket(const NetAddress& address);
// The same to any address, with its own answer (a lobby's socket answers relayed pings).
std::unique_ptr<LinkToHost> connectPageSocket(const NetAddress& address, PageSocketAnswer answer);

}  // namespace korv
