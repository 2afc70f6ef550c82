#include "hosts/sdl/host_clock.h"

#include <ctime>
#include <utility>

#include "platform/timer_clock.h"

namespace korv {

namespace {

double secondsSinceMidnightNow() {
    const auto wall = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    localtime_r(&t, &local);
    const auto whole = std::chrono::system_clock::from_time_t(t);
    const double fraction = std::chrono::duration<double>(wall - whole).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

}  // namespace

HostClock::HostClock() : HostClock(secondsSinceMidnightNow(), &std::chrono::steady_clock::now) {}

// now_ is declared before start_, so it is ready when start_ calls it.
HostClock::HostClock(double startOfDay, Now now)
    : now_(std::move(now)), start_(now_()), startOfDay_(startOfDay) {}

double HostClock::secondsAt(std::chrono::steady_clock::time_point t) const {
    const double elapsed = std::chrono::duration<double>(t - start_ - heldBefore_).count();
    return timeOfDay(startOfDay_ + elapsed);
}

double HostClock::secondsSinceMidnight() const {
    // While held, every reading is taken at heldSince_, so the result stands still.
    return secondsAt(held_ ? heldSince_ : now_());
}

void HostClock::hold() {
    // A second hold must not move heldSince_, or the time already held would count as elapsed.
    if (held_) return;
    heldSince_ = now_();
    held_ = true;
}

void HostClock::letGo() {
    if (!held_) return;
    heldBefore_ += now_() - heldSince_;
    held_ = false;
}

}  // namespace korv
