#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "hosts/net/protocol/link_to_host.h"
#include "hosts/net/protocol/net_address.h"

namespace korv {

// A peer's way to a session it knows by its code: the lobby to ask, and who is asking (a peer
// of another version or other content is told so before it reaches the host).
struct LobbyJoin {
    NetAddress lobby;
    std::string code;
    bool player = false;
    std::string gameVersion;
    std::uint64_t content = 0;
    // The path through the lobby at once, as if no direct one answered (for tests of it).
    bool relayOnly = false;
};

// How long a direct path, mapped or punched, has to answer before the lobby relays.
inline constexpr std::chrono::seconds kDirectPathTime{2};

// The link found, and the host as the lobby sees it (for messages).
struct LobbyPath {
    std::unique_ptr<LinkToHost> link;
    NetAddress host;
};

}  // namespace korv
