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
    if (!probe_ && rested && confirmed_) probe_ = Probe{when, *confirmed_};
    lastMove_ = when;
}

void EchoDelay::confirmed(Clock::time_point when, const MouseState& mouse) {
    confirmed_ = mouse;
    if (!probe_) return;
    if (!same(mouse, probe_->before)) {
        echoes_[count_ % kEchoesKept] = when - probe_->sent;
        ++count_;
        probe_.reset();
    } else if (when - probe_->sent > kLongestEcho) {
        probe_.reset();
    }
}

void EchoDelay::fightEnded() {
    confirmed_.reset();
    probe_.reset();
}

EchoDelay::Clock::duration EchoDelay::delay() const {
    if (count_ == 0) return assumed_;
    const std::size_t n = std::min(count_, kEchoesKept);
    return *std::min_element(echoes_.begin(), echoes_.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace korv
