// The router asked through UPnP IGD (miniupnpc): found by an SSDP search on the home network,
// then asked over HTTP. Most home routers that answer no NAT-PMP answer this.

#pragma once

#include <memory>
#include <string>

#include "hosts/net/host/router_client.h"

namespace korv {

// For a host listening at `host`: one bound to an address is forwarded to there, one on
// every address to the address the router sees it at.
std::unique_ptr<RouterClient> makeUpnpClient(const std::string& host);

}  // namespace korv
