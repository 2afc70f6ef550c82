// The session's side of the router's port forwarding: the session asks for it as it starts
// listening, hears of it between turns, and lets it go as it ends. Whatever runs it (a thread
// of its own with the router libraries, or a test's stand-in) stays behind this.

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/net/host/port_mapper.h"
#include "hosts/net/host/router_client.h"

namespace korv {

class PortMapping {
  public:
    // Takes back what the router forwards, waiting a few seconds at most for it.
    virtual ~PortMapping() = default;
    // What happened since the last call; never waits.
    virtual std::vector<MappingNews> take() = 0;
};

// Makes the forwarding of `ports` (the session's own first) for a host listening at `host`.
using PortMappingFactory =
    std::function<std::unique_ptr<PortMapping>(const std::string& host, std::vector<PortToMap>)>;

// Asks the home router through NAT-PMP, then UPnP IGD, in a thread of its own: the game's
// turns never wait for a router.
std::unique_ptr<PortMapping> mapPortsInBackground(const std::string& host,
                                                  std::vector<PortToMap> ports);

}  // namespace korv
