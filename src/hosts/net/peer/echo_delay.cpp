#include "hosts/net/peer/echo_delay.h"

#include <algorithm>

namespace korv {
namespace {

bool same(const MouseState& a, const MouseState& b) {
    return a.buttons == b.buttons && a.x == b.x && a.y == b.y;
}

}  // namespace

void EchoDelay::moved(Clock::time_point when) {
    const auto rest = count_ == 0 ? Clock::duration(kFirstRest) : delay() + kRestPastTheEcho;
    const bool rested = !lastMove_ || when - *lastMove_ >= rest;
    if (!probe_ && rested && confirmed_) probe_ = Probe{when, *confirmed_, std::nullopt};
    lastMove_ = when;
}

void EchoDelay::confirmed(Clock::time_point when, const MouseState& mouse) {
    confirmed_ = mouse;
    if (!probe_) return;
    if (!same(mouse, probe_->before)) {
        Echo& echo = echoes_[count_ % kEchoesKept];
        echo.held = when - probe_->sent;
        echo.lacked.reset();
        if (probe_->lacking) echo.lacked = *probe_->lacking - probe_->sent;
        ++count_;
        probe_.reset();
    } else if (when - probe_->sent > kLongestEcho) {
        probe_.reset();
    } else {
        probe_->lacking = when;
    }
}

void EchoDelay::fightEnded() {
    confirmed_.reset();
    probe_.reset();
}

EchoDelay::Clock::duration EchoDelay::delay() const {
    if (count_ == 0) return assumed_;
    // The delay is shorter than every echo and no shorter than any frame that lacked its move
    // was after it. Within that, nearer the echoes: a delay taken too short reads a move a
    // frame early, which the truth takes back, one taken too long a frame late, which it only
    // pushes on.
    Clock::duration shortest = Clock::duration::max();
    std::optional<Clock::duration> longestLack;
    for (std::size_t i = 0; i < std::min(count_, kEchoesKept); ++i) {
        shortest = std::min(shortest, echoes_[i].held);
        if (echoes_[i].lacked)
            longestLack = std::max(longestLack.value_or(*echoes_[i].lacked), *echoes_[i].lacked);
    }
    if (!longestLack || *longestLack >= shortest) return shortest;
    return *longestLack + (shortest - *longestLack) * 3 / 4;
}

}  // namespace korv
