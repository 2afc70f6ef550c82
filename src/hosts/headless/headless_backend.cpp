#include "hosts/headless/headless_backend.h"

#include <cmath>

namespace korv {

double HeadlessBackend::secondsSinceMidnight() {
    return std::fmod(now(), kSecondsPerDay);
}

void HeadlessBackend::turn(HostView& view, bool) {
    ++turns_;
    if (view.keyboard.needsTime()) view.keyboard.advanceTime(secondsSinceMidnight());
    if (input_) input_->deliver(now(), view);
}

}  // namespace korv
