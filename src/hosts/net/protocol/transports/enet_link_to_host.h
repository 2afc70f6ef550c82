#pragma once

#include <memory>

#include "hosts/net/protocol/link_to_host.h"
#include "hosts/net/protocol/net_address.h"

namespace korv {

// A window's link to the host: ENet, connecting to `address`; a FatalError (naming `what`,
// the option) when no socket can be opened or the name not be found.
std::unique_ptr<LinkToHost> connectEnet(const NetAddress& address, const char* what);

}  // namespace korv
