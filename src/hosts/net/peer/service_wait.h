#pragma once

#include <algorithm>
#include <chrono>

namespace korv {

// ENet waits in whole milliseconds. What is left of a wait is rounded up: rounded down, the last
// fraction of a millisecond of every wait would be spent asking the socket again and again,
// which keeps a watcher that waits for the host's next line busy a fifth of the time.
inline std::chrono::milliseconds serviceWait(std::chrono::steady_clock::time_point until,
                                             std::chrono::steady_clock::time_point now) {
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(until - now),
                    std::chrono::milliseconds(0));
}

}  // namespace korv
