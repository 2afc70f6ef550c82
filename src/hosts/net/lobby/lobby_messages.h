#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hosts/net/lobby/session_code.h"

namespace korv {

// The lobby's messages: between a session's host and the lobby over the connection the host
// keeps open from its own UDP socket, and between a peer (a window over ENet, a page over a
// WebSocket) and the lobby. One message a packet, a kind byte first, numbers little-endian, as
// the session's own messages (net_messages.h); the kinds are lower-case letters, so that
// neither side mistakes one for the other. A first message (Register, ListAsk, Find) carries
// the lobby protocol's version where every version keeps it, so that the lobby can always say
// that a program speaks another.
inline constexpr std::uint16_t kLobbyProtocolVersion = 1;

// The lobby's usual ports, beside the session's 31866 (and a host's usual web port 31867).
inline constexpr std::uint16_t kUsualLobbyPort = 31868;
inline constexpr std::uint16_t kUsualLobbyWebPort = 31869;

// An IPv4 address and a port as the lobby saw them: the public side of a home router.
struct Endpoint {
    std::uint32_t ip = 0;  // a.b.c.d as a << 24 | b << 16 | c << 8 | d
    std::uint16_t port = 0;
    bool operator==(const Endpoint&) const = default;
};
// "a.b.c.d:port" (a link's name) and back; nothing when it is not one.
std::optional<Endpoint> endpointOfName(std::string_view name);
std::string describe(const Endpoint& endpoint);

// Host to lobby, first: list this session. `mappedPort` is the UDP port a router maps to the
// host's (0: none), `webPort` its WebSocket port (0: none), on the lobby's view of its address.
struct Register {
    std::uint16_t protocol = kLobbyProtocolVersion;
    std::string gameVersion;
    std::uint64_t content = 0;
    bool seatFree = true;
    std::uint16_t peers = 0;
    std::uint16_t mappedPort = 0;
    std::uint16_t webPort = 0;
};
// Host to lobby: the seat, the peers or the router's forwarding changed.
struct Update {
    bool seatFree = true;
    std::uint16_t peers = 0;
    std::uint16_t mappedPort = 0;
};
// Lobby to host: listed under `code`; `seen` is the host's address as the lobby sees it.
struct Registered {
    std::string code;
    Endpoint seen;
};
// Lobby to host: a peer at `peer` is about to connect; send toward it so that the host's
// router lets its packets in.
struct PeerComing {
    Endpoint peer;
};
// Lobby to host: relayed peer number `relay` (from `peer`; a page's when `page`) is here.
struct RelayOpen {
    std::uint16_t relay = 0;
    Endpoint peer;
    bool page = false;
};
// Lobby to host: relayed peer `relay` is gone, with the departure word its goodbye carried
// (departure.h; 0 for none).
struct RelayClosed {
    std::uint16_t relay = 0;
    std::uint32_t departure = 0;
};
// Host to lobby: close relayed peer `relay` once what was sent to it is through.
struct RelayClose {
    std::uint16_t relay = 0;
};
// Session messages (net_messages.h), in order, between the host and its relayed peer
// `relay`; a peer and the lobby number its own relay 0.
struct Relayed {
    std::uint16_t relay = 0;
    std::vector<std::string> messages;
};

// Peer to lobby, first: which sessions are open?
struct ListAsk {
    std::uint16_t protocol = kLobbyProtocolVersion;
};
struct ListedSession {
    std::string code;
    bool seatFree = true;
    std::uint16_t peers = 0;
    std::string gameVersion;
    bool operator==(const ListedSession&) const = default;
};
// "K7Q2MX  seat free  3 peers  1.11": one line of --list, the version shown escaped.
std::string listedLine(const ListedSession& session);
// Lobby to peer: the open sessions (the newest kMostListed at most).
struct SessionList {
    std::vector<ListedSession> sessions;
};
// Peer to lobby, first: where is the session of `code`?
struct Find {
    std::uint16_t protocol = kLobbyProtocolVersion;
    std::string code;
};
// Lobby to peer: the session of `code`: its host at `host` (on `mappedPort` too when `direct`),
// its WebSocket port (0: none), its version and content; the peer as the lobby sees it.
struct Found {
    std::string code;
    Endpoint host;
    std::uint16_t mappedPort = 0;
    std::uint16_t webPort = 0;
    std::string gameVersion;
    std::uint64_t content = 0;
    Endpoint you;
};
// Peer to lobby, after Found: no direct path answers; carry the session's messages.
struct RelayAsk {};
// Lobby to peer: the host has been told; relayed messages may flow.
struct RelayReady {};
// Lobby to either: refused, or the relay or session ended; the connection closes after it.
struct LobbyRefusal {
    std::string reason;  // UTF-8
};

using LobbyMessage =
    std::variant<Register, Update, Registered, PeerComing, RelayOpen, RelayClosed, RelayClose,
                 Relayed, ListAsk, SessionList, Find, Found, RelayAsk, RelayReady, LobbyRefusal>;

inline constexpr std::size_t kLongestLobbyVersion = 32;
inline constexpr std::size_t kLongestLobbyReason = 200;
// A session list names the newest sessions up to this: some 12 KB, one packet a list.
inline constexpr std::size_t kMostListed = 256;
// The session messages one Relayed carries at most, and their bytes: a journal piece (32 KiB)
// with room for the small ones around it.
inline constexpr std::size_t kMostRelayedMessages = 256;
inline constexpr std::size_t kLongestRelayedBytes = 40 * 1024;
// The longest lobby message of any kind: a full Relayed with its lengths.
inline constexpr std::size_t kLongestLobbyMessage =
    kLongestRelayedBytes + 2 * kMostRelayedMessages + 16;

std::string encodeLobbyMessage(const LobbyMessage& message);

struct DecodedLobbyMessage {
    std::optional<LobbyMessage> message;
    std::string error;  // why there is none
};
// Reads one message of any kind, every count, size and value checked.
DecodedLobbyMessage decodeLobbyMessage(std::string_view bytes);

// The lobby protocol of a first message, read even when the rest is of a layout this program
// does not know; nothing when it is none.
std::optional<std::uint16_t> lobbyProtocolOf(std::string_view bytes);

}  // namespace korv
