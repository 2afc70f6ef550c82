#include "platform/scan_latch.h"
#include "platform/timer_clock.h"

#include <algorithm>

namespace korv {

namespace {

// How long an unread press waits for the game: two steps of the 18.2 Hz timer. A battle frame
// with slowdown on reads the latch once a step, but not always at the same moment of it (a
// frame's work varies, a busy machine or page delays a turn), so with one step a tap made just
// after one frame's read could be gone a moment before the next frame's. Two steps still end a
// tap made where nothing reads the latch long before anyone would call it a press.
constexpr double kWaitSeconds = 2 / kTimerStepsPerSecond;
constexpr std::uint8_t kReleased = 128;

}  // namespace

void ScanLatch::press(std::uint8_t makeCode) {
    makeCode &= 0x7F;
    const bool repeat = held(makeCode);
    drop(makeCode);
    held_[heldCount_++] = makeCode;
    offer(makeCode, !repeat);
}

void ScanLatch::release(std::uint8_t makeCode) {
    makeCode &= 0x7F;
    drop(makeCode);
    if (heldCount_ > 0) {
        offer(held_[heldCount_ - 1], false);
    } else {
        offer(makeCode | kReleased, false);
    }
}

void ScanLatch::releaseAll() {
    while (heldCount_ > 0) release(held_[0]);
}

void ScanLatch::set(std::uint8_t value) {
    heldCount_ = 0;
    waitingCount_ = 0;
    show({value, false});
}

void ScanLatch::advanceTime(double secondsSinceMidnight) {
    if (!protected_) return;
    if (!stamped_) {
        stamped_ = true;
        shownAt_ = secondsSinceMidnight;
        return;
    }
    // The host's clock may have passed midnight meanwhile.
    if (secondsSince(shownAt_, secondsSinceMidnight) < kWaitSeconds) return;
    settle();
    // A press that takes over now has been shown since now.
    if (protected_) {
        stamped_ = true;
        shownAt_ = secondsSinceMidnight;
    }
}

std::uint8_t ScanLatch::read() {
    const std::uint8_t value = shown_;
    if (protected_) settle();
    return value;
}

void ScanLatch::offer(std::uint8_t value, bool press) {
    if (!protected_) return show({value, press});
    const Pending last = waitingCount_ > 0 ? waiting_[waitingCount_ - 1] : Pending{shown_, true};
    // A repeat, or a fall-back to what is already in line, changes nothing the game sees.
    if (!press && last.value == value) return;
    // Only the last of several plain values in a row would be seen.
    if (!press && waitingCount_ > 0 && !last.press) {
        waiting_[waitingCount_ - 1].value = value;
        return;
    }
    if (waitingCount_ == static_cast<int>(waiting_.size())) {
        waiting_[waitingCount_ - 1] = {value, press};
        return;
    }
    waiting_[waitingCount_++] = {value, press};
}

void ScanLatch::show(const Pending& p) {
    shown_ = p.value;
    protected_ = p.press;
    stamped_ = false;
}

void ScanLatch::settle() {
    protected_ = false;
    // A plain value followed by a press would be shown for no time at all: the press takes
    // its place at once.
    int taken = 0;
    while (taken < waitingCount_) {
        show(waiting_[taken++]);
        if (protected_) break;
    }
    std::copy(waiting_.begin() + taken, waiting_.begin() + waitingCount_, waiting_.begin());
    waitingCount_ -= taken;
}

bool ScanLatch::held(std::uint8_t makeCode) const {
    return std::find(held_.begin(), held_.begin() + heldCount_, makeCode) !=
           held_.begin() + heldCount_;
}

void ScanLatch::drop(std::uint8_t makeCode) {
    auto* end = std::remove(held_.begin(), held_.begin() + heldCount_, makeCode);
    heldCount_ = static_cast<int>(end - held_.begin());
}

}  // namespace korv
