#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/backend.h"
#include "platform/timer_clock.h"

namespace korv {

// A source of input for a headless run: the script reader, or a test's own (an autopilot).
// It is asked on every turn, with the virtual clock's time, to deliver what is due.
class InputSource {
  public:
    virtual ~InputSource() = default;
    // `now` counts on from the start time without wrapping at midnight.
    virtual void deliver(double now, HostView& view) = 0;
};

// No window: a virtual clock that advances by a fixed step on every turn, and input from an
// InputSource. The same input always gives the same screens and files.
class HeadlessBackend : public Backend {
  public:
    // One turn of the virtual clock.
    static constexpr double kTurnSeconds = 0.001;
    static constexpr double kDefaultStart = 12 * 3600.0;
    // The day of the option table's --clock bound (platform's kSecondsPerDay).
    static constexpr double kSecondsPerDay = ::korv::kSecondsPerDay;

    explicit HeadlessBackend(double startSeconds = kDefaultStart) : start_(startSeconds) {}
    void setInput(InputSource* input) { input_ = input; }
    // From now on the virtual clock keeps to the real one: a turn that would run ahead of it
    // waits, and one that comes late catches up. A network session needs this, where the
    // other side's input arrives in real time; the screens then depend on when input came.
    void keepRealTime();

    // Like a real clock the timer starts again from 0 at midnight.
    double secondsSinceMidnight() override;
    void turn(HostView& view, bool idle) override;

    // Time since the start of the day the run began, counted in whole turns so that it does
    // not drift however long the run goes on.
    double now() const { return start_ + static_cast<double>(turns_) * kTurnSeconds; }

  private:
    double start_;
    std::int64_t turns_ = 0;
    InputSource* input_ = nullptr;
    std::optional<std::chrono::steady_clock::time_point> realStart_;
};

}  // namespace korv
