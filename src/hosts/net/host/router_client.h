// One way of asking a home router to forward a port from the internet to this machine (NAT-PMP,
// UPnP IGD). The port mapper speaks to routers only through this, so that neither it nor the
// session sees a router library, and its tests can stand a router of their own in.

#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace korv {

// The session's ENet port is UDP, the web port's WebSocket TCP.
enum class MappedProtocol { Udp, Tcp };

struct PortToMap {
    MappedProtocol protocol = MappedProtocol::Udp;
    std::uint16_t port = 0;     // this machine's
    std::uint16_t outside = 0;  // the outside port asked for; 0: the same as `port`
    std::uint16_t outsideAsked() const { return outside ? outside : port; }
};

// What a router granted: the outside port (which it may choose itself) and for how long, zero
// for as long as the router stands (a router that grants no leases).
struct Granted {
    std::uint16_t outsidePort = 0;
    std::chrono::seconds lifetime{0};
};

// An answer: what was asked for, or why not (a short English phrase).
template <typename T>
struct RouterAnswer {
    std::optional<T> value;
    std::string error;
};

class RouterClient {
  public:
    using Patience = std::chrono::milliseconds;
    virtual ~RouterClient() = default;
    // "NAT-PMP", "UPnP": how the lines name it.
    virtual const char* name() const = 0;
    // Finds the router and its outside address ("a.b.c.d"), giving up after `patience`.
    virtual RouterAnswer<std::string> find(Patience patience) = 0;
    // Asks the router found to forward `port` for `lifetime`, renewing a lease it holds.
    virtual RouterAnswer<Granted> map(const PortToMap& port, std::chrono::seconds lifetime,
                                      Patience patience) = 0;
    // Takes back what map() granted; a router that does not answer keeps it until its lease
    // runs out.
    virtual void unmap(const PortToMap& port, const Granted& granted, Patience patience) = 0;
};

}  // namespace korv
