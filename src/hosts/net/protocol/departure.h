#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

// Why a peer left, which it tells the host as it goes: a host that only saw it go could not
// tell a peer that fell out of step from one whose player closed the window, nor either from
// one whose link died.
//
// No message carries it, so the protocol stays as it is: ENet's disconnect carries one 32-bit
// number (the kind in the top 3 bits, the turn below), a page's WebSocket close a code (4000
// and up is the applications') and a reason (the turn in digits).
struct Departure {
    enum class Kind : std::uint8_t {
        Unsaid = 0,     // no word: the link died, or a peer that says none
        Left = 1,       // the game was closed, its script ended, or the session did
        OutOfStep = 2,  // the replay left the host's path at `turn`
        Failed = 3,     // an error on the peer's side (its own stderr says which)
    };
    Kind kind = Kind::Unsaid;
    std::int64_t turn = 0;
    bool orLater = false;  // the turn was beyond what the disconnect's number holds
};

// The turns a disconnect's number holds: beyond them it says the last, some six days of a
// session at a thousand turns a second.
inline constexpr std::int64_t kLongestDepartureTurn = (1 << 29) - 1;

std::uint32_t departureWord(const Departure& departure);
Departure departureOfWord(std::uint32_t word);

// The WebSocket close: the code, the reason (at most 123 bytes), and back.
std::uint16_t departureCloseCode(const Departure& departure);
std::string departureCloseReason(const Departure& departure);
Departure departureOfClose(std::uint16_t code, std::string_view reason);

// What the host says after "a watcher left (…)": nothing for a plain goodbye.
std::string departureNote(const Departure& departure);

}  // namespace korv
