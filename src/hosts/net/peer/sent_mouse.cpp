#include "hosts/net/peer/sent_mouse.h"

namespace korv {

void SentMouse::add(Clock::time_point when, int dx, int dy, int buttons) {
    if (sent_.size() >= kMostKept) dropOldest();
    sent_.push_back({when, dx, dy, buttons});
    ++count_;
}

ForkMouse SentMouse::between(Clock::time_point from, Clock::time_point to) const {
    ForkMouse m{0, 0, buttonsBefore_};
    for (const Sent& s : sent_) {
        if (s.when > to) break;
        m.buttons = s.buttons;
        if (s.when <= from) continue;
        m.dx += s.dx;
        m.dy += s.dy;
    }
    return m;
}

void SentMouse::forget(Clock::time_point when) {
    while (!sent_.empty() && sent_.front().when < when) dropOldest();
}

void SentMouse::dropOldest() {
    buttonsBefore_ = sent_.front().buttons;
    sent_.pop_front();
}

}  // namespace korv
