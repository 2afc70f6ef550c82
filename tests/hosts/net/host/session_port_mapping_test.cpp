// The session's part in the router's forwarding: which ports it asks for and when not, what
// it says of it and shows in the window's title, and that the forwarding ends with the session.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/net/host/port_mapping.h"
#include "hosts/net/host/session_host.h"

namespace korv {
namespace {

// What the session asked of its mapping, and whether the mapping is still there.
struct Asked {
    int made = 0;
    std::string host;
    std::vector<PortToMap> ports;
    std::vector<MappingNews> toTell;
    bool gone = false;
};

struct FakeMapping final : PortMapping {
    explicit FakeMapping(Asked& asked) : asked(asked) {}
    ~FakeMapping() override { asked.gone = true; }
    std::vector<MappingNews> take() override { return std::exchange(asked.toTell, {}); }
    Asked& asked;
};

PortMappingFactory factoryFor(Asked& asked) {
    return [&asked](const std::string& host, std::vector<PortToMap> ports) {
        ++asked.made;
        asked.host = host;
        asked.ports = std::move(ports);
        return std::make_unique<FakeMapping>(asked);
    };
}

NetAddress listenAt(const char* text) {
    std::string error;
    return *parseListenAddress(text, error);
}

TEST(SessionPortMapping, AsksForTheSessionsPortThenTheWebPort) {
    Asked asked;
    SessionHost host(
        listenAt("0"), {"test", 1}, [](const std::string&) {}, SessionHost::WebListen{0, {}},
        factoryFor(asked));
    ASSERT_EQ(asked.made, 1);
    EXPECT_EQ(asked.host, "");
    ASSERT_EQ(asked.ports.size(), 2u);
    EXPECT_EQ(asked.ports[0].protocol, MappedProtocol::Udp);
    EXPECT_NE(asked.ports[0].port, 0) << "the port asked for is the one listened on";
    EXPECT_EQ(asked.ports[1].protocol, MappedProtocol::Tcp);
    EXPECT_NE(asked.ports[1].port, 0);
    EXPECT_NE(asked.ports[1].port, asked.ports[0].port);
}

TEST(SessionPortMapping, IsNotAskedForOnTheLoopbackOrWhenTurnedOff) {
    Asked asked;
    SessionHost loopback(
        listenAt("127.0.0.1:0"), {"test", 1}, [](const std::string&) {}, {}, factoryFor(asked));
    EXPECT_EQ(asked.made, 0);
    SessionHost off(listenAt("0"), {"test", 1}, [](const std::string&) {}, {}, {});
    SUCCEED() << "an empty factory asks for nothing";
}

TEST(SessionPortMapping, SaysWhatTheRouterDidAndShowsTheAddressUntilTheEnd) {
    Asked asked;
    std::vector<std::string> said;
    SessionHost host(
        listenAt("0"), {"test", 1}, [&](const std::string& line) { said.push_back(line); }, {},
        factoryFor(asked));
    said.clear();
    asked.toTell = {
        {"peers on the internet join at 203.0.113.7:31866 (mapped by UPnP)", "203.0.113.7:31866"}};
    host.service();
    EXPECT_EQ(said, std::vector<std::string>{
                        "peers on the internet join at 203.0.113.7:31866 (mapped by UPnP)"});
    EXPECT_NE(host.status().find("из интернета: 203.0.113.7:31866"), std::string::npos)
        << host.status();
    asked.toTell = {{"port mapping: the router did not renew UDP port 31866", ""}};
    host.service();
    EXPECT_EQ(host.status().find("из интернета"), std::string::npos) << host.status();
    EXPECT_FALSE(asked.gone);
    asked.toTell = {{"port mapping: said as the session ends", std::nullopt}};
    host.end();
    EXPECT_TRUE(asked.gone) << "the forwarding outlived the session";
    EXPECT_EQ(said.back(), "port mapping: said as the session ends");
}

// A run that stops on an error unwinds past end(): the forwarding goes all the same.
TEST(SessionPortMapping, GoesWithASessionThatNeverEnded) {
    Asked asked;
    {
        SessionHost host(
            listenAt("0"), {"test", 1}, [](const std::string&) {}, {}, factoryFor(asked));
        host.service();
    }
    EXPECT_TRUE(asked.gone);
}

}  // namespace
}  // namespace korv
