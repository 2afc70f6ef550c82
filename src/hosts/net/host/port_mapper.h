// Asks the home router to forward the session's ports from the internet: each way of asking
// in turn (NAT-PMP, then UPnP), until one forwards the session's own port; the web port then
// goes to the same router. It renews the leases while the session lasts and takes them back
// at its end. It works on the time it is given and says what happened through `tell`, so that
// a thread of its own can run it and its tests can run it on a clock of their own.

#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/net/host/router_client.h"

namespace korv {

struct MappingNews {
    std::string line;  // for stderr
    // Where peers on the internet join the session ("a.b.c.d:port") once it is forwarded,
    // empty again when the forwarding is lost; none when this news changes neither.
    std::optional<std::string> outside;
};

class PortMapper {
  public:
    using Clock = std::chrono::steady_clock;
    // Each question to a router: a router on the home network answers within milliseconds,
    // and a player does not wait long for the one line that says there is none.
    static constexpr RouterClient::Patience kPatience{2000};

    // `ports` the session's own first.
    PortMapper(std::vector<std::unique_ptr<RouterClient>> routers, std::vector<PortToMap> ports,
               std::function<void(MappingNews)> tell);
    ~PortMapper();
    PortMapper(const PortMapper&) = delete;
    PortMapper& operator=(const PortMapper&) = delete;

    // Finds a router that forwards the ports (`stop` cuts it short between questions) and
    // says where the internet joins, or in one line that no router would. Returns when to
    // renew: none when no lease needs it.
    std::optional<Clock::time_point> start(Clock::time_point now, const std::atomic<bool>& stop);
    // Renews the leases due by `now`; returns when the next one is due.
    std::optional<Clock::time_point> renew(Clock::time_point now);
    // Takes back every port forwarded.
    void remove();

  private:
    struct Held;
    bool tryRouter(RouterClient& router, Clock::time_point now, std::string& why);
    void keep(const PortToMap& port, const Granted& granted, Clock::time_point now);
    void sayForwarded(const Held& held);
    void renewOne(Held& held, Clock::time_point now);
    std::optional<Clock::time_point> nextDue() const;

    std::vector<std::unique_ptr<RouterClient>> routers_;
    std::vector<PortToMap> ports_;
    std::function<void(MappingNews)> tell_;
    RouterClient* router_ = nullptr;  // the one that forwards
    std::string outsideIp_;
    std::vector<Held> held_;
};

// Whether a host listening at `host` (as --host names it: "" for every address) is worth a
// router's forwarding: not one that listens on the loopback alone, which nothing outside
// this machine reaches.
bool worthMapping(const std::string& host);

// Whether an IPv4 address is one that the internet cannot reach (a home network's, a
// provider's shared range, the loopback, a link's own): a router whose outside address is such
// stands behind another router.
bool privateAddress(const std::string& ip);

}  // namespace korv
