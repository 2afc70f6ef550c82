#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace korv {

// Bytes a second with a burst: a bucket that fills at `rate` up to `burst` and that each
// message takes its bytes from. What finds the bucket empty is over the bound.
class ByteBudget {
  public:
    using Clock = std::chrono::steady_clock;
    ByteBudget(std::size_t rate, std::size_t burst, Clock::time_point now = Clock::now())
        : rate_(static_cast<double>(rate)),
          burst_(static_cast<double>(burst)),
          left_(burst_),
          filled_(now) {}

    // Takes `bytes`: false, and nothing taken, when there are not so many left.
    bool take(std::size_t bytes, Clock::time_point now = Clock::now()) {
        fill(now);
        if (static_cast<double>(bytes) > left_) return false;
        left_ -= static_cast<double>(bytes);
        return true;
    }
    // The bytes that may go now.
    std::size_t left(Clock::time_point now = Clock::now()) {
        fill(now);
        return static_cast<std::size_t>(left_);
    }

  private:
    void fill(Clock::time_point now) {
        const double seconds = std::chrono::duration<double>(now - filled_).count();
        filled_ = std::max(filled_, now);
        if (seconds > 0) left_ = std::min(burst_, left_ + seconds * rate_);
    }
    double rate_, burst_, left_;
    Clock::time_point filled_;
};

}  // namespace korv
