#pragma once

#include <memory>

#include "hosts/net/protocol/link_to_host.h"
#include "hosts/net/protocol/net_address.h"

namespace korv {

// The page's link to a session's host: a WebSocket to ws://HOST:PORT/, the port being the
// host's --web-port. Waiting for it gives the browser its turn.
std::unique_ptr<LinkToHost> connectPageSocket(const NetAddress& address);

}  // namespace korv
