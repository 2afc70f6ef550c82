#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

#include "platform/mouse.h"

namespace korv {

// How long the player's mouse takes to come back in the host's journal: a move sent at time
// t is in the game's mouse of every fight frame confirmed after t + delay(), and in none
// confirmed before. The way there (the link, the host's turn that takes the move, the host's
// next frame and its send, the link again) is measured on the moves themselves: a move after
// a rest, when the confirmed mouse had long stood still, comes back in the first confirmed
// frame whose mouse differs, and the frame before it lacked it. The delay lies between the
// longest such lack and the shortest echo of the recent moves.
class EchoDelay {
  public:
    using Clock = std::chrono::steady_clock;

    // Until a move has come back: more than it takes on any link a duel is flown over, so
    // that the guess takes a move in late rather than early (and then in twice, which only
    // pushes the mouse the way it went).
    explicit EchoDelay(Clock::duration assumed) : assumed_(assumed) {}

    // The player moved the mouse (or pressed or let go of a button).
    void moved(Clock::time_point when);
    // A fight frame was confirmed with the game's mouse `mouse`.
    void confirmed(Clock::time_point when, const MouseState& mouse);
    // The fight is over: the next one starts with the mouse reset, which is no echo.
    void fightEnded();
    Clock::duration delay() const;

  private:
    static constexpr std::size_t kEchoesKept = 8;
    // A move that never comes back (pushed against the screen's edge) is given up after this.
    static constexpr auto kLongestEcho = std::chrono::seconds(2);
    // A move this long after the one before stands on a confirmed mouse that has taken in
    // that one: before any echo, on any link a duel can be flown over; after, a frame and a
    // little more past the longest echo it can have.
    static constexpr auto kFirstRest = std::chrono::milliseconds(600);
    static constexpr auto kRestPastTheEcho = std::chrono::milliseconds(80);

    struct Probe {
        Clock::time_point sent;
        MouseState before;
        std::optional<Clock::time_point> lacking;  // the last frame confirmed without it
    };
    // A move came back in a frame confirmed `held` after it, and the frame before lacked it
    // `lacked` after (nothing when that frame came before the move).
    struct Echo {
        Clock::duration held{};
        std::optional<Clock::duration> lacked;
    };

    Clock::duration assumed_;
    std::array<Echo, kEchoesKept> echoes_{};
    std::size_t count_ = 0;  // echoes measured, the newest at (count_ - 1) % kEchoesKept
    std::optional<Clock::time_point> lastMove_;
    std::optional<MouseState> confirmed_;
    std::optional<Probe> probe_;
};

}  // namespace korv
