#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

// The port a session uses when none is given: unassigned, and easy to remember for a game of
// code page 866.
inline constexpr std::uint16_t kUsualPort = 31866;

// Where a session is hosted or joined: a host name or IPv4 address (empty: every address of
// this machine) and a port.
struct NetAddress {
    std::string host;
    std::uint16_t port = kUsualPort;
};

// `[ADDR:]PORT`, as --host takes it (port 0: any free one); nothing when it is not one (the reason
// in `error`).
std::optional<NetAddress> parseListenAddress(std::string_view text, std::string& error);
// `HOST[:PORT]`, as --join and --watch take it.
std::optional<NetAddress> parsePeerAddress(std::string_view text, std::string& error);

std::string describe(const NetAddress& address);

}  // namespace korv
