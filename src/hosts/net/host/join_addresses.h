#pragma once

#include <string>
#include <vector>

namespace korv {

// An IPv4 address of one of this machine's interfaces.
struct InterfaceAddress {
    std::string ip;  // "a.b.c.d"
    bool loopback = false;
    bool up = false;
};

// The addresses a peer can join a host listening on `host` at, best first: a host bound to
// one address (or name) is joined there alone; one listening on every address is joined at
// each of `interfaces` that is up, the loopback left out while another is there (a peer on
// this machine may still use it), and named by 127.0.0.1 when it is all there is.
std::vector<std::string> joinAddresses(const std::string& host,
                                       const std::vector<InterfaceAddress>& interfaces);

// This machine's IPv4 interface addresses (none when they cannot be read). IPv6 ones are left
// out: the session's port listens on IPv4 alone, and --join takes no IPv6 address.
std::vector<InterfaceAddress> interfaceAddresses();

}  // namespace korv
