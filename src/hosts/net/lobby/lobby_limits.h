#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace korv {

// What one lobby holds and lets through. A lobby is a stranger's server on the internet: every
// count, size and rate from outside has its bound here, and what passes one is refused with a
// reason, said in the log a few times a second at most.
struct LobbyLimits {
    // Connections of every kind at once, and from one address (the homes behind one
    // router, a school's or a café's, come from one).
    int mostConnections = 1000;
    int mostConnectionsPerAddress = 32;
    // Sessions listed at once, and hosted from one address.
    int mostSessions = 512;
    int mostSessionsPerAddress = 8;
    // Relayed peers of one session (its player and watchers, and one to hear it is full),
    // and of all sessions together.
    int mostRelayedPerSession = 17;
    int mostRelayed = 512;
    // A connection says what it is for within this long, and one that only looks sessions
    // up goes after this long.
    std::chrono::seconds firstMessageTime{5};
    std::chrono::seconds lookingTime{60};
    // Messages a second on one connection: a host sends a relayed peer's batch at most every
    // few milliseconds, a peer its mouse once a display turn.
    int mostHostMessagesPerSecond = 6000;
    int mostPeerMessagesPerSecond = 1500;
    // Look-ups of codes from one address in a minute: a code is 1 in 480 million, and a
    // guesser who tries a few hundred a day finds nothing.
    int mostFindsPerAddressPerMinute = 30;
    // The bytes a session's relay carries toward its peers, all of them together, a second,
    // and at once. A duel writes 1-2 KB of journal a second, some 30 KB at the recorder's
    // ceiling; 17 peers of it stay within a quarter of this. The burst lets a backlog of some
    // minutes of a session through at once; a host of this program paces longer ones at half
    // the rate (relay_pace.h), so that only a host that ignores the bound meets it.
    std::size_t relayBytesPerSecond = 256 * 1024;
    std::size_t relayBurst = 2 * 1024 * 1024;
    // What one relayed peer sends toward its host a second and at once: its mouse once a
    // display turn and its pings, a few KB.
    std::size_t peerBytesPerSecond = 32 * 1024;
    std::size_t peerBurst = 64 * 1024;
};

}  // namespace korv
