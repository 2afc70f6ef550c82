#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace korv {

// The messages of an online session, one a network packet. The journal's own lines carry the
// game; these few messages only open the session, carry its text and the player's mouse, and
// close it, and the one key a player may type to the host (see AnswerKey). Each starts with a kind
// byte; numbers are little-endian.
//
// A hello starts with "KORV" and the protocol version, which stay where they are in every
// version to come, so that a host can always say that a peer speaks another one.
// Version 2 added the answer key, a ping from the host to the player, and JournalWhole.
inline constexpr std::uint16_t kNetProtocolVersion = 2;

enum class NetRole : std::uint8_t { Player = 1, Watcher = 2 };

// Peer to host, first: who is asking and for what.
struct Hello {
    std::uint16_t protocol = kNetProtocolVersion;
    std::string gameVersion;
    std::uint64_t content = 0;  // the hash of td.dat and the pictures
    NetRole role = NetRole::Watcher;
};
// Host to peer: joined. `backlog` bytes of journal text follow before the live ones.
struct Welcome {
    NetRole role = NetRole::Watcher;
    std::uint64_t backlog = 0;
};
// Host to peer: not joined, or dropped; the connection closes after it. Its layout stays in
// every version too, so that a peer of any version can read why it was refused.
struct Refusal {
    std::string reason;  // UTF-8
};
// Host to peer: the next piece of the journal's text, cut anywhere.
struct JournalText {
    std::string text;
};
// Host to peer: who is in the session now.
struct SessionCount {
    std::uint16_t peers = 0;
    bool player = false;
};
// Host to peer: the session is over; the journal's last lines came before it.
struct SessionEnd {};
// Player to host: the mouse moved by (dx, dy) and now has `buttons`.
struct MouseInput {
    std::int16_t dx = 0, dy = 0;
    std::uint8_t buttons = 0;
};

// How long is the round trip? Peer to host, and host to player; each side answers at once.
struct Ping {
    std::uint32_t stamp = 0;  // the asking side's clock, in ms
};
// The answer, with the ping's stamp.
struct Pong {
    std::uint32_t stamp = 0;
};
// Player to host: their answer to the duel's rematch question, '1' or '2', the only keys a
// peer ever sends. `question` counts the times the top player was asked since the session
// began (1 the first), as the peer's game and the host's both count them: an answer that
// arrives after its question was answered on the host's keyboard cannot answer the next one.
struct AnswerKey {
    std::uint16_t question = 0;
    char key = '1';
};

// Host to peer: the journal holds every line of its turns up to `turn`. A peer learns that a
// turn has no line only from a later line, which may come a whole frame later: told this as
// soon as the host's game waits, it runs the game on to there, and shows the frame just drawn.
struct JournalWhole {
    std::uint64_t turn = 0;
};

using NetMessage = std::variant<Hello, Welcome, Refusal, JournalText, SessionCount, SessionEnd,
                                MouseInput, Ping, Pong, AnswerKey, JournalWhole>;

// What a peer may send at most in one message: a hello with its version string.
inline constexpr std::size_t kLongestPeerMessage = 64;
// The longest piece of journal a host sends at once.
inline constexpr std::size_t kLongestJournalPiece = 32 * 1024;
inline constexpr std::size_t kLongestReason = 200;
inline constexpr std::size_t kLongestGameVersion = 32;
// Motion beyond the screen's size is never needed in one message: the pointer stops at the
// edges anyway.
inline constexpr int kLongestMouseStep = 640;

std::string encodeMessage(const NetMessage& message);

struct DecodedMessage {
    std::optional<NetMessage> message;
    std::string error;  // why there is none: an unknown kind, a wrong length, a bad value
};
// Reads one message of any kind, checking every field's range.
DecodedMessage decodeMessage(std::string_view bytes);

// The protocol version of a hello, read even when the rest is of a layout this program does
// not know; nothing when it is no hello.
std::optional<std::uint16_t> helloProtocol(std::string_view bytes);

}  // namespace korv
