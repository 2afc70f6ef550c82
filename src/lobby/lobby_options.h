// The lobby program's options: where it listens for hosts and windows (UDP), and for pages
// (a WebSocket).

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hosts/net/lobby/lobby_messages.h"
#include "hosts/net/protocol/net_address.h"

namespace korv {

struct LobbyOptions {
    NetAddress listen{"", kUsualLobbyPort};
    std::uint16_t webPort = kUsualLobbyWebPort;
};

// What the command line asks; --help and --version have printed theirs when `exit` is set.
struct LobbyCommand {
    LobbyOptions options;
    bool exit = false;
    int status = 0;
};

// Reads the arguments after the program's name; an error (status 2) says why on `err`.
LobbyCommand parseLobbyOptions(std::span<const std::string_view> args, std::string& out,
                               std::string& err);

}  // namespace korv
