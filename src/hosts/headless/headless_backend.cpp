#include "hosts/headless/headless_backend.h"

#include <thread>

namespace korv {

double HeadlessBackend::secondsSinceMidnight() {
    return timeOfDay(now());
}

void HeadlessBackend::keepRealTime() {
    // Backdated by the turns already played, so the next one is due a step from now.
    realStart_ = std::chrono::steady_clock::now() -
                 std::chrono::milliseconds(turns_ * static_cast<std::int64_t>(kTurnSeconds * 1000));
}

void HeadlessBackend::turn(HostView& view, bool) {
    ++turns_;
    if (realStart_) {
        using namespace std::chrono;
        const auto turnTime = duration<double>(kTurnSeconds);
        const auto due = *realStart_ + duration_cast<steady_clock::duration>(turnTime * turns_);
        const auto now = steady_clock::now();
        if (now < due) {
            std::this_thread::sleep_until(due);
        } else {
            // When 3.5 ms late the count jumps 3 turns ahead, with one delivery.
            turns_ = static_cast<std::int64_t>(duration<double>(now - *realStart_) / turnTime);
        }
    }
    if (view.keyboard.needsTime()) view.keyboard.advanceTime(secondsSinceMidnight());
    if (input_) input_->deliver(now(), view);
}

}  // namespace korv
