#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace korv {

// When the host made the fight frames the journal confirms, on this peer's clock. The host's
// game ends each frame on a step of its timer, which the confirmed game's frame ends on too,
// so the frames stand on one beat: step n is made at start + n steps. They come unevenly (a
// line waits for the host's next send, which the player's input hurries, and the link and
// the peer's turns add jitter of their own), but never before they are made: the start is the
// earliest any frame came, less its steps.
class FrameBeat {
  public:
    using Clock = std::chrono::steady_clock;

    // A frame that ended on the host's timer step `step` (counted from midnight) came at
    // `arrived`: when it was made, on the beat (never later than `arrived`).
    Clock::time_point confirmed(Clock::time_point arrived, std::int64_t step);

  private:
    std::optional<Clock::time_point> start_;
    std::int64_t lastStep_ = 0;
    std::int64_t days_ = 0;  // midnights passed since the first frame
};

}  // namespace korv
