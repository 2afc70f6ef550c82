#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "hosts/net/peer/fight_fork.h"

namespace korv {

// The player's mouse as this peer sent it to the host, by the time it went: a predicted frame
// takes what was sent in its stretch of time as the player's input.
class SentMouse {
  public:
    using Clock = std::chrono::steady_clock;

    // The mouse moved by (dx, dy) and has `buttons` since what was sent before.
    void add(Clock::time_point when, int dx, int dy, int buttons);
    // The motion sent after `from` up to `to`, with the buttons as they were at `to`.
    ForkMouse between(Clock::time_point from, Clock::time_point to) const;
    // How many moves were sent so far.
    std::uint64_t count() const { return count_; }
    // Lets go of what was sent before `when`; its buttons stay known.
    void forget(Clock::time_point when);

  private:
    struct Sent {
        Clock::time_point when;
        int dx, dy, buttons;
    };
    // A mouse reports some hundreds of moves a second and a display takes them on each turn;
    // what was sent seconds ago has long been confirmed, and this bounds it whatever the rate.
    static constexpr std::size_t kMostKept = 4096;

    void dropOldest();

    std::deque<Sent> sent_;
    int buttonsBefore_ = 0;  // before the oldest kept
    std::uint64_t count_ = 0;
};

}  // namespace korv
