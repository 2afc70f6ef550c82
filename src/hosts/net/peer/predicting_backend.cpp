#include "hosts/net/peer/predicting_backend.h"

#include <algorithm>
#include <cmath>

#include "platform/timer_rate.h"

namespace korv {
namespace {

using Seconds = std::chrono::duration<double>;

constexpr Seconds kFrame{1.0 / kTimerStepsPerSecond};
// Until a move has come back: longer than the way there and back on the links a duel is
// flown over, so that a move is read late (which the truth only pushes on) rather than early
// (which it takes back).
constexpr auto kAssumedEcho =
    std::chrono::duration_cast<PredictingBackend::Clock::duration>(4 * kFrame);

}  // namespace

PredictingBackend::PredictingBackend(Backend& display, FightFork& fork,
                                     std::function<Clock::time_point()> now)
    : LayeredBackend(display), fork_(fork), now_(std::move(now)), echo_(kAssumedEcho) {}

void PredictingBackend::betweenFightFrames() {
    const Clock::time_point now = now_();
    fork_.copyConfirmed();
    const std::int64_t step = fork_.confirmedStep();
    // A game that does not wait for the timer (slowdown off, or the fight's first frame, which
    // finds a step it has not waited for yet) has no beat to run ahead on.
    paced_ = fighting_ && step != step_;
    step_ = step;
    confirmedAt_ = beat_.confirmed(now, step);
    echo_.confirmed(confirmedAt_, fork_.confirmedMouse());
    fighting_ = true;
    restart_ = true;
    LayeredBackend::betweenFightFrames();
}

void PredictingBackend::setMouseCaptured(bool captured) {
    if (!captured) {
        fighting_ = false;
        echo_.fightEnded();
    }
    LayeredBackend::setMouseCaptured(captured);
}

PredictingBackend::Clock::time_point PredictingBackend::cut(int frame) const {
    return confirmedAt_ - delay_ +
           std::chrono::duration_cast<Clock::duration>(static_cast<double>(frame) * kFrame);
}

void PredictingBackend::runAhead(Clock::time_point now) {
    const Clock::duration delay = echo_.delay();
    // A move since the fork last ran belongs to its last frame, or to one it has not run.
    if (restart_ || delay != delay_ || sent_.count() != movesRun_) {
        fork_.restart();
        restart_ = false;
        forkRuns_ = true;
        frames_ = 0;
        delay_ = delay;
        movesRun_ = sent_.count();
    }
    // The fork's frame k reads the mouse as the host's game will k frames after the confirmed
    // one: at the start of that frame, which is the boundary k - 1 frames on, so it takes in
    // what was sent up to cut(k - 1). Its first frame reads the confirmed mouse as it is. The
    // fork runs on to the frame that reads what the player sends now.
    const double behind = Seconds(now - confirmedAt_ + delay) / kFrame;
    const int most =
        std::min(static_cast<int>(Seconds(delay) / kFrame) + 2 + kFramesPastTheEcho, kMostFrames);
    const int wanted = std::clamp(static_cast<int>(std::floor(behind)) + 2, 2, most);
    for (; forkRuns_ && frames_ < wanted; ++frames_) {
        // The last frame takes everything up to now: the newest move shows at once.
        const Clock::time_point from = cut(std::max(frames_ - 1, 0));
        const Clock::time_point to = frames_ + 1 == wanted ? now : cut(frames_);
        forkRuns_ = fork_.step(sent_.between(from, to));
    }
}

void PredictingBackend::turn(HostView& view, bool idle) {
    const bool ahead = fighting_ && paced_;
    if (ahead) runAhead(now_());
    const MouseState before = view.mouse.read();
    if (ahead) {
        HostView shown{fork_.screen(), fork_.text(), view.keyboard, view.mouse};
        LayeredBackend::turn(shown, idle);
    } else {
        LayeredBackend::turn(view, idle);
    }
    const MouseState after = view.mouse.read();
    if (after.x != before.x || after.y != before.y || after.buttons != before.buttons) {
        const Clock::time_point now = now_();
        sent_.add(now, after.x - before.x, after.y - before.y, after.buttons);
        echo_.moved(now);
    }
    sent_.forget(now_() - kMovesKept);
}

}  // namespace korv
