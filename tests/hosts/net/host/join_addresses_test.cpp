// The addresses a host names for its peers: "*:31866" is no address a peer can type.

#include "hosts/net/host/join_addresses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/net/host/session_host.h"

namespace korv {
namespace {

TEST(JoinAddresses, AreThoseOfTheInterfacesAPeerCanReach) {
    const InterfaceAddress lo{"127.0.0.1", true, true};
    const InterfaceAddress lan{"192.168.1.5", false, true};
    const InterfaceAddress vpn{"10.8.0.2", false, true};
    const InterfaceAddress down{"172.16.0.9", false, false};
    struct Case {
        const char* what;
        std::string host;  // as --host names it
        std::vector<InterfaceAddress> interfaces;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"every address: the loopback left out", "", {lo, lan, vpn}, {"192.168.1.5", "10.8.0.2"}},
        {"0.0.0.0 is every address", "0.0.0.0", {lo, lan}, {"192.168.1.5"}},
        {"an interface that is down", "", {lo, down, vpn}, {"10.8.0.2"}},
        {"an address on two interfaces, named once", "", {lan, lan}, {"192.168.1.5"}},
        {"the loopback alone", "", {lo, down}, {"127.0.0.1"}},
        {"no interfaces read", "", {}, {"127.0.0.1"}},
        {"bound to the loopback", "127.0.0.1", {lo, lan}, {"127.0.0.1"}},
        {"bound to one address", "10.8.0.2", {lo, lan, vpn}, {"10.8.0.2"}},
        {"bound to a name", "games.example.org", {lo, lan}, {"games.example.org"}},
    };
    for (const Case& c : cases) EXPECT_EQ(joinAddresses(c.host, c.interfaces), c.named) << c.what;
}

TEST(JoinAddresses, TheMachinesOwnIncludeTheLoopback) {
    bool loopback = false;
    for (const InterfaceAddress& a : interfaceAddresses())
        loopback |= a.loopback && a.ip == "127.0.0.1";
    EXPECT_TRUE(loopback);
}

// The host names where peers join, on stderr and in its title, rather than a port alone.
TEST(JoinAddresses, AHostNamesThemOnStderrAndInItsTitle) {
    std::string error;
    std::vector<std::string> said;
    SessionHost host(
        *parseListenAddress("127.0.0.1:0", error), SessionHost::Identity{"test", 1},
        [&](const std::string& line) { said.push_back(line); }, SessionHost::WebListen{0, {}});
    ASSERT_EQ(said.size(), 4u);
    const std::string port = said[0].substr(said[0].rfind(':') + 1);
    const std::string webPort = said[2].substr(said[2].rfind(':') + 1);
    EXPECT_EQ(said[0], "hosting a session on 127.0.0.1:" + port);
    EXPECT_EQ(said[1], "peers join at 127.0.0.1:" + port);
    EXPECT_EQ(said[2], "page peers join over WebSocket at 127.0.0.1:" + webPort);
    EXPECT_EQ(said[3], "pages join at 127.0.0.1:" + webPort);
    EXPECT_NE(port, "0");
    EXPECT_EQ(host.status(), "ведущий на 127.0.0.1:" + port + ", ждём игрока, на связи: 0");
}

}  // namespace
}  // namespace korv
