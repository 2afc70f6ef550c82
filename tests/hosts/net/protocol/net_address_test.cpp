// The addresses --host, --join and --watch take, and the words they refuse the others with.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hosts/net/protocol/net_address.h"

namespace korv {
namespace {

struct Case {
    std::string text;
    std::optional<NetAddress> address;  // nothing: refused
    std::string error;
};

void expectParsed(const Case& c,
                  std::optional<NetAddress> (*parse)(std::string_view, std::string&)) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto got = parse(c.text, error);
    ASSERT_EQ(got.has_value(), c.address.has_value()) << error;
    if (got) {
        EXPECT_EQ(got->host, c.address->host);
        EXPECT_EQ(got->port, c.address->port);
    } else {
        EXPECT_EQ(error, c.error);
    }
}

TEST(NetAddress, TheHostListensOnAPortOfOneAddressOrOfAll) {
    const Case cases[] = {
        {"31866", NetAddress{"", 31866}, ""},
        {"0", NetAddress{"", 0}, ""},  // any free port
        {"65535", NetAddress{"", 65535}, ""},
        {"127.0.0.1:0", NetAddress{"127.0.0.1", 0}, ""},
        {"game-box.local:5000", NetAddress{"game-box.local", 5000}, ""},
        {"", std::nullopt, "'' is not a port from 0 to 65535"},
        {"65536", std::nullopt, "'65536' is not a port from 0 to 65535"},
        {"-1", std::nullopt, "'-1' is not a port from 0 to 65535"},
        {"80x", std::nullopt, "'80x' is not a port from 0 to 65535"},
        {"127.0.0.1:", std::nullopt, "'' is not a port from 0 to 65535"},
        {":80", std::nullopt, "'' is not a host name or IPv4 address"},
        {"::1:80", std::nullopt, "'::1' is not a host name or IPv4 address"},
        {"a b:80", std::nullopt, "'a b' is not a host name or IPv4 address"},
    };
    for (const Case& c : cases) expectParsed(c, parseListenAddress);
}

TEST(NetAddress, APeerNamesAHostAndMaybeAPort) {
    const Case cases[] = {
        {"example.org", NetAddress{"example.org", kUsualPort}, ""},
        {"192.168.1.20:1", NetAddress{"192.168.1.20", 1}, ""},
        {"localhost:65535", NetAddress{"localhost", 65535}, ""},
        {"", std::nullopt, "'' is not a host name or IPv4 address"},
        {":5000", std::nullopt, "'' is not a host name or IPv4 address"},
        {"host:0", std::nullopt, "'0' is not a port from 1 to 65535"},
        {"host:", std::nullopt, "'' is not a port from 1 to 65535"},
        {"host:65536", std::nullopt, "'65536' is not a port from 1 to 65535"},
        {"host:5o", std::nullopt, "'5o' is not a port from 1 to 65535"},
        {"[::1]:80", std::nullopt, "'[::1]' is not a host name or IPv4 address"},
        {"host_name", std::nullopt, "'host_name' is not a host name or IPv4 address"},
        {std::string(254, 'a'), std::nullopt,
         "'" + std::string(254, 'a') + "' is not a host name or IPv4 address"},
    };
    for (const Case& c : cases) expectParsed(c, parsePeerAddress);
}

TEST(NetAddress, DescribesEveryAddressAsAStarForAll) {
    EXPECT_EQ(describe(NetAddress{"", 31866}), "*:31866");
    EXPECT_EQ(describe(NetAddress{"127.0.0.1", 40000}), "127.0.0.1:40000");
}

}  // namespace
}  // namespace korv
