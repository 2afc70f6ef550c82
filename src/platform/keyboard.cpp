/*
 * Feeds key events into two separate channels: a ring of typed keys, read in order, and the scan
 * code latch, where a read can bring up the next waiting value. Flags note activity and game
 * reads, and each take call clears its own.
 */
#include "platform/keyboard.h"

namespace korv {

void Keyboard::press(std::uint8_t scanCode, std::string_view typed) {
    latch_.press(scanCode);
    activity_ = true;
    if (typed.size() >= 2 && typed[0] == '\0')
        push('\0', typed[1], true);
    else if (!typed.empty())
        push(typed[0], 0, false);
}

void Keyboard::release(std::uint8_t scanCode) {
    latch_.release(scanCode);
    activity_ = true;
}

void Keyboard::setLatch(std::uint8_t value) {
    latch_.set(value);
    activity_ = true;
}

std::uint8_t Keyboard::readScanCode() {
    latchRead_ = true;
    return latch_.read();
}

bool Keyboard::takeLatchRead() {
    const bool was = latchRead_;
    latchRead_ = false;
    return was;
}

void Keyboard::type(char cp866) {
    activity_ = true;
    push(cp866, 0, false);
}

void Keyboard::typeExtended(std::uint8_t scanCode) {
    activity_ = true;
    push('\0', static_cast<char>(scanCode), true);
}

void Keyboard::push(char first, char second, bool extended) {
    // One slot stays free because equal indexes mean empty: with head 0 and tail 15, next is 0 and
    // the key is dropped.
    const int next = (tail_ + 1) % static_cast<int>(ring_.size());
    if (next == head_) return;  // full at 15 keys: the key is lost, as on a PC
    ring_[tail_] = {first, second, extended};
    tail_ = next;
}

bool Keyboard::takeKeyRead() {
    const bool was = keyRead_;
    keyRead_ = false;
    return was;
}

std::string Keyboard::readKey() {
    keyRead_ = true;
    if (head_ == tail_) return {};
    const Entry e = ring_[head_];
    head_ = (head_ + 1) % static_cast<int>(ring_.size());
    // The brace list keeps the leading NUL, so callers know an extended key by its size of 2.
    if (e.extended) return std::string{'\0', e.second};
    return std::string(1, e.first);
}

bool Keyboard::takeActivity() {
    const bool was = activity_;
    activity_ = false;
    return was;
}

}  // namespace korv
