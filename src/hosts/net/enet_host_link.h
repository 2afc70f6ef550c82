#pragma once

#include <memory>

#include "hosts/net/host_link.h"
#include "hosts/net/net_address.h"

namespace korv {

// A window's link to the host: ENet, connecting to `address`; a FatalError (naming `what`,
// the option) when no socket can be opened or the name not be found.
std::unique_ptr<HostLink> connectEnet(const NetAddress& address, const char* what);

}  // namespace korv
