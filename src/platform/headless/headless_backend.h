#pragma once

#include "platform/backend.h"

namespace korv {

// A source of input for a headless run: the script reader, or a test's own (an autopilot).
// It is asked on every turn, with the virtual clock's time, to deliver what is due.
class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual void deliver(double now, HostView& view) = 0;
};

// No window: a virtual clock that advances by a fixed step on every turn, and input from an
// InputSource. The same input always gives the same screens and files.
class HeadlessBackend : public Backend {
  public:
    // One turn of the virtual clock.
    static constexpr double kTurnSeconds = 0.001;

    explicit HeadlessBackend(double startSeconds = kDefaultStart) : now_(startSeconds) {}
    void setInput(InputSource* input) { input_ = input; }

    double secondsSinceMidnight() override { return now_; }
    void turn(HostView& view, bool idle) override;

    static constexpr double kDefaultStart = 12 * 3600.0;

  private:
    double now_;
    InputSource* input_ = nullptr;
};

}  // namespace korv
