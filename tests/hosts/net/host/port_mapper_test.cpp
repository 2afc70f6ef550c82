// The home router's forwarding as the host asks for it: which router is taken, the lines a
// player reads, when leases are renewed and that they are taken back, all against routers
// that answer as a test tells them.

#include "hosts/net/host/port_mapper.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hosts/net/host/lease_timing.h"

namespace korv {
namespace {

using namespace std::chrono_literals;
using Clock = PortMapper::Clock;

// A router that answers as set, writing each question into a log the test shares.
struct FakeRouter final : RouterClient {
    FakeRouter(const char* name, std::vector<std::string>& log) : label(name), log(log) {}
    const char* name() const override { return label; }
    RouterAnswer<std::string> find(Patience) override {
        log.push_back(std::string(label) + " find");
        return found;
    }
    RouterAnswer<Granted> map(const PortToMap& port, std::chrono::seconds lifetime,
                              Patience) override {
        log.push_back(std::string(label) + " map " + std::to_string(port.port) + " at " +
                      std::to_string(port.outsideAsked()) + " for " +
                      std::to_string(lifetime.count()));
        const auto set = grants.find(port.port);
        if (set == grants.end()) return {Granted{port.outsideAsked(), lifetime}, {}};
        return set->second;
    }
    void unmap(const PortToMap& port, const Granted& granted, Patience) override {
        log.push_back(std::string(label) + " unmap " + std::to_string(port.port) + " at " +
                      std::to_string(granted.outsidePort));
    }
    const char* label;
    std::vector<std::string>& log;
    RouterAnswer<std::string> found{std::string("203.0.113.7"), {}};
    std::map<std::uint16_t, RouterAnswer<Granted>> grants;  // by port; else as asked
};

const PortToMap kSession{MappedProtocol::Udp, 31866};
const PortToMap kWeb{MappedProtocol::Tcp, 31867};
const RouterAnswer<std::string> kNoGateway{std::nullopt, "no default gateway"};
const RouterAnswer<Granted> kRefused{std::nullopt, "not authorized"};

// A mapper over a NAT-PMP router and a UPnP one, as the program's.
struct Lab {
    Lab() {
        auto pmp = std::make_unique<FakeRouter>("NAT-PMP", log);
        auto upnp = std::make_unique<FakeRouter>("UPnP", log);
        natpmp = pmp.get();
        igd = upnp.get();
        routers.push_back(std::move(pmp));
        routers.push_back(std::move(upnp));
    }
    PortMapper& make(std::vector<PortToMap> ports = {kSession}) {
        mapper = std::make_unique<PortMapper>(std::move(routers), std::move(ports),
                                              [this](MappingNews n) { news.push_back(n); });
        return *mapper;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> l;
        for (const MappingNews& n : news) l.push_back(n.line);
        return l;
    }
    std::vector<std::string> log;
    std::vector<MappingNews> news;
    FakeRouter* natpmp;
    FakeRouter* igd;
    std::vector<std::unique_ptr<RouterClient>> routers;
    std::unique_ptr<PortMapper> mapper;
    std::atomic<bool> stop{false};
    Clock::time_point t0{};
};

TEST(PortMapper, TakesTheFirstRouterThatForwardsAndSaysWhereTheInternetJoins) {
    struct Case {
        const char* what;
        RouterAnswer<std::string> natpmpFound;
        std::map<std::uint16_t, RouterAnswer<Granted>> natpmpGrants;
        RouterAnswer<std::string> upnpFound;
        std::vector<PortToMap> ports;
        std::vector<std::string> lines;
        std::optional<std::string> outside;
    };
    const std::optional<std::string> none;
    const Case cases[] = {
        {"NAT-PMP answers: UPnP is not asked",
         {std::string("203.0.113.7"), {}},
         {},
         {std::string("198.51.100.1"), {}},
         {kSession},
         {"peers on the internet join at 203.0.113.7:31866 (mapped by NAT-PMP)"},
         "203.0.113.7:31866"},
        {"no NAT-PMP gateway: UPnP forwards",
         kNoGateway,
         {},
         {std::string("198.51.100.1"), {}},
         {kSession},
         {"peers on the internet join at 198.51.100.1:31866 (mapped by UPnP)"},
         "198.51.100.1:31866"},
        {"NAT-PMP refuses the port: UPnP forwards",
         {std::string("203.0.113.7"), {}},
         {{31866, kRefused}},
         {std::string("198.51.100.1"), {}},
         {kSession},
         {"peers on the internet join at 198.51.100.1:31866 (mapped by UPnP)"},
         "198.51.100.1:31866"},
        {"no router: one line, with the port to forward by hand",
         kNoGateway,
         {},
         {std::nullopt, "no router found"},
         {kSession},
         {"port mapping: none made (NAT-PMP: no default gateway; UPnP: no router found); "
          "peers on the internet reach this session only if its router forwards UDP port 31866"},
         none},
        {"a refusal names the router",
         {std::string("203.0.113.7"), {}},
         {{31866, kRefused}},
         {std::nullopt, "no router found"},
         {kSession},
         {"port mapping: none made (NAT-PMP: the router at 203.0.113.7 refused: not authorized; "
          "UPnP: no router found); peers on the internet reach this session only if its router "
          "forwards UDP port 31866"},
         none},
        {"the router chooses another outside port: peers are given that one",
         {std::string("203.0.113.7"), {}},
         {{31866, {Granted{40001, 3600s}, {}}}},
         {std::nullopt, "no router found"},
         {kSession},
         {"peers on the internet join at 203.0.113.7:40001 (mapped by NAT-PMP)"},
         "203.0.113.7:40001"},
        {"the web port too",
         {std::string("203.0.113.7"), {}},
         {},
         {std::nullopt, "no router found"},
         {kSession, kWeb},
         {"peers on the internet join at 203.0.113.7:31866 (mapped by NAT-PMP)",
          "pages on the internet join at 203.0.113.7:31867 (mapped by NAT-PMP)"},
         "203.0.113.7:31866"},
        {"the web port refused: the session's peers still come",
         {std::string("203.0.113.7"), {}},
         {{31867, kRefused}},
         {std::nullopt, "no router found"},
         {kSession, kWeb},
         {"peers on the internet join at 203.0.113.7:31866 (mapped by NAT-PMP)",
          "port mapping: the router refused TCP port 31867 (NAT-PMP: not authorized)"},
         "203.0.113.7:31866"},
        {"a router behind a router: no address to give",
         {std::string("100.64.3.9"), {}},
         {},
         {std::nullopt, "no router found"},
         {kSession},
         {"port mapping: the router forwards 100.64.3.9:31866, but that address is private: "
          "another router stands between it and the internet, and peers there may not get "
          "through"},
         none},
    };
    for (const Case& c : cases) {
        Lab lab;
        lab.natpmp->found = c.natpmpFound;
        lab.natpmp->grants = c.natpmpGrants;
        lab.igd->found = c.upnpFound;
        lab.make(c.ports).start(lab.t0, lab.stop);
        EXPECT_EQ(lab.lines(), c.lines) << c.what;
        std::optional<std::string> outside;
        for (const MappingNews& n : lab.news)
            if (n.outside) outside = n.outside;
        EXPECT_EQ(outside, c.outside) << c.what;
    }
}

TEST(PortMapper, RenewsEachLeaseAtHalfItsLifetime) {
    Lab lab;
    lab.natpmp->grants[31867] = {Granted{31867, 600s}, {}};
    PortMapper& mapper = lab.make({kSession, kWeb});
    EXPECT_EQ(mapper.start(lab.t0, lab.stop), lab.t0 + 300s);
    lab.log.clear();
    EXPECT_EQ(mapper.renew(lab.t0 + 299s), lab.t0 + 300s);
    EXPECT_TRUE(lab.log.empty()) << "asked before a lease was due";
    EXPECT_EQ(mapper.renew(lab.t0 + 300s), lab.t0 + 600s);
    EXPECT_EQ(lab.log, std::vector<std::string>{"NAT-PMP map 31867 at 31867 for 3600"});
    lab.log.clear();
    EXPECT_EQ(mapper.renew(lab.t0 + 1800s), lab.t0 + 2100s);
    EXPECT_EQ(lab.log, (std::vector<std::string>{"NAT-PMP map 31866 at 31866 for 3600",
                                                 "NAT-PMP map 31867 at 31867 for 3600"}));
    EXPECT_EQ(lab.news.size(), 2u) << "a renewal that changes nothing is said";
}

// The address peers were given stays right: the renewal asks for the outside port the router
// chose, and a router that moves it all the same is said again.
TEST(PortMapper, RenewsTheOutsidePortItWasGiven) {
    Lab lab;
    lab.natpmp->grants[31866] = {Granted{40001, 3600s}, {}};
    PortMapper& mapper = lab.make();
    mapper.start(lab.t0, lab.stop);
    lab.natpmp->grants.clear();
    lab.log.clear();
    mapper.renew(lab.t0 + 1800s);
    EXPECT_EQ(lab.log, std::vector<std::string>{"NAT-PMP map 31866 at 40001 for 3600"});
    EXPECT_EQ(lab.news.size(), 1u) << "a renewal that changes nothing is said";
    lab.natpmp->grants[31866] = {Granted{40002, 3600s}, {}};
    mapper.renew(lab.t0 + 3600s);
    ASSERT_EQ(lab.news.size(), 2u);
    EXPECT_EQ(lab.news[1].outside, "203.0.113.7:40002");
}

TEST(PortMapper, AForwardingForGoodIsNeverRenewed) {
    Lab lab;
    lab.natpmp->found = kNoGateway;
    lab.igd->grants[31866] = {Granted{31866, 0s}, {}};
    EXPECT_EQ(lab.make().start(lab.t0, lab.stop), std::nullopt);
}

TEST(PortMapper, ALostLeaseIsSaidOnceAskedForAgainAndSaidWhenBack) {
    Lab lab;
    PortMapper& mapper = lab.make();
    mapper.start(lab.t0, lab.stop);
    lab.natpmp->grants[31866] = kRefused;
    EXPECT_EQ(mapper.renew(lab.t0 + 1800s), lab.t0 + 1800s + kRetryAfterRefusal);
    EXPECT_EQ(mapper.renew(lab.t0 + 1860s), lab.t0 + 1860s + kRetryAfterRefusal);
    lab.natpmp->grants.clear();
    mapper.renew(lab.t0 + 1920s);
    ASSERT_EQ(lab.news.size(), 3u);
    EXPECT_EQ(lab.news[1].line,
              "port mapping: the router did not renew UDP port 31866 (NAT-PMP: not authorized); "
              "asking again every 60 s");
    EXPECT_EQ(lab.news[1].outside, "") << "the window still shows the lost address";
    EXPECT_EQ(lab.news[2].outside, "203.0.113.7:31866");
}

TEST(PortMapper, TakesBackWhatItWasGrantedAndNothingElse) {
    Lab lab;
    lab.natpmp->grants[31866] = {Granted{40001, 3600s}, {}};
    lab.natpmp->grants[31867] = kRefused;
    PortMapper& mapper = lab.make({kSession, kWeb});
    mapper.start(lab.t0, lab.stop);
    lab.log.clear();
    mapper.remove();
    EXPECT_EQ(lab.log, std::vector<std::string>{"NAT-PMP unmap 31866 at 40001"});
    lab.log.clear();
    mapper.remove();
    EXPECT_TRUE(lab.log.empty()) << "taken back twice";
}

TEST(PortMapper, AskedToStopAsksNoRouter) {
    Lab lab;
    lab.stop = true;
    EXPECT_EQ(lab.make().start(lab.t0, lab.stop), std::nullopt);
    EXPECT_TRUE(lab.log.empty());
    EXPECT_TRUE(lab.news.empty());
}

TEST(LeaseTiming, RenewsAtHalfTheLifetimeWithinBounds) {
    const struct {
        std::chrono::seconds lifetime;
        std::optional<std::chrono::seconds> renewal;
    } cases[] = {{3600s, 1800s}, {7200s, 3600s}, {30s, 15s}, {8s, kShortestRenewal}, {0s, {}}};
    for (const auto& c : cases)
        EXPECT_EQ(renewalDelay(c.lifetime), c.renewal) << c.lifetime.count() << " s";
}

TEST(PortMapping, IsWorthItForEveryAddressButTheLoopbacks) {
    const struct {
        const char* host;
        bool worth;
    } cases[] = {
        {"", true},           {"0.0.0.0", true},    {"192.168.1.5", true}, {"games.example", true},
        {"127.0.0.1", false}, {"127.1.2.3", false}, {"localhost", false},  {"::1", false}};
    for (const auto& c : cases) EXPECT_EQ(worthMapping(c.host), c.worth) << c.host;
}

TEST(PortMapping, KnowsTheAddressesTheInternetCannotReach) {
    const struct {
        const char* ip;
        bool unreachable;
    } cases[] = {{"10.1.2.3", true},      {"172.16.0.1", true},   {"172.31.255.1", true},
                 {"172.32.0.1", false},   {"192.168.0.1", true},  {"100.64.0.1", true},
                 {"100.127.255.1", true}, {"100.128.0.1", false}, {"169.254.9.9", true},
                 {"127.0.0.1", true},     {"0.0.0.0", true},      {"203.0.113.7", false},
                 {"not an address", true}};
    for (const auto& c : cases) EXPECT_EQ(privateAddress(c.ip), c.unreachable) << c.ip;
}

}  // namespace
}  // namespace korv
