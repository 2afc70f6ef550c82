#include "hosts/net/host/port_mapper.h"

#include <arpa/inet.h>

#include <algorithm>
#include <utility>

#include "hosts/net/host/lease_timing.h"

namespace korv {
namespace {

std::string protocolName(MappedProtocol p) {
    return p == MappedProtocol::Udp ? "UDP" : "TCP";
}

// The session's ENet port is joined by peers, the web port's WebSocket by pages.
std::string joiners(const PortToMap& port) {
    return port.protocol == MappedProtocol::Tcp ? "pages" : "peers";
}

}  // namespace

struct PortMapper::Held {
    PortToMap port;
    Granted granted;
    bool first = false;  // the session's own port, whose address the window shows
    std::optional<Clock::time_point> due;
    bool lost = false;  // the last renewal was refused, and said so
};

PortMapper::PortMapper(std::vector<std::unique_ptr<RouterClient>> routers,
                       std::vector<PortToMap> ports, std::function<void(MappingNews)> tell)
    : routers_(std::move(routers)), ports_(std::move(ports)), tell_(std::move(tell)) {}

PortMapper::~PortMapper() = default;

std::optional<PortMapper::Clock::time_point> PortMapper::start(Clock::time_point now,
                                                               const std::atomic<bool>& stop) {
    if (ports_.empty()) return std::nullopt;
    std::string why;
    for (const auto& router : routers_) {
        if (stop) return std::nullopt;
        if (!why.empty()) why += "; ";
        why += std::string(router->name()) + ": ";
        if (tryRouter(*router, now, why)) return nextDue();
    }
    tell_({"port mapping: none made (" + why + "); peers on the internet reach this session " +
               "only if its router forwards " + protocolName(ports_.front().protocol) + " port " +
               std::to_string(ports_.front().port),
           std::nullopt});
    return std::nullopt;
}

// The router is taken once it forwards the session's own port; a port after it that it
// refuses is said alone, and the session's peers still come.
bool PortMapper::tryRouter(RouterClient& router, Clock::time_point now, std::string& why) {
    const RouterAnswer<std::string> found = router.find(kPatience);
    if (!found.value) {
        why += found.error;
        return false;
    }
    const RouterAnswer<Granted> first = router.map(ports_.front(), kLeaseAsked, kPatience);
    if (!first.value) {
        why += "the router at " + *found.value + " refused: " + first.error;
        return false;
    }
    router_ = &router;
    outsideIp_ = *found.value;
    keep(ports_.front(), *first.value, now);
    for (std::size_t i = 1; i < ports_.size(); ++i) {
        const RouterAnswer<Granted> more = router.map(ports_[i], kLeaseAsked, kPatience);
        if (more.value) {
            keep(ports_[i], *more.value, now);
        } else {
            tell_({"port mapping: the router refused " + protocolName(ports_[i].protocol) +
                       " port " + std::to_string(ports_[i].port) + " (" + router.name() + ": " +
                       more.error + ")",
                   std::nullopt});
        }
    }
    return true;
}

void PortMapper::keep(const PortToMap& port, const Granted& granted, Clock::time_point now) {
    Held held{port, granted, held_.empty(), std::nullopt, false};
    if (const auto delay = renewalDelay(granted.lifetime)) held.due = now + *delay;
    held_.push_back(held);
    sayForwarded(held_.back());
}

void PortMapper::sayForwarded(const Held& held) {
    const std::string at = outsideIp_ + ":" + std::to_string(held.granted.outsidePort);
    const std::string who = joiners(held.port);
    // Mapped all the same: a router behind a router that forwards too (a provider's own
    // mapping) makes it work after all.
    if (privateAddress(outsideIp_)) {
        tell_({"port mapping: the router forwards " + at + ", but that address is private: " +
                   "another router stands between it and the internet, and " + who +
                   " there may not get through",
               std::nullopt});
        return;
    }
    std::optional<std::string> outside;
    if (held.first) outside = at;
    tell_(
        {who + " on the internet join at " + at + " (mapped by " + router_->name() + ")", outside});
}

std::optional<PortMapper::Clock::time_point> PortMapper::renew(Clock::time_point now) {
    for (Held& held : held_)
        if (held.due && *held.due <= now) renewOne(held, now);
    return nextDue();
}

// A router that moved the port (one that restarted and forgot the lease) is said again, with
// the address peers now join at.
void PortMapper::renewOne(Held& held, Clock::time_point now) {
    // The outside port peers were given is the one asked for again.
    PortToMap asked = held.port;
    asked.outside = held.granted.outsidePort;
    const RouterAnswer<Granted> again = router_->map(asked, kLeaseAsked, kPatience);
    if (!again.value) {
        held.due = now + kRetryAfterRefusal;
        if (held.lost) return;
        held.lost = true;
        tell_({"port mapping: the router did not renew " + protocolName(held.port.protocol) +
                   " port " + std::to_string(held.port.port) + " (" + router_->name() + ": " +
                   again.error + "); asking again every " +
                   std::to_string(kRetryAfterRefusal.count()) + " s",
               held.first ? std::optional<std::string>("") : std::nullopt});
        return;
    }
    const bool moved = again.value->outsidePort != held.granted.outsidePort;
    held.granted = *again.value;
    const auto delay = renewalDelay(held.granted.lifetime);
    held.due = delay ? std::optional(now + *delay) : std::nullopt;
    if (held.lost || moved) sayForwarded(held);
    held.lost = false;
}

std::optional<PortMapper::Clock::time_point> PortMapper::nextDue() const {
    std::optional<Clock::time_point> next;
    for (const Held& held : held_)
        if (held.due && (!next || *held.due < *next)) next = held.due;
    return next;
}

void PortMapper::remove() {
    for (const Held& held : held_) router_->unmap(held.port, held.granted, kPatience);
    held_.clear();
}

bool worthMapping(const std::string& host) {
    if (host == "localhost" || host == "::1") return false;
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1) return true;  // every address, a name
    return (ntohl(address.s_addr) >> 24) != 127;
}

bool privateAddress(const std::string& ip) {
    in_addr address{};
    if (inet_pton(AF_INET, ip.c_str(), &address) != 1) return true;
    const std::uint32_t a = ntohl(address.s_addr);
    const auto in = [a](std::uint32_t net, int bits) {
        return (a >> (32 - bits)) == (net >> (32 - bits));
    };
    return in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) ||  // home networks
           in(0x64400000, 10) ||                                             // a provider's NAT
           in(0x7F000000, 8) || in(0xA9FE0000, 16) || in(0, 8);
}

}  // namespace korv
